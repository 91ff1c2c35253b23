# Compile settings shared by every target of the project, and helpers that declare
# engine modules and game subsystems as their own libraries.

add_library(bl_settings INTERFACE)
target_compile_options(bl_settings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
target_compile_definitions(bl_settings INTERFACE
    BREACHLINE_VERSION="${PROJECT_VERSION}"
    BREACHLINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(BREACHLINE_SANITIZE)
    # Any sanitizer report ends the process with an error, so a report fails the test run.
    target_compile_options(bl_settings INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(bl_settings INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
    # Every test binary links the whole game statically; compressed debug sections keep a build
    # tree at a fraction of its size and the links shorter on small machines.
    target_compile_options(bl_settings INTERFACE -gz)
    target_link_options(bl_settings INTERFACE -gz)
    # The checks' static data is full of pointers; linked position-dependent, the executables carry
    # no relocation table for them (about a third of each binary).
    target_link_options(bl_settings INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(BREACHLINE_FUZZ)
    # Every library is instrumented for coverage and checked by AddressSanitizer; the fuzz targets
    # link libFuzzer's driver themselves. The undefined-behaviour checks stay out: with coverage
    # they break clang 14's coroutine code generation. The ci preset replays every corpus input
    # under both sanitizers instead.
    target_compile_options(bl_settings INTERFACE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
    target_link_options(bl_settings INTERFACE -fsanitize=address)
endif()

# bl_engine_module(name SOURCES ... DEPS ...): a library under engine/<name>. Engine code sees only
# engine/ on its include path, so it cannot reach game headers.
function(bl_engine_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(engine_${name} STATIC ${ARG_SOURCES})
    target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine)
    target_link_libraries(engine_${name} PUBLIC bl_settings ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# bl_game_module(name [SOURCES ...] DEPS ...): a library under game/<name>. Without SOURCES it takes
# every .cpp of the folder, so that adding a class never means editing a shared list.
function(bl_game_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
        if(NOT ARG_SOURCES)
            return() # a subsystem with no classes yet
        endif()
    endif()
    add_library(game_${name} STATIC ${ARG_SOURCES})
    target_include_directories(game_${name} PUBLIC ${PROJECT_SOURCE_DIR}/game)
    target_link_libraries(game_${name} PUBLIC bl_settings ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# bl_glob_test(name DEPS ...): a test executable from every .cpp of the current folder.
function(bl_glob_test name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    bl_test(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
endfunction()
