// The treemap control's painting, labels and tooltip; layout jobs and input are in
// TreemapControl.cpp.
#include "UI/Controls/TreemapControl.h"

#include "Core/Model/DirectoryNode.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Treemap/TreemapPalette.h"
#include "UI/Util/DisplayFormat.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>
#include <algorithm>
#include <array>

namespace harkel::ui {
namespace {

constexpr std::array<const char*, 8> PaletteKeys = {
    "ColorTreemapPalette00", "ColorTreemapPalette01", "ColorTreemapPalette02",
    "ColorTreemapPalette03", "ColorTreemapPalette04", "ColorTreemapPalette05",
    "ColorTreemapPalette06", "ColorTreemapPalette07",
};

const QColor FallbackGrey(0x80, 0x80, 0x80);
const QColor FallbackHoverBorder(0xD3, 0xD3, 0xD3);
const QColor DarkText(0x10, 0x10, 0x10);
const QColor LightText(0xEE, 0xEE, 0xEE);

constexpr double HeaderBand = 36;
constexpr double LabelInset = 4;
constexpr double MaxLabelFontSize = 200;

QColor ResolveColor(const char* key)
{
    return ApplicationResources::Instance().Get<QColor>(QLatin1String(key)).value_or(FallbackGrey);
}

// A brush resource's colour (a plain colour is taken too, as a brush made from it).
std::optional<QColor> ResolveBrushColor(const char* key)
{
    return ApplicationResources::Instance().Color(QLatin1String(key));
}

struct LabelFont
{
    QFont Font;
    double Size = TreemapControl::DefaultLabelFontSize;
};

LabelFont ResolveLabelFont()
{
    const ApplicationResources& resources = ApplicationResources::Instance();
    LabelFont label;
    label.Font = QGuiApplication::font();
    if (const std::optional<FontFamily> family = resources.Get<FontFamily>(QStringLiteral("FontUI"));
        family && !family->Names.isEmpty())
        label.Font.setFamilies(family->Names);
    if (const std::optional<double> size = resources.Get<double>(QStringLiteral("FontSizeSmall"));
        size && *size > 0)
        label.Size = std::min(*size, MaxLabelFontSize);
    label.Font.setPixelSize(std::max(1, qRound(label.Size)));
    label.Font.setStyle(QFont::StyleNormal);
    label.Font.setWeight(QFont::Normal);
    label.Font.setStretch(QFont::Unstretched);
    return label;
}

double LineHeight(double fontSize)
{
    return fontSize * 14 / 11;
}

// One measured line: the text cut with an ellipsis to the width, one line high.
struct Formatted
{
    QString Text;
    double Width = 0;
    double Height = 0;
};

// Labels are single lines, cut at a character with an ellipsis. A line is always one line
// height high, so a box lower than that cannot take it (a name may take up to 1.6 lines, which
// still holds only one).
Formatted MakeFormatted(const QString& text, const QFontMetricsF& metrics, double lineHeight,
                        double maxWidth)
{
    Formatted line;
    const double width = std::max(maxWidth, 0.0);
    line.Text = metrics.horizontalAdvance(text) <= width
                    ? text
                    : metrics.elidedText(text, Qt::ElideRight, width);
    line.Width = metrics.horizontalAdvance(line.Text);
    line.Height = lineHeight;
    return line;
}

using Lines = std::vector<TreemapControl::LabelLine>;

void AddLine(Lines& lines, const Formatted& line, double x, double y)
{
    lines.push_back({line.Text, QRectF(x, y, line.Width, line.Height)});
}

Lines LayoutHeaderLabel(const TreemapTile& tile, const QRectF& s, const QFontMetricsF& metrics,
                        double lineHeight)
{
    const double x = s.x(), y = s.y(), w = s.width(), h = s.height();
    Lines lines;
    if (tile.Kind == TileKind::Aggregation) {
        const Formatted count =
            MakeFormatted(QStringLiteral("+") + QString::number(tile.AggregatedItemCount), metrics,
                          lineHeight, w - 2 * LabelInset);
        if (count.Height <= h - LabelInset)
            AddLine(lines, count, x + (w - count.Width) / 2, y + LabelInset);
        return lines;
    }
    const double band = std::min(h, HeaderBand) - LabelInset;
    const Formatted name = MakeFormatted(tile.Name, metrics, lineHeight, w - 2 * LabelInset);
    if (name.Height > band)
        return lines;
    AddLine(lines, name, x + (w - name.Width) / 2, y + LabelInset);
    const Formatted size = MakeFormatted(DisplayFormat::Bytes(tile.SizeBytes), metrics,
                                         lineHeight, w - 2 * LabelInset);
    if (name.Height + size.Height <= band)
        AddLine(lines, size, x + (w - size.Width) / 2, y + LabelInset + name.Height);
    return lines;
}

Lines LayoutFileLabel(const TreemapTile& tile, const QRectF& s, const QFontMetricsF& metrics,
                      double lineHeight)
{
    const double x = s.x(), y = s.y(), w = s.width(), h = s.height();
    const double widthLimit = std::max(w - 2 * LabelInset, 0.0);
    const double available = std::max(h - LabelInset, 0.0);
    const auto lineCount = static_cast<long long>(available / lineHeight);
    if (lineCount <= 0)
        return {};

    std::vector<Formatted> block;
    const Formatted name = MakeFormatted(tile.Name, metrics, lineHeight, widthLimit);
    if (name.Height > available)
        return {};
    double total = name.Height;
    block.push_back(name);
    const auto addIfFits = [&](const QString& text) {
        const Formatted line = MakeFormatted(text, metrics, lineHeight, widthLimit);
        if (total + line.Height <= available) {
            total += line.Height;
            block.push_back(line);
        }
    };
    if (lineCount >= 2)
        addIfFits(DisplayFormat::Bytes(tile.SizeBytes));
    if (lineCount >= 3 && tile.HasLastModified()) {
        const QDateTime local =
            QDateTime::fromMSecsSinceEpoch(tile.LastModified / (core::TicksPerSecond / 1000));
        addIfFits(QLocale().toString(local, QStringLiteral("yyyy-MM-dd HH:mm")));
    }

    Lines lines;
    double top = y + (h - total) / 2;
    for (const Formatted& line : block) {
        AddLine(lines, line, x + (w - line.Width) / 2, top);
        top += line.Height;
    }
    return lines;
}

Lines LayoutLabel(const TreemapTile& tile, const QRectF& screen, const QFontMetricsF& metrics,
                  double lineHeight)
{
    if (screen.width() < TreemapControl::MinLabelWidth ||
        screen.height() < TreemapControl::MinLabelHeight)
        return {};
    if (tile.Kind == TileKind::File || tile.Kind == TileKind::FreeSpace)
        return LayoutFileLabel(tile, screen, metrics, lineHeight);
    return LayoutHeaderLabel(tile, screen, metrics, lineHeight);
}

} // namespace

std::vector<TreemapControl::LabelLine> TreemapControl::LayoutTileLabel(const TreemapTile& tile,
                                                                        const QRectF& screen,
                                                                        const QFont& font,
                                                                        double fontSize)
{
    return LayoutLabel(tile, screen, QFontMetricsF(font), LineHeight(fontSize));
}

QColor TreemapControl::LabelTextColor(const QColor& fill)
{
    // HSL lightness from the 8-bit channels: QColor's own rounds 0.5 up to just above it.
    const QRgb rgb = fill.rgb();
    const int high = std::max({qRed(rgb), qGreen(rgb), qBlue(rgb)});
    const int low = std::min({qRed(rgb), qGreen(rgb), qBlue(rgb)});
    return high + low > 255 ? DarkText : LightText;
}

void TreemapControl::RenderTileLabel(QPainter& painter, const TreemapTile& tile,
                                     const QColor& fill, const QRectF& screen, const QFont& font,
                                     const QFontMetricsF& metrics, double fontSize)
{
    const double lineHeight = LineHeight(fontSize);
    const Lines lines = LayoutLabel(tile, screen, metrics, lineHeight);
    if (lines.empty())
        return;
    painter.setFont(font);
    painter.setPen(BrushFor(LabelTextColor(fill)).color());
    // Each line's text sits on a baseline centred in its line box.
    const double baseline = (lineHeight - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    for (const LabelLine& line : lines)
        painter.drawText(QPointF(line.Rect.x(), line.Rect.y() + baseline), line.Text);
}

const QBrush& TreemapControl::BrushFor(const QColor& color)
{
    const QRgb key = color.rgba();
    auto found = m_brushCache.find(key);
    if (found == m_brushCache.end())
        found = m_brushCache.insert(key, QBrush(QColor::fromRgba(key)));
    return *found;
}

void TreemapControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter);
}

