# cmake --install puts the plug-ins where Linux hosts look for them. The folders are decided when
# it runs (by cmake/InstallFolders.cmake), not when the build was configured, which may have been
# by another user. ZOLV_VST3_INSTALL_DIR and ZOLV_LV2_INSTALL_DIR, set when configuring, choose
# the plug-in folders instead (relative ones below the prefix).
set(ZOLV_VST3_INSTALL_DIR "" CACHE STRING "Where cmake --install puts ZOLV.vst3 (empty: decided when installing)")
set(ZOLV_LV2_INSTALL_DIR "" CACHE STRING "Where cmake --install puts ZOLV.lv2 (empty: decided when installing)")

# Build folders configured while the folders were still decided here hold the choice made then.
foreach(format VST3 LV2)
    string(TOLOWER "${format}" name)
    if(ZOLV_${format}_INSTALL_DIR STREQUAL "lib/${name}" OR ZOLV_${format}_INSTALL_DIR STREQUAL "$ENV{HOME}/.${name}")
        set(ZOLV_${format}_INSTALL_DIR "" CACHE STRING "Where cmake --install puts ZOLV.${name} (empty: decided when installing)" FORCE)
    endif()
endforeach()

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

# The manual is installed beside the programs' documentation: below the prefix, or in
# ~/.local/share/doc/zolv for a normal user's install, where the MANUAL button looks for
# it (editor/ManualLocation.h). Install builds it first when a build of only some
# targets left it out (a user who may not write the build folder installs what is there).
install(CODE "
    if(NOT EXISTS \"${ZOLV_MANUAL_DIR}/manual.html\")
        execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target zolv-manual
                        RESULT_VARIABLE zolv_manual_result)
        if(NOT zolv_manual_result EQUAL 0)
            message(WARNING \"The user manual could not be built; it is not installed\")
        endif()
    endif()")
install(CODE "
    set(ZOLV_VST3_INSTALL_DIR \"${ZOLV_VST3_INSTALL_DIR}\")
    set(ZOLV_LV2_INSTALL_DIR \"${ZOLV_LV2_INSTALL_DIR}\")
    set(ZOLV_VST3_BUNDLE \"${ZOLV_VST3_BUNDLE_DIR}\")
    set(ZOLV_LV2_BUNDLE \"${ZOLV_LV2_BUNDLE_DIR}\")
    set(ZOLV_PROGRAMS \"$<TARGET_FILE:ZOLV_Standalone>;$<TARGET_FILE:zolv-render>\")
    set(ZOLV_MANUAL_DIR \"${ZOLV_MANUAL_DIR}\")
    include(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/InstallFolders.cmake\")
")
