# Runs a GoogleTest program over its whole suite, in shuffled order, and fails unless the program
# exits with 0 and writes its XML report, which shows every test it lists as run (passed or
# skipped). So a crash, an abort or an early exit fails the run even where the exit status says
# otherwise (under Wine, a crashed program can end with 0), also a crash after the last test.
#   cmake -DPROGRAM=<file> [-DEMULATOR=<command>] -DREPORT=<file.xml> [-DTIMEOUT=<seconds>]
#         -P RunGoogleTest.cmake
# Runs in the current directory; REPORT is relative to it (or absolute on the build machine). A
# program still running after TIMEOUT seconds is killed here (a killed script would leave it).
# Extra GoogleTest flags may come through GTEST_* environment variables.

foreach(variable PROGRAM REPORT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "RunGoogleTest.cmake needs -D${variable}=...")
    endif()
endforeach()
get_filename_component(name "${PROGRAM}" NAME_WE)
if(NOT DEFINED TIMEOUT)
    set(TIMEOUT 1500)
endif()

execute_process(COMMAND ${EMULATOR} "${PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE listingErrors RESULT_VARIABLE listed TIMEOUT 120)
if(NOT listed STREQUAL "0")
    message(FATAL_ERROR "${name}: listing the tests failed (${listed}):\n${listing}\n${listingErrors}")
endif()

# "Suite." lines, each followed by "  Test" lines; either may end in "  # <parameter>".
string(REPLACE "\r" "" listing "${listing}")
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(expected "")
set(suite "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
    elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)( +#.*)?$")
        set(test "${suite}.${CMAKE_MATCH_1}")
        # Disabled tests are listed but not run.
        if(NOT test MATCHES "(^|/|\\.)DISABLED_")
            list(APPEND expected "${test}")
        endif()
    endif()
endforeach()
list(LENGTH expected expectedCount)
if(expectedCount EQUAL 0)
    message(FATAL_ERROR "${name}: lists no tests:\n${listing}")
endif()

file(REMOVE "${REPORT}")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" --gtest_shuffle --gtest_color=no
                        "--gtest_output=xml:${REPORT}"
    OUTPUT_VARIABLE output ERROR_VARIABLE output ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE
    RESULT_VARIABLE status TIMEOUT ${TIMEOUT})
# Semicolons would split the matches below into list items.
string(REPLACE "\r" "" output "${output}")
string(REPLACE ";" "," output "${output}")

# The tests that ended, by the output: passed, failed or skipped.
string(REGEX MATCHALL "\\[ +(OK|FAILED|SKIPPED) +\\] [^\n]*\\([0-9]+ ms\\)" ended "${output}")
list(TRANSFORM ended REPLACE "^\\[ +(OK|FAILED|SKIPPED) +\\] ([^ ,]+).*" "\\2")

# Every test the report shows as run, or with no report (a failure anyway) every test that
# ended, to tell where the program stopped.
set(ran ${ended})
if(EXISTS "${REPORT}")
    set(ran "")
    file(READ "${REPORT}" report)
    string(REPLACE ";" "," report "${report}")
    string(REGEX MATCHALL "<testcase [^>]*>" cases "${report}")
    foreach(case IN LISTS cases)
        if(case MATCHES " result=\"(completed|skipped)\"" AND case MATCHES " classname=\"([^\"]*)\"")
            set(suiteName "${CMAKE_MATCH_1}")
            if(case MATCHES " name=\"([^\"]*)\"")
                list(APPEND ran "${suiteName}.${CMAKE_MATCH_1}")
            endif()
        endif()
    endforeach()
endif()
set(missing ${expected})
list(REMOVE_ITEM missing ${ran})
list(LENGTH missing missingCount)

string(REGEX MATCHALL "\\[  FAILED  \\] [^\n]*" failed "${output}")
list(REMOVE_DUPLICATES failed)
list(FILTER failed INCLUDE REGEX "\\[  FAILED  \\] [A-Za-z_][A-Za-z0-9_/]*\\.[A-Za-z0-9_/]+")
list(TRANSFORM failed REPLACE "^\\[  FAILED  \\] ([^ ,]+).*" "\\1")
list(REMOVE_DUPLICATES failed)

if(status STREQUAL "0" AND missingCount EQUAL 0 AND EXISTS "${REPORT}")
    return()
endif()

set(verdict "${name} FAILED (exit status ${status})")
if(failed)
    list(JOIN failed "\n  " failedText)
    string(APPEND verdict "\nFailed tests:\n  ${failedText}")
endif()
if(missingCount GREATER 0)
    # A test started and never ended is what stopped the program.
    string(REGEX MATCHALL "\\[ RUN      \\] [^\n]*" started "${output}")
    list(TRANSFORM started REPLACE "^\\[ RUN      \\] " "")
    list(REMOVE_ITEM started ${ended})
    if(started)
        list(JOIN started ", " startedText)
        string(APPEND verdict "\nStopped during: ${startedText}")
    endif()
    string(APPEND verdict "\n${missingCount} of ${expectedCount} listed tests did not run")
    if(missingCount LESS_EQUAL 20)
        list(JOIN missing "\n  " missingText)
        string(APPEND verdict ":\n  ${missingText}")
    endif()
endif()
if(NOT EXISTS "${REPORT}")
    string(APPEND verdict "\nThe program ended before writing its report: it crashed, exited early or ran out of time.")
endif()
message(FATAL_ERROR "${verdict}")
