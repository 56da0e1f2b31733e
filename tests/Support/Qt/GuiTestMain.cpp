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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
