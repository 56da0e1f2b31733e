// Test entry for the headless UI tests: a QGuiApplication (offscreen platform) around GoogleTest.
#include <QGuiApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
// Qt is not built with ThreadSanitizer: the memory functions its library calls on its own
// buffers are not checked, and tests/sanitizers/tsan.supp names the hand-offs it cannot see.
// TSAN_OPTIONS still adds to or overrides these.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1:suppressions=" HARKEL_TSAN_SUPPRESSIONS;
}
#endif

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A death test's child starts afresh: a fork of this process, whose Qt and test threads may
    // hold locks at the fork, could wait for ever on one (or be refused threads under
    // ThreadSanitizer). The command line may still choose otherwise.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
