# zolv-gallery: draws the widgets headless and writes them as PNG files (see
# tools/gallery/GalleryMain.cpp). Every .cpp file in tools/gallery/ is part of it.
file(GLOB ZOLV_GALLERY_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tools/gallery/*.cpp")
add_executable(zolv-gallery ${ZOLV_GALLERY_SOURCES})
target_link_libraries(zolv-gallery PRIVATE zolv_tooling)
