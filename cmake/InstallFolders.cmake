# Run by cmake --install (see Install.cmake), so it sees who installs, where and how:
# - with a prefix other than the default /usr/local (--prefix, or CMAKE_INSTALL_PREFIX when
#   configuring), or a DESTDIR: below that prefix, PREFIX/lib/vst3, PREFIX/lib/lv2, PREFIX/bin;
# - otherwise, for root, the system folders below the default prefix (/usr/local/lib/vst3,
#   /usr/local/lib/lv2 and /usr/local/bin);
# - otherwise, for a normal user, the user's own: ~/.vst3, ~/.lv2 and ~/.local/bin.

execute_process(COMMAND id -u OUTPUT_VARIABLE zolv_user_id OUTPUT_STRIP_TRAILING_WHITESPACE)

set(zolv_own_prefix FALSE)
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr/local" OR NOT "$ENV{DESTDIR}" STREQUAL "")
    set(zolv_own_prefix TRUE)
endif()

if(NOT zolv_own_prefix AND NOT zolv_user_id STREQUAL "0" AND IS_DIRECTORY "$ENV{HOME}")
    set(zolv_vst3_dir "$ENV{HOME}/.vst3")
    set(zolv_lv2_dir "$ENV{HOME}/.lv2")
    set(zolv_bin_dir "$ENV{HOME}/.local/bin")
    set(zolv_doc_dir "$ENV{HOME}/.local/share/doc/zolv")
else()
    set(zolv_vst3_dir "${CMAKE_INSTALL_PREFIX}/lib/vst3")
    set(zolv_lv2_dir "${CMAKE_INSTALL_PREFIX}/lib/lv2")
    set(zolv_bin_dir "${CMAKE_INSTALL_PREFIX}/bin")
    set(zolv_doc_dir "${CMAKE_INSTALL_PREFIX}/share/doc/zolv")
endif()

foreach(format VST3 LV2)
    string(TOLOWER "${format}" name)
    if(NOT ZOLV_${format}_INSTALL_DIR STREQUAL "")
        set(zolv_${name}_dir "${ZOLV_${format}_INSTALL_DIR}")
        if(NOT IS_ABSOLUTE "${zolv_${name}_dir}")
            set(zolv_${name}_dir "${CMAKE_INSTALL_PREFIX}/${zolv_${name}_dir}")
        endif()
    endif()
endforeach()

message(STATUS "ZOLV: plug-ins to ${zolv_vst3_dir} and ${zolv_lv2_dir}, programs to ${zolv_bin_dir}")
file(INSTALL DESTINATION "${zolv_vst3_dir}" TYPE DIRECTORY USE_SOURCE_PERMISSIONS FILES "${ZOLV_VST3_BUNDLE}")
file(INSTALL DESTINATION "${zolv_lv2_dir}" TYPE DIRECTORY USE_SOURCE_PERMISSIONS FILES "${ZOLV_LV2_BUNDLE}")
file(INSTALL DESTINATION "${zolv_bin_dir}" TYPE EXECUTABLE FILES ${ZOLV_PROGRAMS})
if(ZOLV_MANUAL_DIR AND EXISTS "${ZOLV_MANUAL_DIR}/manual.html")
    file(INSTALL DESTINATION "${zolv_doc_dir}" TYPE FILE FILES "${ZOLV_MANUAL_DIR}/manual.html")
    file(INSTALL DESTINATION "${zolv_doc_dir}" TYPE DIRECTORY FILES "${ZOLV_MANUAL_DIR}/pictures")
endif()
