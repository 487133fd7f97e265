# Target helpers shared by every folder of the suite.
#
#   tessa_program(NAME [DESTINATION dir] SOURCES ... [DEPS ...])   an executable staged into the install folder
#   tessa_test(NAME SOURCES ... [DEPS ...] [GUI] [TIMEOUT s] [WINDOW_MANAGER_TESTS filter])
#                                                                  a GoogleTest program run by ctest
#   tessa_benchmark(NAME SOURCES ... [DEPS ...])                   a Google Benchmark program, built, not run by ctest
#   tessa_fuzzer(NAME SOURCES ... [DEPS ...] [CORPUS dir])         a libFuzzer target, only in a TESSA_FUZZ build
#   tessa_embed_files(TARGET t [FILES name file ...] [PROGRAMS name target ...])
#                                                                  files and programs carried inside a program
#   tessa_stage_files(DESTINATION dir FILES ...)                   files staged as they are
#
# In a TESSA_FUZZ build only libraries and fuzzers are built: programs, tests and benchmarks are skipped.

set_property(GLOBAL PROPERTY TESSA_FUZZERS "")

function(tessa_program name)
    cmake_parse_arguments(P "" "DESTINATION" "SOURCES;DEPS" ${ARGN})
    if(TESSA_FUZZ)
        return()
    endif()
    add_executable(${name} ${P_SOURCES})
    target_link_libraries(${name} PRIVATE ${P_DEPS})
    # A library that the program never calls is not loaded at its start (each one costs start time).
    target_link_options(${name} PRIVATE LINKER:--as-needed)
    if(NOT P_DESTINATION)
        set(P_DESTINATION .)
    endif()
    install(TARGETS ${name} RUNTIME DESTINATION ${P_DESTINATION})
    set_property(GLOBAL APPEND PROPERTY TESSA_STAGED_FILES "${P_DESTINATION}/${name}")
    set_property(GLOBAL APPEND PROPERTY TESSA_STAGED_TARGETS ${name})
endfunction()