void TreemapControl::Paint(QPainter& painter)
{
    const double w = width();
    const double h = height();
    painter.fillRect(QRectF(0, 0, w, h),
                     ResolveBrushColor("BrushBackgroundPrimary").value_or(QColor(Qt::black)));
    // Asks again when the request arrives: a layout installed meanwhile may have this size.
    if (w != m_lastLayoutWidth || h != m_lastLayoutHeight)
        QMetaObject::invokeMethod(this, &TreemapControl::MaybeRelayoutForSize, Qt::QueuedConnection);
    if (!m_tiles)
        return;

    std::array<QColor, PaletteKeys.size()> bands;
    for (std::size_t i = 0; i < PaletteKeys.size(); ++i)
        bands[i] = ResolveColor(PaletteKeys[i]);
    const QColor freeSpace = ResolveColor("ColorTreemapFreeSpace");
    const LabelFont label = ResolveLabelFont();
    const QFontMetricsF metrics(label.Font);
    const QColor hoverColor = ResolveBrushColor("BrushTreemapHoverBorder").value_or(FallbackHoverBorder);
    const QPen borderPen(ResolveBrushColor("BrushTreemapBorder").value_or(QColor(Qt::black)), 1);
    const QPen hoverPen(hoverColor, 2);

    bool morphing = false;
    double eased = 1;
    if (m_morph && m_morph->Targets() == m_tiles) {
        const double f = static_cast<double>(Now() - m_morphStartMs) /
                         static_cast<double>(m_morphDuration.count());
        if (f >= 1) {
            EndMorph();
        } else {
            morphing = true;
            eased = TreemapMorph::Ease(f);
        }
    }

    const core::DirectoryNode* highlighted =
        m_viewModel ? m_viewModel->HighlightedNode().get() : nullptr;
    std::optional<QRectF> highlightRect;
    const QString aggregateName = QStringLiteral("<aggregate>");

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const TreemapTileList& tiles = *m_tiles;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TreemapTile& tile = tiles[i];
        QRectF world = tile.Bounds;
        double opacity = 1;
        if (morphing) {
            if (const QRectF* from = m_morph->FromRect(tile))
                world = TreemapMorph::Lerp(*from, tile.Bounds, eased);
            else
                opacity = eased;
        }
        const QRectF s = m_viewport.WorldToScreen(world);
        if (!(s.x() < w && s.x() + s.width() > 0 && s.y() < h && s.y() + s.height() > 0))
            continue;

        const QColor color =
            tile.Kind == TileKind::FreeSpace
                ? freeSpace
                : TreemapPalette::Resolve(tile.Depth,
                                          tile.Kind == TileKind::Aggregation ? aggregateName
                                                                              : tile.Name,
                                          bands);
        const bool hovered = static_cast<int>(i) == m_hoverIndex && tile.Kind != TileKind::FreeSpace;
        const QColor fill = hovered ? TreemapPalette::AdjustLightness(color, HoverLightening) : color;

        if (opacity < 1)
            painter.setOpacity(opacity);
        painter.fillRect(s, BrushFor(fill));
        painter.setPen(hovered ? hoverPen : borderPen);
        painter.drawRect(s);
        RenderTileLabel(painter, tile, fill, s, label.Font, metrics, label.Size);
        if (opacity < 1)
            painter.setOpacity(1);

        if (highlighted && tile.Kind == TileKind::Directory && tile.Node == highlighted)
            highlightRect = s;
    }
    if (highlightRect) {
        painter.setPen(QPen(ResolveBrushColor("BrushAccent").value_or(hoverColor), 2));
        painter.drawRect(*highlightRect);
    }
}

