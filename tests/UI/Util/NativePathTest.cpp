#include "UI/Util/NativePath.h"

#include <QFile>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

TEST(NativePathTest, KeepsEveryByteOfANameThatIsNotUtf8)
{
    const QByteArray cases[] = {
        "",
        "plain/name.axaml",
        "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80", // valid: two, three and four bytes
        "\xF0\x90\x82\x80",                          // U+10080: its low half is in the escape range
        "Nuit\xE9.axaml",                            // Latin-1
        "\xC3",                                      // cut short
        "\xC0\xAF",                                  // overlong "/"
        "\xED\xB2\x80",                              // an encoded surrogate
        "\xFF\xFE\x80",
    };
    for (const QByteArray& bytes : cases) {
        const QString decoded = NativePath::Decode(bytes);
        EXPECT_EQ(NativePath::Encode(decoded), bytes) << bytes.toHex().toStdString();
        if (QString::fromUtf8(bytes).toUtf8() == bytes) {
            EXPECT_EQ(decoded, QFile::decodeName(bytes)) << bytes.toHex().toStdString();
        }
    }
    EXPECT_EQ(NativePath::Decode("a\xE9z"), QString("a") + QChar(char16_t(0xDCE9)) + "z");
    EXPECT_EQ(NativePath::Encode(QString::fromUtf8("\u00E9")), QByteArray("\xC3\xA9"));
}

} // namespace
} // namespace harkel::ui
