#!/bin/sh
# Stands in for a GoogleTest program in the check of cmake/RunGoogleTest.cmake: lists three
# tests and runs them as FAKE_GTEST_MODE says, with GoogleTest's console lines and XML report.
#   pass      every test passes; the report is written; exit 0
#   fail      Fake.Second fails; the report is written; exit 1
#   early     exits with 0 in the middle of Fake.Second, as a test calling exit(0) does
#   noreport  every test passes, then exit 0 without a report, as a crash at exit looks under
#             Wine
if [ "$1" = --gtest_list_tests ]; then
    printf 'Fake.\n  First\n  Second\nOther.\n  Third\n'
    exit 0
fi
mode=${FAKE_GTEST_MODE:-pass}
report=
for arg in "$@"; do
    case $arg in --gtest_output=xml:*) report=${arg#--gtest_output=xml:} ;; esac
done

echo '[==========] Running 3 tests from 2 test suites.'
cases=
for test in Fake.First Fake.Second Other.Third; do
    echo "[ RUN      ] $test"
    failure=
    if [ "$test" = Fake.Second ] && [ "$mode" = early ]; then
        exit 0
    elif [ "$test" = Fake.Second ] && [ "$mode" = fail ]; then
        echo 'FakeGoogleTest.cpp:1: Failure'
        echo "[  FAILED  ] $test (0 ms)"
        failure='<failure message="FakeGoogleTest.cpp:1" type=""/>'
    else
        echo "[       OK ] $test (0 ms)"
    fi
    cases="$cases<testcase name=\"${test#*.}\" status=\"run\" result=\"completed\" time=\"0\" classname=\"${test%%.*}\">$failure</testcase>
"
done
echo '[==========] 3 tests from 2 test suites ran. (0 ms total)'
if [ "$mode" = fail ]; then
    echo '[  PASSED  ] 2 tests.'
    echo '[  FAILED  ] 1 test, listed below:'
    echo '[  FAILED  ] Fake.Second'
else
    echo '[  PASSED  ] 3 tests.'
fi
[ "$mode" = noreport ] && exit 0
printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuites tests="3" name="AllTests">\n%s</testsuites>\n' \
    "$cases" >"$report"
[ "$mode" = fail ] && exit 1
exit 0
