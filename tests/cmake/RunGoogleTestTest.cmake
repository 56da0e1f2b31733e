# Checks cmake/RunGoogleTest.cmake over a fake GoogleTest program (FakeGoogleTest.sh beside this
# file): a run passes only when the program exits with 0, every test it lists ran, and it wrote
# its report.
#   cmake -DRUNNER=<RunGoogleTest.cmake> -DWORK=<scratch folder> -P RunGoogleTestTest.cmake

foreach(variable RUNNER WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "RunGoogleTestTest.cmake needs -D${variable}=...")
    endif()
endforeach()
set(fake "${CMAKE_CURRENT_LIST_DIR}/FakeGoogleTest.sh")
set(faults "")

# mode: the fake's behaviour; passes: whether the runner must pass it; says: a pattern its
# output must match (CMake lays a message's lines out anew).
function(check mode passes says)
    set(folder "${WORK}/${mode}")
    file(REMOVE_RECURSE "${folder}")
    file(MAKE_DIRECTORY "${folder}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env FAKE_GTEST_MODE=${mode}
                ${CMAKE_COMMAND} -DPROGRAM=${fake} -DEMULATOR=/bin/sh -DREPORT=report.xml
                -DTIMEOUT=60 -P ${RUNNER}
        WORKING_DIRECTORY "${folder}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(fault "")
    if(passes AND NOT status STREQUAL "0")
        set(fault "failed a run it must pass")
    elseif(NOT passes AND status STREQUAL "0")
        set(fault "passed a run it must fail")
    elseif(NOT says STREQUAL "")
        if(NOT output MATCHES "${says}")
            set(fault "did not say \"${says}\"")
        endif()
    endif()
    if(fault)
        set(faults "${faults}\n${mode}: the runner ${fault}:\n${output}" PARENT_SCOPE)
    else()
        message(STATUS "${mode}: as expected")
    endif()
endfunction()

check(pass TRUE "")
check(fail FALSE "Failed tests:[\n ]+Fake\\.Second")
check(early FALSE "Stopped during: Fake\\.Second")
check(noreport FALSE "ended before writing its report")

if(faults)
    message(FATAL_ERROR "${faults}")
endif()
