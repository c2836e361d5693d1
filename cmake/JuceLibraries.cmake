# JUCE's module targets add their .cpp files to every target that links them, so each
# program compiled JUCE once more (the plug-in, the headless host, the LV2 tool, every
# sanitizer binary). Here the module targets keep only their include folders, switches
# and system libraries, and each set of compiler flags compiles the modules it needs
# once, into a static library that every target of that set links.

# The modules' own sources, kept aside before the modules stop handing them out.
set(ZOLV_JUCE_SOURCE_MODULES)
get_property(zolv_juce_module_names GLOBAL PROPERTY _juce_module_names)
foreach(module IN LISTS zolv_juce_module_names ITEMS juce_audio_plugin_client_utils)
    if(TARGET ${module})
        get_target_property(module_sources ${module} INTERFACE_SOURCES)
        if(module_sources)
            set_property(GLOBAL PROPERTY ZOLV_JUCE_SOURCES_${module} "${module_sources}")
            set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
            list(APPEND ZOLV_JUCE_SOURCE_MODULES ${module})
        endif()
    endif()
endforeach()

# zolv_juce_module_sources(<variable> <module>...): the .cpp files of those modules.
function(zolv_juce_module_sources out_var)
    set(sources)
    foreach(module IN LISTS ARGN)
        get_property(module_sources GLOBAL PROPERTY ZOLV_JUCE_SOURCES_${module})
        if(NOT module_sources)
            message(FATAL_ERROR "No sources recorded for the JUCE module ${module}")
        endif()
        list(APPEND sources ${module_sources})
    endforeach()
    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# The JUCE modules the plug-in's own code uses (the processor, the editor, the engine's
# DSP helpers). The format wrappers need juce_audio_devices, juce_audio_utils and the
# plug-in client utilities on top; nothing else does.
set(ZOLV_JUCE_BASE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_graphics
    juce_gui_basics
    juce_gui_extra
    juce_audio_basics
    juce_audio_formats)
set(ZOLV_JUCE_PROCESSOR_MODULES juce_audio_processors juce_dsp)
set(ZOLV_JUCE_FORMAT_MODULES juce_audio_devices juce_audio_utils juce_audio_plugin_client_utils)

# zolv_add_juce_library(<target> MODULES <module>... [LINK <target>...] [OPTIONS <flag>...])
#
# A static library of those modules compiled with the plug-in's JUCE configuration (its
# module switches, plug-in defines and include folders, taken from the shared-code target
# ZOLV), with OPTIONS added.
# Targets that link it get the modules' include folders, switches and system libraries.
# LINK names the libraries of the same flags that these modules build on.
function(zolv_add_juce_library target)
    cmake_parse_arguments(ARG "" "" "MODULES;LINK;OPTIONS" ${ARGN})
    zolv_juce_module_sources(sources ${ARG_MODULES})
    add_library(${target} STATIC ${sources})
    list(TRANSFORM ARG_MODULES PREPEND "juce::" OUTPUT_VARIABLE module_targets)
    target_link_libraries(${target} PUBLIC ${ARG_LINK} ${module_targets})
    # Debian's JUCE reads images, FLAC and Ogg Vorbis through the system libraries, which
    # must follow the library on the link line.
    target_link_libraries(${target} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS PkgConfig::ZOLV_CODECS)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:ZOLV,COMPILE_DEFINITIONS>)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:ZOLV,INCLUDE_DIRECTORIES>)
    target_compile_options(${target} PRIVATE ${ARG_OPTIONS})
endfunction()