# WINDOW_MANAGER_TESTS: the tests of a GUI program (a GoogleTest filter, "*" for all) whose windows
# are placed where a user sees them: they run a second time, as <NAME>_wm, under a window manager,
# which frames, places and focuses windows as a desktop does.
function(tessa_test name)
    cmake_parse_arguments(T "GUI" "TIMEOUT;WINDOW_MANAGER_TESTS" "SOURCES;DEPS" ${ARGN})
    if(TESSA_FUZZ)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_DEPS} tessa_test_support GTest::gtest GTest::gtest_main
                          Threads::Threads)
    # A GUI test looks at its windows as the X server has them (testing/window_check.h).
    if(T_GUI)
        target_link_libraries(${name} PRIVATE tessa_desktop)
    endif()
    _tessa_test_compile(${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    if(T_GUI)
        # Its forms' line edits hold one line, as the programs' do (testing/forms.h).
        target_link_libraries(${name} PRIVATE tessa_myfunctions_ui)
        tessa_add_gui_test(${name} ${name} TIMEOUT ${T_TIMEOUT})
        if(T_WINDOW_MANAGER_TESTS)
            tessa_add_gui_test(${name}_wm ${name} WINDOW_MANAGER TIMEOUT ${T_TIMEOUT}
                               ARGS --gtest_filter=${T_WINDOW_MANAGER_TESTS})
        endif()
    else()
        add_test(NAME ${name} COMMAND ${TESSA_OWN_PROCESSES} $<TARGET_FILE:${name}>)
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${TESSA_TEST_TIME_FACTOR}")
        set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS unit
                             ENVIRONMENT "TESSA_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
    endif()
endfunction()

# Every test program runs in a process table of its own (cmake/with-own-processes.sh): the
# suite's programs look for and end processes by name, and a test must neither be misled by nor
# end the processes of another test run or of a user's copy of the suite on the same machine.
set(TESSA_OWN_PROCESSES ${PROJECT_SOURCE_DIR}/cmake/with-own-processes.sh --)

# tessa_add_gui_test(TEST_NAME program [WINDOW_MANAGER] [TIMEOUT s] [SCREEN WxH]
#                    [MONITORS spec] [SCALE factor] [ARGS ...])
# Runs a test program on an X server of its own (cmake/with-private-display.sh), the only place
# where tests get a display: programs running side by side would otherwise take each other's
# focus and windows. WINDOW_MANAGER runs openbox on it as well; SCREEN sets the screen's size,
# MONITORS splits it into monitors (see the script), SCALE is the display scale of the programs
# (QT_SCALE_FACTOR).
function(tessa_add_gui_test test program)
    cmake_parse_arguments(G "WINDOW_MANAGER" "TIMEOUT;SCREEN;MONITORS;SCALE" "ARGS" ${ARGN})
    set(command ${PROJECT_SOURCE_DIR}/cmake/with-private-display.sh)
    if(G_WINDOW_MANAGER)
        list(APPEND command --window-manager)
    endif()
    if(G_SCREEN)
        list(APPEND command --screen ${G_SCREEN})
    endif()
    if(G_MONITORS)
        list(APPEND command --monitors ${G_MONITORS})
    endif()
    # The X server stays outside the test's process table: the lock of its display number holds
    # its process id, which every other X server on the machine must be able to check.
    add_test(NAME ${test}
             COMMAND ${command} -- ${TESSA_OWN_PROCESSES} $<TARGET_FILE:${program}> ${G_ARGS})
    if(NOT G_TIMEOUT)
        set(G_TIMEOUT 300)
    endif()
    math(EXPR G_TIMEOUT "${G_TIMEOUT} * ${TESSA_TEST_TIME_FACTOR}")
    set(environment "TESSA_TEST_BINARY_DIR=${CMAKE_BINARY_DIR};QT_QPA_PLATFORM=xcb")
    if(G_SCALE)
        list(APPEND environment "QT_SCALE_FACTOR=${G_SCALE}")
    endif()
    set_tests_properties(${test} PROPERTIES TIMEOUT ${G_TIMEOUT} LABELS gui
        ENVIRONMENT "${environment}")
endfunction()

# The screens a user may have, by name: each runs under openbox, and the test program learns its
# name from TESSA_SCREEN_SETUP.
#   two_monitors      a 1920 x 1080 monitor and right of it the primary one, 1280 x 1024
#   two_monitors_150  the same at a display scale of 150 %
#   small             one 1366 x 768 monitor
#   small_150         one 1366 x 768 monitor at 150 %
#   small_200         one 1366 x 768 monitor at 200 %
#   full_hd           one 1920 x 1080 monitor
#   full_hd_200       one 1920 x 1080 monitor at 200 %
set(TESSA_SCREEN_two_monitors "MONITORS;1920x1080+0+0,*1280x1024+1920+0")
set(TESSA_SCREEN_two_monitors_150 "MONITORS;1920x1080+0+0,*1280x1024+1920+0;SCALE;1.5")
set(TESSA_SCREEN_small "SCREEN;1366x768;SCALE;1")
set(TESSA_SCREEN_small_150 "SCREEN;1366x768;SCALE;1.5")
set(TESSA_SCREEN_small_200 "SCREEN;1366x768;SCALE;2")
set(TESSA_SCREEN_full_hd "SCREEN;1920x1080;SCALE;1")
set(TESSA_SCREEN_full_hd_200 "SCREEN;1920x1080;SCALE;2")

# tessa_add_screen_tests(program SETUPS name... [TIMEOUT s] [FILTER gtest-filter])
# Runs a GUI test program, made with tessa_test(... GUI), once on each of the named screens (see
# above) as <program>_<name>; FILTER picks the tests that run there.
function(tessa_add_screen_tests program)
    cmake_parse_arguments(S "" "TIMEOUT;FILTER" "SETUPS" ${ARGN})
    if(NOT TARGET ${program})
        return()
    endif()
    if(NOT S_TIMEOUT)
        set(S_TIMEOUT 300)
    endif()
    set(arguments)
    if(S_FILTER)
        set(arguments ARGS --gtest_filter=${S_FILTER})
    endif()
    foreach(setup ${S_SETUPS})
        if(NOT DEFINED TESSA_SCREEN_${setup})
            message(FATAL_ERROR "tessa_add_screen_tests(${program}): no screen named ${setup}")
        endif()
        tessa_add_gui_test(${program}_${setup} ${program} WINDOW_MANAGER TIMEOUT ${S_TIMEOUT}
                           ${TESSA_SCREEN_${setup}} ${arguments})
        set_property(TEST ${program}_${setup} APPEND PROPERTY ENVIRONMENT
                     "TESSA_SCREEN_SETUP=${setup}")
    endforeach()
endfunction()

# tessa_add_window_walk(program [TIMEOUT s])
# The window walk: the tests named Walk.* of a GUI test program, each of which opens the windows
# and messages of a program once and looks at them (testing/window_check.h), run on the screens of
# the walk, 1920 x 1080 and 1366 x 768, each at a display scale of 100 and 200 % (label "walk");
# elsewhere they skip themselves (TESSA_WALK_ONLY).
set(TESSA_WALK_SETUPS full_hd full_hd_200 small small_200)
function(tessa_add_window_walk program)
    cmake_parse_arguments(W "" "TIMEOUT" "" ${ARGN})
    if(NOT W_TIMEOUT)
        set(W_TIMEOUT 180)
    endif()
    tessa_add_screen_tests(${program} SETUPS ${TESSA_WALK_SETUPS} TIMEOUT ${W_TIMEOUT}
                           FILTER "Walk.*")
    foreach(setup ${TESSA_WALK_SETUPS})
        if(TEST ${program}_${setup})
            set_property(TEST ${program}_${setup} APPEND PROPERTY LABELS walk)
        endif()
    endforeach()
endfunction()

# tessa_add_scaled_gui_tests(program [TIMEOUT s])
# Runs a GUI test program, made with tessa_test(... GUI), once per screen scale: the entry named
# after the program at 100 %, and <program>_150 and <program>_200 with QT_SCALE_FACTOR 1.5 and 2.
function(tessa_add_scaled_gui_tests program)
    cmake_parse_arguments(S "" "TIMEOUT" "" ${ARGN})
    if(NOT S_TIMEOUT)
        set(S_TIMEOUT 300)
    endif()
    set_property(TEST ${program} APPEND PROPERTY ENVIRONMENT "QT_SCALE_FACTOR=1")
    foreach(percent 150 200)
        math(EXPR whole "${percent} / 100")
        math(EXPR part "${percent} % 100 / 10")
        tessa_add_gui_test(${program}_${percent} ${program} TIMEOUT ${S_TIMEOUT})
        set_property(TEST ${program}_${percent} APPEND PROPERTY ENVIRONMENT
                     "QT_SCALE_FACTOR=${whole}.${part}")
    endforeach()
endfunction()

function(tessa_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
    if(TESSA_FUZZ)
        return()
    endif()
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark Threads::Threads)
endfunction()

function(tessa_fuzzer name)
    cmake_parse_arguments(F "" "CORPUS" "SOURCES;DEPS" ${ARGN})
    if(NOT TESSA_FUZZ)
        return()
    endif()
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_DEPS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/testing/support/include)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(F_CORPUS)
        get_filename_component(F_CORPUS ${F_CORPUS} ABSOLUTE)
    endif()
    set_property(GLOBAL APPEND PROPERTY TESSA_FUZZERS "${name}|$<TARGET_FILE:${name}>|${F_CORPUS}")
endfunction()

# Writes fuzzers.txt into the build folder: one line per fuzzer, "name|program|seed corpus folder",
# and the target tessa_fuzzers that builds them all.
function(tessa_finish_fuzzers)
    if(NOT TESSA_FUZZ)
        return()
    endif()
    get_property(fuzzers GLOBAL PROPERTY TESSA_FUZZERS)
    list(JOIN fuzzers "\n" content)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${content}\n")
    # The fuzz build builds only this: the fuzzers and what they link.
    set(targets "")
    foreach(entry IN LISTS fuzzers)
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 target)
        list(APPEND targets ${target})
    endforeach()
    add_custom_target(tessa_fuzzers DEPENDS ${targets})
