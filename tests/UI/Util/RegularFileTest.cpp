/*
 * Runs the reader over small, full-size, oversized, linked and special files, checking the result,
 * the error text and the output buffer together. Links are followed and their target is judged:
 * the one to a small file is read, the one to /dev/zero is refused.
 */
#include "UI/Util/RegularFile.h"

#include "Support/TempDir.h"

#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace harkel::ui {
namespace {

// The message expected for the oversized file names this size as 1 MiB, so the two must change
// together.
constexpr qint64 Limit = 1024 * 1024;

// Every case must answer at once: a FIFO without a writer, or an endless device, would block or
// grow the read for ever.
TEST(RegularFileTest, ReadsOnlyRegularFilesUpToTheLimit)
{
    test::TempDir dir;
    dir.WriteFile("small", "text");
    dir.WriteFile("limit", std::string(Limit, 'x'));
    dir.WriteFile("over", std::string(Limit + 1, 'x'));
    dir.MakeSymlink("small", "link-to-small");
    dir.MakeSymlink("/dev/zero", "link-to-zero");
    dir.MakeDir("folder");
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);

    const struct
    {
        const char* name;
        qsizetype size; // read, or -1
        const char* error;
    } cases[] = {
        {"small", 4, ""},
        {"limit", Limit, ""},
        {"link-to-small", 4, ""},
        {"over", -1, "The file is larger than 1 MiB"},
        {"link-to-zero", -1, "Not a regular file"},
        {"fifo", -1, "Not a regular file"},
        {"folder", -1, "Not a regular file"},
        {"missing", -1, "No such file or directory"},
    };
    for (const auto& c : cases) {
        // The marker has nine letters: a buffer size of 9 after a refusal shows that it was left
        // alone. The error text is replaced either way, by an empty one on success.
        QByteArray bytes = "untouched";
        QString error = "untouched";
        const bool read = RegularFile::Read(
            QFile::encodeName(QString::fromStdString((dir.Path() / c.name).string())), Limit, bytes,
            error);
        EXPECT_EQ(read, c.size >= 0) << c.name;
        EXPECT_EQ(error.toStdString(), c.error) << c.name;
        EXPECT_EQ(bytes.size(), c.size >= 0 ? c.size : qsizetype(9)) << c.name;
    }
}

} // namespace
} // namespace harkel::ui
