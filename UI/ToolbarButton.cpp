#include "UI/ToolbarButton.h"

#include <QIconEngine>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <algorithm>

namespace harkel::ui {
namespace {

// What the style puts between a tool button's icon and its label by itself.
constexpr int StyleIconTextSpacing = 2;
// The extra space the icon carries on its right for the rest of the spacing.
constexpr int TrailingSpace = ToolbarButton::IconTextSpacing - StyleIconTextSpacing;

// An icon with empty space after it, which a tool button shows between the icon and its label.
class TrailingSpaceIconEngine final : public QIconEngine
{
public:
    TrailingSpaceIconEngine(QIcon icon, int space) : m_icon(std::move(icon)), m_space(space) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_icon.paint(painter, rect.adjusted(0, 0, -m_space, 0), Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        QPixmap result((QSizeF(size) * scale).toSize());
        result.setDevicePixelRatio(scale); // painted in the size's own units
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TrailingSpaceIconEngine(*this); }

private:
    QIcon m_icon;
    int m_space;
};

} // namespace

ToolbarButton::ToolbarButton(const QString& label, const QString& toolTip, QWidget* parent)
    : QToolButton(parent), m_ownToolTip(toolTip)
{
    setText(label);
    setAccessibleName(label);
    if (!toolTip.isEmpty())
        setAccessibleDescription(toolTip);
    ApplyLook();
}

void ToolbarButton::SetIcon(const QIcon& icon, QSize size)
{
    m_icon = icon;
    m_iconSize = size;
    ApplyLook();
}

void ToolbarButton::SetLabelShown(bool shown)
{
    if (shown == m_labelShown)
        return;
    m_labelShown = shown;
    ApplyLook();
}

void ToolbarButton::ApplyLook()
{
    if (m_labelShown) {
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIcon(QIcon(new TrailingSpaceIconEngine(m_icon, TrailingSpace)));
        setIconSize(m_iconSize + QSize(TrailingSpace, 0));
        setToolTip(m_ownToolTip);
    } else {
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        setIcon(m_icon);
        setIconSize(m_iconSize);
        setToolTip(m_ownToolTip.isEmpty() ? text() : text() + u'\n' + m_ownToolTip);
    }
}

QSize ToolbarButton::LabelledSizeHint() const
{
    if (m_labelShown)
        return sizeHint();
    // As QToolButton measures itself with its label beside the icon.
    ensurePolished();
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.toolButtonStyle = Qt::ToolButtonTextBesideIcon;
    option.iconSize = m_iconSize + QSize(TrailingSpace, 0);
    const QFontMetrics metrics = fontMetrics();
    QSize label = metrics.size(Qt::TextShowMnemonic, text());
    label.setWidth(label.width() + metrics.horizontalAdvance(u' ') * 2);
    const QSize contents(option.iconSize.width() + 4 + label.width(),
                         std::max(option.iconSize.height(), label.height()));
    option.rect.setSize(contents);
    return style()->sizeFromContents(QStyle::CT_ToolButton, &option, contents, this);
}

} // namespace harkel::ui