endfunction()

# tessa_scrambled_macro(PLAIN_FILE DESTINATION dir [NAME file_name]
#                       [OUTPUT_VARIABLE var] [TARGET_VARIABLE var])
# Scrambles a plain macro at build time and stages the scrambled file (the suite delivers its
# macros only in scrambled form). The scrambled file's path and the target that makes it are
# given back in the variables named.
function(tessa_scrambled_macro plain)
    cmake_parse_arguments(M "" "DESTINATION;NAME;OUTPUT_VARIABLE;TARGET_VARIABLE" "" ${ARGN})
    if(TESSA_FUZZ)
        return()
    endif()
    get_filename_component(plain ${plain} ABSOLUTE)
    if(NOT EXISTS ${plain})
        message(FATAL_ERROR "tessa_scrambled_macro: ${plain} does not exist")
    endif()
    if(NOT M_NAME)
        get_filename_component(M_NAME ${plain} NAME)
    endif()
    set(output ${CMAKE_CURRENT_BINARY_DIR}/scrambled/${M_NAME})
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/scrambled
        COMMAND tessa_scramble ${plain} ${output}
        DEPENDS ${plain} tessa_scramble
        COMMENT "Scrambling ${M_NAME}")
    string(MAKE_C_IDENTIFIER "scramble_${M_NAME}_${CMAKE_CURRENT_SOURCE_DIR}" target)
    add_custom_target(${target} ALL DEPENDS ${output})
    set_property(GLOBAL APPEND PROPERTY TESSA_STAGED_TARGETS ${target})
    install(FILES ${output} DESTINATION ${M_DESTINATION})
    set_property(GLOBAL APPEND PROPERTY TESSA_STAGED_FILES "${M_DESTINATION}/${M_NAME}")
    if(M_OUTPUT_VARIABLE)
        set(${M_OUTPUT_VARIABLE} ${output} PARENT_SCOPE)
    endif()
    if(M_TARGET_VARIABLE)
        set(${M_TARGET_VARIABLE} ${target} PARENT_SCOPE)
    endif()
