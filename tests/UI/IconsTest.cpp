#include "UI/Icons.h"

#include "Support/Qt/QtPrinting.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

QImage Render(const QIcon& icon, int size, QIcon::Mode mode = QIcon::Normal,
              QIcon::State state = QIcon::Off)
{
    return icon.pixmap(QSize(size, size), 1.0, mode, state)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The colour of the fully covered pixels; those at the edges are blended.
struct Coverage
{
    int Opaque = 0;
    int OtherColour = 0;
};

Coverage Measure(const QImage& image, const QColor& colour)
{
    Coverage coverage;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255) {
                ++coverage.Opaque;
                if ((pixel & RGB_MASK) != (colour.rgb() & RGB_MASK))
                    ++coverage.OtherColour;
            }
        }
    }
    return coverage;
}

class PaletteGuard
{
public:
    ~PaletteGuard() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved = QApplication::palette();
};

TEST(IconsTest, EveryToolbarIconDrawsItsPathInTheGivenColour)
{
    EXPECT_EQ(Icons::Keys(),
              (QStringList{"IconDisk", "IconOpen", "IconRescan", "IconStop", "IconUp", "IconZoom",
                           "IconTree", "IconTreemap", "IconList"}));
    const QColor colour(0x12, 0x9a, 0x4c);
    for (const QString& key : Icons::Keys()) {
        SCOPED_TRACE(key.toStdString());
        const Coverage coverage = Measure(Render(Icons::Get(key, colour), 48), colour);
        EXPECT_GT(coverage.Opaque, 48 * 48 / 10);
        EXPECT_EQ(coverage.OtherColour, 0);
    }
    EXPECT_TRUE(Icons::Get("IconSettings").isNull());
    EXPECT_TRUE(Icons::Get("iconopen").isNull());
}

TEST(IconsTest, PrefixChoosesTheFillRule)
{
    // Two squares drawn the same way round: non-zero fills the inner one, even-odd leaves a hole.
    const QString squares = "M0,0 H24 V24 H0 Z M8,8 H16 V16 H8 Z";
    const struct
    {
        QString Markup;
        Qt::FillRule Rule;
        bool CentreFilled;
    } cases[] = {
        {squares, Qt::OddEvenFill, false},
        {"F0 " + squares, Qt::OddEvenFill, false},
        {"F1 " + squares, Qt::WindingFill, true},
        {"  F1" + squares, Qt::WindingFill, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Markup.toStdString());
        const Icons::PathGeometry geometry = Icons::ParsePathMarkup(c.Markup);
        EXPECT_EQ(geometry.Data, squares);
        EXPECT_EQ(geometry.FillRule, c.Rule);
        const QImage image = Render(Icons::FromPathMarkup(c.Markup, Qt::black), 24);
        EXPECT_EQ(qAlpha(image.pixel(12, 12)), c.CentreFilled ? 255 : 0);
        EXPECT_EQ(qAlpha(image.pixel(2, 2)), 255);
    }
}

TEST(IconsTest, PathBoundsFillTheIconCentred)
{
    // The stop square covers 7..17 of the 24 units: it fills the whole icon.
    const QImage stop = Render(Icons::Get("IconStop", Qt::black), 20);
    EXPECT_EQ(Measure(stop, Qt::black).Opaque, 20 * 20);

    // A path twice as wide as high fills the width and sits in the middle of the height.
    const QImage wide = Render(Icons::FromPathMarkup("M2,2 H22 V12 H2 Z", Qt::black), 20);
    for (int y : {0, 4, 15, 19})
        EXPECT_EQ(qAlpha(wide.pixel(10, y)), 0) << y;
    for (int y : {5, 10, 14})
        EXPECT_EQ(qAlpha(wide.pixel(10, y)), 255) << y;
    EXPECT_EQ(qAlpha(wide.pixel(0, 10)), 255);
    EXPECT_EQ(qAlpha(wide.pixel(19, 10)), 255);
}

TEST(IconsTest, WithoutAColourTheIconFollowsTheApplicationPalette)
{
    PaletteGuard guard;
    const QIcon stop = Icons::Get("IconStop"); // fills the whole icon
    const auto expectFilledWith = [&](const QColor& colour, QIcon::Mode mode,
                                      QIcon::State state = QIcon::Off) {
        const Coverage coverage = Measure(Render(stop, 16, mode, state), colour);
        EXPECT_EQ(coverage.Opaque, 16 * 16);
        EXPECT_EQ(coverage.OtherColour, 0);
    };

    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, QColor("#112233"));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor("#445566"));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor("#778899"));
    QApplication::setPalette(palette);
    expectFilledWith(QColor("#112233"), QIcon::Normal);
    expectFilledWith(QColor("#445566"), QIcon::Disabled);
    // Checked: on the accent, like the checked button's text.
    expectFilledWith(QColor("#778899"), QIcon::Normal, QIcon::On);

    // A theme change later: the same icon, drawn again, takes the new colour.
    palette.setColor(QPalette::Active, QPalette::ButtonText, QColor("#ddeeff"));
    QApplication::setPalette(palette);
    expectFilledWith(QColor("#ddeeff"), QIcon::Normal);
}

} // namespace
} // namespace harkel::ui
