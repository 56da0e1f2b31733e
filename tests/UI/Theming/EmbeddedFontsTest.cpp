#include "UI/Theming/EmbeddedFonts.h"

#include "Support/Qt/QtPrinting.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

// The fonts are resources of the library, so a program that links it can register them: the
// regular face first, as start-up does, then the others.
TEST(EmbeddedFontsTest, RegistersTheEmbeddedInterWeights)
{
    EXPECT_EQ(QDir(":/Harkel/Fonts").entryList(),
              (QStringList{"Inter-Bold.otf", "Inter-Medium.otf", "Inter-Regular.otf",
                           "Inter-SemiBold.otf"}));
    ASSERT_TRUE(EmbeddedFonts::RegisterRegular());
    ASSERT_TRUE(EmbeddedFonts::Register());
    EXPECT_TRUE(EmbeddedFonts::Register()); // once is enough; again is harmless
    EXPECT_TRUE(QFontDatabase::families().contains(EmbeddedFonts::InterFamily()));
    QFont font(EmbeddedFonts::InterFamily());
    font.setWeight(QFont::DemiBold);
    EXPECT_EQ(QFontInfo(font).family(), "Inter");
}

} // namespace
} // namespace harkel::ui
