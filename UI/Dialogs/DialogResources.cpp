/*
 * Turns the application's theme resources into the fonts, margins and colours that list delegates
 * paint with. Nothing is cached, so a delegate that measures and paints with the same calls gets
 * matching values as long as the resources stay the same.
 */
#include "UI/Dialogs/DialogResources.h"

#include "UI/Theming/ApplicationResources.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace harkel::ui::DialogResources {

QFont MonoFont()
{
    return ApplicationResources::Instance().Font(QStringLiteral("FontMono"),
                                                 QStringLiteral("FontSizeMedium"));
}

QString ShortenedPath(const QString& path, const QFont& font, int room)
{
    return QFontMetrics(font).elidedText(path, Qt::ElideMiddle, room);
}

QMargins ItemPadding()
{
    const Thickness padding = ApplicationResources::Instance()
                                  .Get<Thickness>(QStringLiteral("DensityPadding"))
                                  .value_or(Thickness{8, 8, 8, 8});
    // A theme's values are whatever its author wrote.
    const auto px = [](double value) {
        // NaN is tested first because clamp would let it through to lround, which has no
        // meaningful result for it. The rest is limited, then rounded: -3 gives 0, 7.5 gives 8 and
        // 250 gives 100.
        return std::isnan(value) ? 0 : int(std::lround(std::clamp(value, 0.0, 100.0)));
    };
    return {px(padding.Left), px(padding.Top), px(padding.Right), px(padding.Bottom)};
}

RowColours PaintRowBackground(QPainter& painter, QStyleOptionViewItem row,
                              QPalette::ColorRole textRole)
{
    // The disabled colours apply only to a disabled row; an enabled one uses the normal group even
    // in an inactive window.
    const QColor text = row.palette.color(
        row.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
        row.state & QStyle::State_Selected ? QPalette::HighlightedText : textRole);
    QColor secondary = text;
    secondary.setAlphaF(float(text.alphaF() * SecondaryOpacity));

    // The option was passed by value, so clearing its text leaves the caller's copy alone. With
    // the text left in, the style would draw it under the delegate's own.
    row.text.clear();
    const QWidget* widget = row.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &row, &painter, widget);
    return {text, secondary};
}

} // namespace harkel::ui::DialogResources
