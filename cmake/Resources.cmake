# The embedded resources: images, fonts and factory presets compiled into the plug-in
# as the binary-data table (namespace BinaryData, header "BinaryData.h").
# The order here is the order of the table.
set(ZOLV_RESOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/resources")

set(ZOLV_RESOURCE_FILES
    "${ZOLV_RESOURCE_DIR}/ZOLV_BGA.png"
    "${ZOLV_RESOURCE_DIR}/ZOLV GRID.png"
    "${ZOLV_RESOURCE_DIR}/ZOLV_KNOB_PINK.png"
    "${ZOLV_RESOURCE_DIR}/ZOLV_KNOB_BLUE.png"
    "${ZOLV_RESOURCE_DIR}/ZOLV_KNOB_WHITE.png"
    "${ZOLV_RESOURCE_DIR}/ZOLV_SLIDER_WHITE.png"
    "${ZOLV_RESOURCE_DIR}/MontserratMedium.ttf"
    "${ZOLV_RESOURCE_DIR}/MontserratLight.ttf"
    "${ZOLV_RESOURCE_DIR}/MontserratBold.ttf"
    "${ZOLV_RESOURCE_DIR}/JostBlack.ttf"
    "${ZOLV_RESOURCE_DIR}/presets/Default.vel"
    "${ZOLV_RESOURCE_DIR}/presets/Kick Natural Decay.vel"
    "${ZOLV_RESOURCE_DIR}/presets/Kick Starting Point.vel"
    "${ZOLV_RESOURCE_DIR}/presets/Kick Super Tight.vel"
    "${ZOLV_RESOURCE_DIR}/presets/Snare Natural Decay.vel"
    "${ZOLV_RESOURCE_DIR}/presets/Snare Starting Point.vel"
    "${ZOLV_RESOURCE_DIR}/presets/Snare Super Tight.vel"
    "${ZOLV_RESOURCE_DIR}/presets/Toms Natural Decay.vel"
    "${ZOLV_RESOURCE_DIR}/presets/Toms Starting Point.vel"
    "${ZOLV_RESOURCE_DIR}/presets/Toms Super Tight.vel")

set(ZOLV_BINARY_DATA_DIR "${CMAKE_CURRENT_BINARY_DIR}/zolv_binary_data")
set(ZOLV_BINARY_DATA_LIST "${ZOLV_BINARY_DATA_DIR}/resource_files.txt")
set(ZOLV_BINARY_DATA_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake")

# The generated file names follow the resource names (see EmbedResources.cmake).
set(ZOLV_BINARY_DATA_SOURCES
    "${ZOLV_BINARY_DATA_DIR}/BinaryData.h"
    "${ZOLV_BINARY_DATA_DIR}/BinaryData.cpp")
set(zolv_resource_list_text "")
foreach(resource_file IN LISTS ZOLV_RESOURCE_FILES)
    get_filename_component(resource_file_name "${resource_file}" NAME)
    string(REGEX REPLACE "[^A-Za-z0-9]" "_" resource_name "${resource_file_name}")
    if(resource_name MATCHES "^[0-9]")
        set(resource_name "_${resource_name}")
    endif()
    list(APPEND ZOLV_BINARY_DATA_SOURCES "${ZOLV_BINARY_DATA_DIR}/BinaryData_${resource_name}.cpp")
    string(APPEND zolv_resource_list_text "${resource_file}\n")
endforeach()

# Rewritten only when the list changes, so configuring again does not regenerate.
file(MAKE_DIRECTORY "${ZOLV_BINARY_DATA_DIR}")
file(WRITE "${ZOLV_BINARY_DATA_LIST}.new" "${zolv_resource_list_text}")
configure_file("${ZOLV_BINARY_DATA_LIST}.new" "${ZOLV_BINARY_DATA_LIST}" COPYONLY)

add_custom_command(
    OUTPUT ${ZOLV_BINARY_DATA_SOURCES}
    COMMAND "${CMAKE_COMMAND}"
        "-DLIST_FILE=${ZOLV_BINARY_DATA_LIST}"
        "-DOUTPUT_DIR=${ZOLV_BINARY_DATA_DIR}"
        -P "${ZOLV_BINARY_DATA_SCRIPT}"
    DEPENDS ${ZOLV_RESOURCE_FILES} "${ZOLV_BINARY_DATA_LIST}" "${ZOLV_BINARY_DATA_SCRIPT}"
    COMMENT "Embedding the resources"
    VERBATIM)

# Plain C++ without JUCE; position-independent like everything linked into the plug-ins.
add_library(ZolvBinaryData STATIC ${ZOLV_BINARY_DATA_SOURCES})
target_include_directories(ZolvBinaryData PUBLIC "${ZOLV_BINARY_DATA_DIR}")
target_compile_features(ZolvBinaryData PRIVATE cxx_std_17)
set_target_properties(ZolvBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
