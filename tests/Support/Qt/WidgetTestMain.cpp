// Test entry for the widget tests: a QApplication (offscreen platform) around GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A death test's child starts afresh: a fork of this process, whose Qt and test threads may
    // hold locks at the fork, could wait for ever on one (or be refused threads under
    // ThreadSanitizer). The command line may still choose otherwise.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
