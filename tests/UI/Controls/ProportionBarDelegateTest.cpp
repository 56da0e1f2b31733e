#include "UI/Controls/ProportionBarDelegate.h"

#include "PaintCounter.h"
#include "ResourceOverride.h"
#include "Support/Qt/QtPrinting.h"

#include <QFontMetricsF>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

constexpr int PercentRole = Qt::UserRole + 7;

class ProportionBarDelegateTest : public testing::Test
{
protected:
    ProportionBarDelegateTest()
    {
        m_theme.Set("BrushAccent", SolidColorBrush{QColor("#112233")});
        m_theme.Set("BrushProportionTrack", QColor("#445566"));
        m_resources.Set(m_theme);

        auto* item = new QStandardItem(QStringLiteral("50.0 %"));
        item->setData(50.0, PercentRole);
        m_model.appendRow(item);
        m_view.setModel(&m_model);
        m_view.setItemDelegateForColumn(0, new ProportionBarDelegate(PercentRole, &m_view));
        m_view.setColumnWidth(0, 200);
        m_view.resize(260, 120);
        m_view.show();
    }

    // The colours a quarter and three quarters along the bar, read from the painted view.
    std::pair<QColor, QColor> BarColours()
    {
        const QRect cell = m_view.visualRect(m_model.index(0, 0));
        const QRectF bar = ProportionBarDelegate::BarRect(
            cell, QFontMetricsF(m_view.font()).horizontalAdvance(QStringLiteral("50.0 %")));
        const QImage image = m_view.viewport()->grab().toImage();
        const int y = qRound(bar.center().y());
        return {image.pixelColor(qRound(bar.left() + bar.width() / 4), y),
                image.pixelColor(qRound(bar.left() + bar.width() * 3 / 4), y)};
    }

    test::ResourceOverride m_resources;
    ResourceDictionary m_theme;
    QStandardItemModel m_model;
    QTableView m_view;
};

TEST_F(ProportionBarDelegateTest, PaintsTheShareWithTheThemeBrushesBesideTheText)
{
    const QRectF bar = ProportionBarDelegate::BarRect(QRect(0, 0, 100, 24), 30);
    EXPECT_EQ(bar, QRectF(4, 5, 100 - 8 - 30 - 6, 14));

    const auto [fill, track] = BarColours();
    EXPECT_EQ(fill, QColor("#112233"));
    EXPECT_EQ(track, QColor("#445566"));
}

// On the selected row the accent is the selection's own colour: the bar takes the selection's
// text colour there, its track a faint tint of it, so the share stays visible.
TEST_F(ProportionBarDelegateTest, StaysVisibleOnTheSelectedRow)
{
    m_theme.Set("BrushAccent", SolidColorBrush{m_view.palette().color(QPalette::Highlight)});
    m_resources.Set(m_theme);
    m_view.selectRow(0);
    const auto [fill, track] = BarColours();
    const QColor highlight = m_view.grab().toImage().pixelColor(
        m_view.visualRect(m_model.index(0, 0)).topLeft() + QPoint(1, 1) + m_view.viewport()->pos());
    EXPECT_NE(fill, highlight);
    EXPECT_NE(track, highlight);
    EXPECT_NE(fill, track);
    EXPECT_EQ(fill, m_view.palette().color(QPalette::HighlightedText));
}

// A theme change repaints the list at once, with the new brushes.
TEST_F(ProportionBarDelegateTest, RepaintsOnAThemeChange)
{
    test::PaintCounter paints(*m_view.viewport());
    const int before = paints.Flush();
    m_theme.Set("BrushAccent", SolidColorBrush{QColor("#778899")});
    m_resources.Set(m_theme);
    EXPECT_GT(paints.Flush(), before);
    EXPECT_EQ(BarColours().first, QColor("#778899"));
}

} // namespace
} // namespace harkel::ui
