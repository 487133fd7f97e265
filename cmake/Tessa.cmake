# Target helpers shared by every folder of the suite.
#
#   tessa_program(NAME [DESTINATION dir] SOURCES ... [DEPS ...])   an executable staged into the install folder
#   tessa_test(NAME SOURCES ... [DEPS ...] [GUI] [TIMEOUT s])      a GoogleTest program run by ctest
#   tessa_benchmark(NAME SOURCES ... [DEPS ...])                   a Google Benchmark program, built, not run by ctest
#   tessa_fuzzer(NAME SOURCES ... [DEPS ...] [CORPUS dir])         a libFuzzer target, only in a TESSA_FUZZ build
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
    if(NOT P_DESTINATION)
        set(P_DESTINATION .)
    endif()
    install(TARGETS ${name} RUNTIME DESTINATION ${P_DESTINATION})
endfunction()

function(tessa_test name)
    cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
    if(TESSA_FUZZ)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
    if(T_GUI)
        # Each GUI test program gets an X server of its own: programs running side by side would
        # otherwise take each other's focus and windows.
        add_test(NAME ${name}
                 COMMAND ${PROJECT_SOURCE_DIR}/cmake/with-private-display.sh $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(labels unit)
    set(environment "TESSA_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
    if(T_GUI)
        set(labels gui)
        list(APPEND environment "QT_QPA_PLATFORM=xcb")
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}"
                         ENVIRONMENT "${environment}")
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
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(F_CORPUS)
        get_filename_component(F_CORPUS ${F_CORPUS} ABSOLUTE)
    endif()
    set_property(GLOBAL APPEND PROPERTY TESSA_FUZZERS "${name}|$<TARGET_FILE:${name}>|${F_CORPUS}")
endfunction()

# Writes fuzzers.txt into the build folder: one line per fuzzer, "name|program|seed corpus folder".
function(tessa_finish_fuzzers)
    if(NOT TESSA_FUZZ)
        return()
    endif()
    get_property(fuzzers GLOBAL PROPERTY TESSA_FUZZERS)
    list(JOIN fuzzers "\n" content)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${content}\n")
endfunction()

# tessa_scrambled_macro(PLAIN_FILE DESTINATION dir [NAME file_name])
# Scrambles a plain macro at build time and stages the scrambled file (the suite delivers its
# macros only in scrambled form).
function(tessa_scrambled_macro plain)
    cmake_parse_arguments(M "" "DESTINATION;NAME" "" ${ARGN})
    if(TESSA_FUZZ)
        return()
    endif()
    get_filename_component(plain ${plain} ABSOLUTE)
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
    install(FILES ${output} DESTINATION ${M_DESTINATION})
endfunction()
