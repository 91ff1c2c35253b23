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
endif()

# bl_engine_module(name SOURCES ... DEPS ...): a library under engine/<name>. Engine code sees only
# engine/ on its include path, so it cannot reach game headers.
function(bl_engine_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(engine_${name} STATIC ${ARG_SOURCES})
    target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine)
    target_link_libraries(engine_${name} PUBLIC bl_settings ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# bl_game_module(name SOURCES ... DEPS ...): a library under game/<name>.
function(bl_game_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(game_${name} STATIC ${ARG_SOURCES})
    target_include_directories(game_${name} PUBLIC ${PROJECT_SOURCE_DIR}/game)
    target_link_libraries(game_${name} PUBLIC bl_settings ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()