endfunction()

# tessa_tool(NAME
#            SOURCES file ...          the program: the dialog on top of its core
#            [CORE file ...]           the tool's logic without windows, library <name>_core
#            [CORE_DEPS target ...]    what the core links besides the tool dialog core
#            [DEPS target ...]         what the program links besides its core and the dialog base
#            [MACRO file]              its plain macro, delivered scrambled as NAME.CATScript
#            [FILES file ...]          staged beside the program (its picture, its help text, ...)
#            [DESTINATION dir]         where the program is staged (default Tools)
#            [TESTS file ...]          tests without windows: <name>_tests, linked to the core
#            [GUI_TESTS file ...]      tests with real windows against the CATIA stand-in:
#                                      <name>_gui_tests, linked to the core and the dialog base
#                                      (a test of the tool's form lists the form's sources too)
#            [TEST_DEPS target ...])   what both test programs link besides the test support
#
# A tool dialog program declared once. <name> is NAME in lower case. The core's sources find
# each other through the tool's src/ folder. The program carries target properties that
# tests use instead of rebuilding paths: TESSA_MACRO (the scrambled macro), TESSA_PLAIN_MACRO,
# TESSA_TOOL_FOLDER (the tool's source folder). Building the program builds its macro.
function(tessa_tool name)
    cmake_parse_arguments(T ""
        "MACRO;DESTINATION"
        "SOURCES;CORE;CORE_DEPS;DEPS;FILES;TESTS;GUI_TESTS;TEST_DEPS" ${ARGN})
    if(T_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tessa_tool(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT T_SOURCES)
        message(FATAL_ERROR "tessa_tool(${name}): SOURCES missing")
    endif()
    if(NOT T_DESTINATION)
        set(T_DESTINATION Tools)
    endif()
    string(TOLOWER ${name} lower)

    set(core ${lower}_core)
    if(T_CORE)
        add_library(${core} STATIC ${T_CORE})
    else()
        add_library(${core} INTERFACE)
    endif()
    if(T_CORE)
        target_include_directories(${core} PUBLIC src)
        target_link_libraries(${core} PUBLIC tessa_tooldialog_core ${T_CORE_DEPS})
    else()
        target_include_directories(${core} INTERFACE src)
        target_link_libraries(${core} INTERFACE tessa_tooldialog_core ${T_CORE_DEPS})
    endif()

    foreach(file IN LISTS T_FILES)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
            message(FATAL_ERROR "tessa_tool(${name}): ${file} does not exist")
        endif()
    endforeach()
    if(TESSA_FUZZ)
        return()
    endif()

    tessa_program(${name} DESTINATION ${T_DESTINATION} SOURCES ${T_SOURCES}
                  DEPS ${core} tessa_tooldialog ${T_DEPS})
    set_target_properties(${name} PROPERTIES TESSA_TOOL_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
    if(T_MACRO)
        tessa_scrambled_macro(${T_MACRO} DESTINATION ${T_DESTINATION} NAME ${name}.CATScript
                              OUTPUT_VARIABLE macro TARGET_VARIABLE macro_target)
        add_dependencies(${name} ${macro_target})
        get_filename_component(plain ${T_MACRO} ABSOLUTE)
        set_target_properties(${name} PROPERTIES TESSA_MACRO ${macro} TESSA_PLAIN_MACRO ${plain})
    endif()
    if(T_FILES)
        tessa_stage_files(DESTINATION ${T_DESTINATION} FILES ${T_FILES})
    endif()

    if(T_TESTS)
        tessa_test(${lower}_tests SOURCES ${T_TESTS} DEPS ${core} tessa_test_support ${T_TEST_DEPS})
    endif()
    if(T_GUI_TESTS)
        tessa_test(${lower}_gui_tests SOURCES ${T_GUI_TESTS}
                   DEPS ${core} tessa_tooldialog tessa_tool_session tessa_myfunctions Qt6::Test
                        ${T_TEST_DEPS}
                   GUI TIMEOUT 180)
        tessa_use_tools(${lower}_gui_tests ${name})
    endif()
endfunction()

# tessa_stage_files(DESTINATION dir FILES file ...)
# Files of the current source folder staged as they are (a tool's picture, its help text, ...).
# A help text (".txt" staged into Tools) also goes into the suite's help document.
function(tessa_stage_files)
    cmake_parse_arguments(S "" "DESTINATION" "FILES" ${ARGN})
    if(TESSA_FUZZ)
        return()
    endif()
    install(FILES ${S_FILES} DESTINATION ${S_DESTINATION})
    foreach(file IN LISTS S_FILES)
        get_filename_component(file_name ${file} NAME)
        get_filename_component(path ${file} ABSOLUTE)
        set_property(GLOBAL APPEND PROPERTY TESSA_STAGED_FILES "${S_DESTINATION}/${file_name}")
        if(S_DESTINATION STREQUAL "Tools" AND file_name MATCHES "\\.txt$")
            set_property(GLOBAL APPEND PROPERTY TESSA_HELP_TEXTS ${path})
        endif()
    endforeach()
endfunction()

# tessa_collect_help_texts(TARGET)
# Called once every folder has been read: hands the staged help texts to the target that makes
# the suite's help document (its property TESSA_HELP_TEXTS).
function(tessa_collect_help_texts target)
    get_property(texts GLOBAL PROPERTY TESSA_HELP_TEXTS)
    set_property(TARGET ${target} PROPERTY TESSA_HELP_TEXTS ${texts})
endfunction()

# tessa_use_tools(TEST tool ...)
# A test that starts tool programs: each is built before the test and named to it as
# <TOOL>_PROGRAM, <TOOL>_MACRO, <TOOL>_PLAIN and <TOOL>_FOLDER (TOOL in upper case). Tools that
# are not part of this build are left out, and the test sees no definitions for them.
function(tessa_use_tools test)
    if(NOT TARGET ${test})
        return()
    endif()
    foreach(tool IN LISTS ARGN)
        if(NOT TARGET ${tool})
            continue()
        endif()
        string(TOUPPER ${tool} upper)
        add_dependencies(${test} ${tool})
        target_compile_definitions(${test} PRIVATE
            ${upper}_PROGRAM="$<TARGET_FILE:${tool}>"
            ${upper}_FOLDER="$<TARGET_PROPERTY:${tool},TESSA_TOOL_FOLDER>")
        get_target_property(macro ${tool} TESSA_MACRO)
        if(macro)
            get_target_property(plain ${tool} TESSA_PLAIN_MACRO)
            target_compile_definitions(${test} PRIVATE
                ${upper}_MACRO="${macro}" ${upper}_PLAIN="${plain}")
        endif()
    endforeach()
endfunction()

# tessa_embed_files(TARGET target
#                   [FILES name file ...]          files carried under a resource name
#                   [PROGRAMS name program ...]    programs of the suite (their targets), carried
#                                                  as built
#                   [DEPENDS target ...])          targets that make carried files
#
# A carried file below the build folder may be one the build makes (an archive, say): name the
# target that makes it in DEPENDS.
# Carries files inside a program, found at run time by resource name without regard to letter
# case (shared/resources: resources::embeddedResources()). Each file is embedded byte for byte and
# is a build dependency of the carrier: a changed file or a rebuilt program is carried anew. A
# program that is not part of this build is carried as a small placeholder program that says so
# when started; once its target exists, the next configuration carries the program itself. Our
# libraries are static, so a carried program needs only the system's libraries to run from any
# folder.
#
# The programs are looked up when the whole project has been read, so the carrier may be
# declared before them.
function(tessa_embed_files)
    cmake_parse_arguments(E "" "TARGET" "FILES;PROGRAMS;DEPENDS" ${ARGN})
    if(E_UNPARSED_ARGUMENTS OR NOT E_TARGET)
        message(FATAL_ERROR "tessa_embed_files: TARGET missing or unknown arguments ${E_UNPARSED_ARGUMENTS}")
    endif()
    if(TESSA_FUZZ OR NOT TARGET ${E_TARGET})
        return()
    endif()
    list(LENGTH E_FILES file_words)
    list(LENGTH E_PROGRAMS program_words)
    math(EXPR odd "(${file_words} % 2) + (${program_words} % 2)")
    if(odd)
        message(FATAL_ERROR "tessa_embed_files(${E_TARGET}): FILES and PROGRAMS take pairs of name and file or target")
    endif()

    # The carried bytes are compiled in through the assembler's .incbin, which the compiler cache
    # cannot see: the table is compiled apart from the carrier, without the cache.
    string(MAKE_C_IDENTIFIER "${E_TARGET}" id)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/embedded/${id}_resources.cpp)
    set(table ${E_TARGET}_embedded)
    add_library(${table} OBJECT ${source})
    set_source_files_properties(${source} PROPERTIES GENERATED TRUE)
    set_target_properties(${table} PROPERTIES CXX_COMPILER_LAUNCHER "" AUTOMOC OFF)
    target_link_libraries(${table} PRIVATE tessa_resources)
    target_link_libraries(${E_TARGET} PRIVATE ${table} tessa_resources)
    if(E_DEPENDS)
        add_dependencies(${table} ${E_DEPENDS})
    endif()

    set(files "")
    set(names "")
    while(E_FILES)
        list(POP_FRONT E_FILES name file)
        get_filename_component(file ${file} ABSOLUTE)
        string(FIND "${file}" "${CMAKE_BINARY_DIR}/" in_build)
        if(NOT EXISTS ${file} AND NOT in_build EQUAL 0)
            message(FATAL_ERROR "tessa_embed_files(${E_TARGET}): ${file} does not exist")
        endif()
        list(APPEND files "${name}|${file}")
        list(APPEND names ${name})
    endwhile()
    while(E_PROGRAMS)
        list(POP_FRONT E_PROGRAMS name program)
        list(APPEND files "${name}|@${program}")
        list(APPEND names ${name})
    endwhile()
    set(folded "")
    foreach(name IN LISTS names)
        string(TOLOWER "${name}" lower)
        if(lower IN_LIST folded)
            message(FATAL_ERROR "tessa_embed_files(${E_TARGET}): the resource name ${name} is given twice")
        endif()
        list(APPEND folded ${lower})
    endforeach()

    # One argument for the deferred call, whose arguments are read again when it runs.
    string(REPLACE ";" "<entry>" files "${files}")
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL _tessa_write_embedded
             \"${table}\" \"${CMAKE_CURRENT_SOURCE_DIR}\" \"${source}\" \"${id}\" \"${files}\")")
