# Compiler settings shared by every target.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

find_program(ZOLV_CCACHE ccache)
if(ZOLV_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${ZOLV_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${ZOLV_CCACHE}")
endif()

# Link-time optimisation only costs link time in test builds; leave it off.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)

# gcc 12 reports a false dangling-pointer inside JUCE's ListenerList.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-dangling-pointer)
endif()
