#include "UI/Controls/ProportionBar.h"

#include "PaintCounter.h"
#include "ResourceOverride.h"
#include "Support/Qt/QtPrinting.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

const QColor BarBackground(Qt::white);
const QColor Fill(Qt::red);
const QColor Track(Qt::blue);

QImage PaintBar(QSize size, double percent)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(BarBackground);
    QPainter painter(&image);
    ProportionBar::Paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), percent, Fill, Track);
    return image;
}

// Which colour each column of the bar's middle row shows: 'f' fill, 't' track, '.' other.
std::string MiddleRow(const QImage& image, int y)
{
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        row += c == Fill ? 'f' : c == Track ? 't' : '.';
    }
    return row;
}

// The corners are rounded (radius 1), so the first and last columns blend; the rest is exact.
TEST(ProportionBarTest, FillLengthFollowsThePercentClampedIntoTheTrack)
{
    struct Case
    {
        double percent;
        std::string inner; // columns 1 to 18 of a 20-pixel bar
    };
    const Case cases[] = {
        {0, "tttttttttttttttttt"},
        {50, "fffffffff"
             "ttttttttt"},
        {100, "ffffffffffffffffff"},
        {150, "ffffffffffffffffff"},
        {-5, "tttttttttttttttttt"},
        {std::nan(""), "tttttttttttttttttt"},
    };
    for (const Case& c : cases) {
        const QImage image = PaintBar({20, 10}, c.percent);
        EXPECT_EQ(MiddleRow(image, 5).substr(1, 18), c.inner) << "percent " << c.percent;
    }
}

TEST(ProportionBarTest, BarIsFourPixelsThickAndCentredWhateverTheHeight)
{
    struct Case
    {
        int height;
        int top; // first row of the bar
    };
    for (const Case c : {Case{10, 3}, Case{24, 10}, Case{14, 5}}) {
        const QImage image = PaintBar({20, c.height}, 100);
        for (int y = 0; y < c.height; ++y) {
            const bool inBar = y >= c.top && y < c.top + 4;
            EXPECT_EQ(image.pixelColor(10, y), inBar ? Fill : BarBackground)
                << "height " << c.height << " row " << y;
        }
    }
}

class ProportionBarWidgetTest : public testing::Test
{
protected:
    ProportionBarWidgetTest()
    {
        m_bar.resize(100, 10);
        m_bar.SetPercent(50);
    }

    QColor At(int x) { return m_bar.grab().toImage().pixelColor(x, 5); }

    test::ResourceOverride m_resources;
    ProportionBar m_bar;
};

// grab() paints afresh whether or not the bar asked for it, so each change is also checked for
// the repaint it must ask for.
TEST_F(ProportionBarWidgetTest, EveryChangeRepaintsWithTheNewValue)
{
    m_bar.show();
    EXPECT_EQ(At(20), ProportionBar::DefaultFillColor);
    EXPECT_EQ(At(80), ProportionBar::DefaultTrackColor);

    const struct
    {
        const char* what;
        std::function<void()> change;
        int x;
        QColor colour;
    } cases[] = {
        {"percent", [this] { m_bar.SetPercent(90); }, 80, ProportionBar::DefaultFillColor},
        {"fill brush", [this] { m_bar.SetFillBrush(QColor(Qt::green)); }, 80, Qt::green},
        {"track brush", [this] { m_bar.SetTrackBrush(QColor(Qt::blue)); }, 95, Qt::blue},
    };
    test::PaintCounter paints(m_bar);
    for (const auto& c : cases) {
        const int before = paints.Flush();
        c.change();
        EXPECT_GT(paints.Flush(), before) << c.what;
        EXPECT_EQ(At(c.x), c.colour) << c.what;
    }
}

// A bar that follows the theme's brushes takes a theme change at the next paint, and asks for
// that paint itself.
TEST_F(ProportionBarWidgetTest, FollowsTheResourcesItWasGivenAndRepaintsOnTheirChange)
{
    ResourceDictionary theme;
    theme.Set("BrushAccent", SolidColorBrush{QColor("#112233")});
    theme.Set("BrushProportionTrack", QColor("#445566"));
    m_resources.Set(theme);
    m_bar.UseThemeBrushes();
    m_bar.show();
    EXPECT_EQ(At(20), QColor("#112233"));
    EXPECT_EQ(At(80), QColor("#445566"));

    test::PaintCounter paints(m_bar);
    const int before = paints.Flush();
    theme.Set("BrushAccent", SolidColorBrush{QColor("#778899")});
    m_resources.Set(theme);
    EXPECT_GT(paints.Flush(), before);
    EXPECT_EQ(At(20), QColor("#778899"));

    // A key of the wrong kind falls back to the bar's own brush; setting a brush stops following.
    theme.Set("BrushAccent", 3.0);
    m_resources.Set(theme);
    EXPECT_EQ(At(20), ProportionBar::DefaultFillColor);
    m_bar.SetTrackBrush(QColor(Qt::black));
    EXPECT_TRUE(m_bar.TrackResourceKey().isEmpty());
    EXPECT_EQ(At(80), QColor(Qt::black));
}

} // namespace
} // namespace harkel::ui
