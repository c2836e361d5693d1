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

install(CODE "
    set(ZOLV_VST3_INSTALL_DIR \"${ZOLV_VST3_INSTALL_DIR}\")
    set(ZOLV_LV2_INSTALL_DIR \"${ZOLV_LV2_INSTALL_DIR}\")
    set(ZOLV_VST3_BUNDLE \"${ZOLV_VST3_BUNDLE_DIR}\")
    set(ZOLV_LV2_BUNDLE \"${ZOLV_LV2_BUNDLE_DIR}\")
    set(ZOLV_PROGRAMS \"$<TARGET_FILE:ZOLV_Standalone>;$<TARGET_FILE:zolv-render>\")
    include(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/InstallFolders.cmake\")
")