// ---- Tooltip ----

QString TreemapControl::BuildPathFromRoot(const TreemapTile& tile)
{
    if (tile.Kind != TileKind::Directory || !tile.Node)
        return tile.Name;
    QStringList names;
    for (const core::DirectoryNode* node = tile.Node; node && node->Parent(); node = node->Parent())
        names.prepend(DisplayFormat::FileName(node->Name()));
    return names.join(QLatin1Char('/'));
}

QString TreemapControl::ItemCountSuffix(const TreemapTile& tile)
{
    if (tile.Kind == TileKind::Directory && tile.Node)
        return DisplayFormat::Count(tile.Node->TotalItems()) + QStringLiteral(" items");
    return QStringLiteral("1 item");
}

QString TreemapControl::TooltipText(const TreemapTile& tile, std::optional<std::int64_t> driveTotal)
{
    switch (tile.Kind) {
    case TileKind::Aggregation:
        return DisplayFormat::Count(tile.AggregatedItemCount) + QStringLiteral(" smaller items · ") +
               DisplayFormat::Bytes(tile.SizeBytes);
    case TileKind::FreeSpace: {
        QString text = QStringLiteral("Free space — ") + DisplayFormat::Bytes(tile.SizeBytes);
        if (driveTotal)
            text += QStringLiteral(" of ") + DisplayFormat::Bytes(*driveTotal);
        return text;
    }
    case TileKind::Directory:
    case TileKind::File:
        break;
    }
    return BuildPathFromRoot(tile) + QLatin1Char('\n') + DisplayFormat::Bytes(tile.SizeBytes) +
           QStringLiteral(" · ") + ItemCountSuffix(tile);
}