endfunction()

# The table of one carrier, written once every target of the project is known.
function(_tessa_write_embedded table directory source id files)
    set(placeholders ${CMAKE_BINARY_DIR}/embedded_placeholders)
    set(asm "")
    set(entries "")
    set(externs "")
    set(depends "")
    set(index 0)
    string(REPLACE "<entry>" ";" files "${files}")
    foreach(entry IN LISTS files)
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 name)
        list(GET entry 1 file)
        set(kind File)
        if(file MATCHES "^@(.*)$")
            set(program ${CMAKE_MATCH_1})
            if(TARGET ${program})
                set(kind Program)
                get_target_property(folder ${program} RUNTIME_OUTPUT_DIRECTORY)
                if(NOT folder)
                    get_target_property(folder ${program} BINARY_DIR)
                endif()
                get_target_property(output ${program} OUTPUT_NAME)
                if(NOT output)
                    set(output ${program})
                endif()
                set(file ${folder}/${output}${CMAKE_EXECUTABLE_SUFFIX})
                add_dependencies(${table} ${program})
            else()
                set(kind Placeholder)
                set(file ${placeholders}/${program})
                file(CONFIGURE OUTPUT ${file} CONTENT
"#!/bin/sh
# Stands in for ${program}, which is not part of this build.
echo \"${program} is not built yet: this is a placeholder\" >&2
exit 1
" @ONLY)
            endif()
        endif()
        string(REPLACE "\\" "\\\\\\\\" quoted "${file}")
        string(REPLACE "\"" "\\\\\\\"" quoted "${quoted}")
        set(label tessa_${id}_${index})
        string(APPEND asm "    \".globl ${label}\\n.hidden ${label}\\n.balign 16\\n${label}:\\n\"\n"
                          "    \".incbin \\\"${quoted}\\\"\\n\"\n"
                          "    \".globl ${label}_end\\n.hidden ${label}_end\\n${label}_end:\\n\"\n")
        string(APPEND entries "    {\"${name}\", ${label}, ${label}_end, Kind::${kind}},\n")
        string(APPEND externs "extern \"C\" const unsigned char ${label}[], ${label}_end[];\n")
        list(APPEND depends ${file})
        math(EXPR index "${index} + 1")
    endforeach()
    file(CONFIGURE OUTPUT ${source} CONTENT
"// Written by tessa_embed_files: the files this program carries.
#include \"resources/embedded.h\"

__asm__(\".section .rodata\\n\"
@asm@    \".previous\\n\");

@externs@
namespace resources {

std::span<const Resource> embeddedResources() {
    static const Resource table[] = {
@entries@    };
    return table;
}

}  // namespace resources
" @ONLY)
    set_source_files_properties(${source} DIRECTORY ${directory} PROPERTIES
        OBJECT_DEPENDS "${depends}")
endfunction()

# Every target of the project below `directory`, in `out`.
function(_tessa_targets_below directory out)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        _tessa_targets_below(${subdirectory} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The meta-object compiler runs only for the targets that need it. AUTOMOC is on for every target
# (CMAKE_AUTOMOC), and costs each one a scan of its files, a run of the compiler for its
# predefined macros and a compiled mocs_compilation.cpp, also when none of its files has a class
# for it. Called once every target is known: a target none of whose files (its sources and the
# headers beside them, as AUTOMOC finds them) names Q_OBJECT, Q_GADGET or Q_NAMESPACE goes without.
function(tessa_finish_automoc)
    _tessa_targets_below(${PROJECT_SOURCE_DIR} targets)
    set(macros "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        get_target_property(type ${target} TYPE)
        if(NOT automoc OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(folder ${target} SOURCE_DIR)
        set(needed FALSE)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\$<")
                # A source chosen at generation time: AUTOMOC stays.
                set(needed TRUE)
                break()
            endif()
            get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
            get_filename_component(stem ${source} NAME_WLE)
            get_filename_component(directory ${source} DIRECTORY)
            set(files ${source})
            foreach(suffix .h .hh .hpp .hxx _p.h)
                list(APPEND files ${directory}/${stem}${suffix})
            endforeach()
            foreach(file IN LISTS files)
                if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
                    file(STRINGS ${file} hits REGEX "${macros}" LIMIT_COUNT 1)
                    if(hits)
                        set(needed TRUE)
                        break()
                    endif()
                endif()
            endforeach()
            if(needed)
                break()
            endif()
        endforeach()
        if(NOT needed)
            set_target_properties(${target} PROPERTIES AUTOMOC OFF)
        endif()
    endforeach()
endfunction()

# Precompiled headers. The headers nearly every test, and all code with windows, includes (Qt
# Widgets, GoogleTest, the standard library) took about half the compile time of such a file.
# They are compiled once per build, in a host target of their own, and every target of the kind
# takes them from there (REUSE_FROM): the test programs (through tessa_test) and, once every
# target is known, the code that links Qt Widgets (tessa_finish_precompiled_headers). A target
# whose options differ from its host's still builds: the compiler then reads the headers
# themselves. Not in the fuzz build (clang, sanitizers). With ccache, the launcher allows the
# sloppiness that caching a file compiled with a precompiled header needs (CMakeLists.txt).
set(TESSA_PCH_STD <algorithm> <chrono> <cstdint> <cstdlib> <filesystem> <fstream> <functional>
    <map> <memory> <optional> <set> <string> <string_view> <vector>)
set(TESSA_PCH_WIDGETS <QApplication> <QCheckBox> <QComboBox> <QLabel> <QLineEdit> <QListWidget>
    <QMessageBox> <QPushButton> <QRadioButton> <QString> <QTimer> <QWidget>)
# The test programs' own files are compiled for debugging, not speed: the code under test comes
# optimised from its libraries, and -Og compiles a test file in about half the time of -O2.
# A fixture in a test file's anonymous namespace is usual; in a unit of several files the compiler
# would warn of each.
set(TESSA_TEST_COMPILE_OPTIONS -Og -Wno-subobject-linkage)

function(_tessa_pch_host name)
    cmake_parse_arguments(H "" "" "LIBRARIES;OPTIONS;HEADERS" ${ARGN})
    set(source ${CMAKE_BINARY_DIR}/precompiled/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The host of the precompiled header ${name}.\n")
    add_library(${name} OBJECT ${source})
    target_link_libraries(${name} PRIVATE ${H_LIBRARIES})
    target_compile_options(${name} PRIVATE ${H_OPTIONS})
    target_precompile_headers(${name} PRIVATE ${H_HEADERS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# Called once, before the folders of the suite: makes the hosts.
function(tessa_precompiled_header_hosts)
    if(TESSA_FUZZ)
        return()
    endif()
    # Not QTest: Qt's test library defines a macro per target (its build folder) that its headers
    # look at, so no two test programs could share them.
    _tessa_pch_host(tessa_test_pch LIBRARIES GTest::gtest Qt6::Widgets
                    OPTIONS ${TESSA_TEST_COMPILE_OPTIONS}
                    HEADERS <gtest/gtest.h> ${TESSA_PCH_WIDGETS} ${TESSA_PCH_STD})
    _tessa_pch_host(tessa_widgets_pch LIBRARIES Qt6::Widgets
                    HEADERS ${TESSA_PCH_WIDGETS} ${TESSA_PCH_STD})
endfunction()

# A test program takes the tests' precompiled header; it is compiled with the host's libraries'
# options for that.
function(_tessa_test_compile name)
    target_compile_options(${name} PRIVATE ${TESSA_TEST_COMPILE_OPTIONS})
    # The files of a test program are compiled a few at a time as one unit: most of a test file's
    # compile time goes to the headers of the code under test, which they share.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
    if(TARGET tessa_test_pch)
        target_link_libraries(${name} PRIVATE Qt6::Widgets)
        target_precompile_headers(${name} REUSE_FROM tessa_test_pch)
    endif()
endfunction()

# The code that links Qt Widgets itself (libraries with windows, programs, benchmarks) takes the
# widgets' precompiled header. Called once every target is known.
function(tessa_finish_precompiled_headers)
    if(NOT TARGET tessa_widgets_pch)
        return()
    endif()
    _tessa_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR
           target MATCHES "_pch$")
            continue()
        endif()
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        get_target_property(libraries ${target} LINK_LIBRARIES)
        if(reused OR own OR NOT "Qt6::Widgets" IN_LIST libraries)
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM tessa_widgets_pch)
    endforeach()
endfunction()
