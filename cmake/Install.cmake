# cmake --install puts the plug-ins where Linux hosts look for them: the user's
# ~/.vst3 and ~/.lv2, or for root the system folders below the install prefix
# (/usr/local/lib/vst3 and /usr/local/lib/lv2 by default, /usr/lib/... with --prefix /usr).
execute_process(COMMAND id -u OUTPUT_VARIABLE ZOLV_CONFIGURING_UID OUTPUT_STRIP_TRAILING_WHITESPACE)

if(ZOLV_CONFIGURING_UID STREQUAL "0" OR NOT DEFINED ENV{HOME})
    set(ZOLV_DEFAULT_VST3_DIR "lib/vst3")
    set(ZOLV_DEFAULT_LV2_DIR "lib/lv2")
else()
    set(ZOLV_DEFAULT_VST3_DIR "$ENV{HOME}/.vst3")
    set(ZOLV_DEFAULT_LV2_DIR "$ENV{HOME}/.lv2")
endif()

set(ZOLV_VST3_INSTALL_DIR "${ZOLV_DEFAULT_VST3_DIR}" CACHE STRING "Where cmake --install puts ZOLV.vst3")
set(ZOLV_LV2_INSTALL_DIR "${ZOLV_DEFAULT_LV2_DIR}" CACHE STRING "Where cmake --install puts ZOLV.lv2")

install(DIRECTORY "${ZOLV_VST3_BUNDLE_DIR}" DESTINATION "${ZOLV_VST3_INSTALL_DIR}" USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${ZOLV_LV2_BUNDLE_DIR}" DESTINATION "${ZOLV_LV2_INSTALL_DIR}" USE_SOURCE_PERMISSIONS)
install(TARGETS ZOLV_Standalone zolv-render RUNTIME DESTINATION bin)

# The user manual: docs/manual.md as build/manual/manual.html with the editor
# screenshots it shows, drawn by zolv-gallery, and zolv-render's picture of its demo
# (scripts/make-manual.sh, needs pandoc).
# Part of the default build; rebuilt when the text, the script or the gallery changes.
set(ZOLV_MANUAL_DIR "${CMAKE_BINARY_DIR}/manual")
add_custom_command(
    OUTPUT "${ZOLV_MANUAL_DIR}/manual.html"
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/scripts/make-manual.sh"
            --gallery "$<TARGET_FILE:zolv-gallery>" --render "$<TARGET_FILE:zolv-render>"
            --out "${ZOLV_MANUAL_DIR}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/docs/manual.md"
            "${CMAKE_CURRENT_SOURCE_DIR}/docs/manual-style.html"
            "${CMAKE_CURRENT_SOURCE_DIR}/scripts/make-manual.sh"
            zolv-gallery zolv-render
    COMMENT "Building the user manual"
    VERBATIM)
add_custom_target(zolv-manual ALL DEPENDS "${ZOLV_MANUAL_DIR}/manual.html")

# The manual goes to <prefix>/share/doc/zolv, where the MANUAL button looks for it
# (editor/ManualLocation.h). Install brings it up to date first, so it is there
# even after a build of only some targets.
install(CODE "
    execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target zolv-manual
                    RESULT_VARIABLE zolv_manual_result)
    if(NOT zolv_manual_result EQUAL 0)
        message(FATAL_ERROR \"Building the user manual failed\")
    endif()")
install(FILES "${ZOLV_MANUAL_DIR}/manual.html" DESTINATION share/doc/zolv)
install(DIRECTORY "${ZOLV_MANUAL_DIR}/pictures" DESTINATION share/doc/zolv)
