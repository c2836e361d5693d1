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