void TreemapControl::UpdateTooltip()
{
    if (m_hoverIndex < 0 || !m_tiles || static_cast<std::size_t>(m_hoverIndex) >= m_tiles->size()) {
        setToolTip(QString());
        QToolTip::hideText();
        return;
    }
    const std::optional<std::int64_t> total =
        m_viewModel ? m_viewModel->DriveTotalBytes() : std::nullopt;
    setToolTip(TooltipText((*m_tiles)[static_cast<std::size_t>(m_hoverIndex)], total));
    // A tooltip showing for the previous tile follows at once.
    if (QToolTip::isVisible())
        QToolTip::showText(QCursor::pos(), toolTip(), this, HoveredTileScreenRect().toAlignedRect());
}

QRectF TreemapControl::HoveredTileScreenRect() const
{
    if (m_hoverIndex < 0 || !m_tiles || static_cast<std::size_t>(m_hoverIndex) >= m_tiles->size())
        return {};
    return m_viewport.WorldToScreen((*m_tiles)[static_cast<std::size_t>(m_hoverIndex)].Bounds)
        .intersected(QRectF(rect()));
}

bool TreemapControl::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (toolTip().isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Bound to the tile, so the tip goes when the pointer leaves it.
            QToolTip::showText(help->globalPos(), toolTip(), this,
                               HoveredTileScreenRect().toAlignedRect());
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace harkel::ui
