// The treemap control's painting and tooltip; layout jobs and input are in TreemapControl.cpp,
// where label lines go and their cached images in UI/Treemap.
#include "Core/Model/DirectoryNode.h"
#include "UI/Controls/TreemapControl.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Treemap/TreemapLabelCache.h"
#include "UI/Treemap/TreemapLabelLayout.h"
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
#include <cmath>
#include <cstdint>

namespace harkel::ui {
namespace {

// PaintStyle::Resolve loads these by position, so entry i becomes Bands[i], and the size of Bands
// follows from this array. Adding or reordering keys changes which colours TreemapPalette::Resolve
// works from.
constexpr std::array<const char*, 8> PaletteKeys = {
    "ColorTreemapPalette00", "ColorTreemapPalette01", "ColorTreemapPalette02",
    "ColorTreemapPalette03", "ColorTreemapPalette04", "ColorTreemapPalette05",
    "ColorTreemapPalette06", "ColorTreemapPalette07",
};

const QColor FallbackGrey(0x80, 0x80, 0x80);
const QColor FallbackHoverBorder(0xD3, 0xD3, 0xD3);

// The theme's font size also sets the label line height, so one oversized resource is capped here
// before it reaches either.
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

// Size keeps the fractional value the line height is worked out from, while Font carries it
// rounded to whole pixels: 11.6 stays 11.6 in Size and becomes 12 pixels in Font.
struct LabelFont
{
    QFont Font;
    double Size = TreemapControl::DefaultLabelFontSize;
};

// Starts from the application font and lays the theme's families and size over it. Style, weight
// and stretch are then reset, so a bold or italic application font does not carry into the labels.
LabelFont ResolveLabelFont()
{
    const ApplicationResources& resources = ApplicationResources::Instance();
    LabelFont label;
    label.Font = QGuiApplication::font();
    if (const std::optional<FontFamily> family =
            resources.Get<FontFamily>(QStringLiteral("FontUI"));
        family && !family->Names.isEmpty())
        label.Font.setFamilies(family->Names);
    // A missing, zero or negative size leaves DefaultLabelFontSize in place.
    if (const std::optional<double> size = resources.Get<double>(QStringLiteral("FontSizeSmall"));
        size && *size > 0)
        label.Size = std::min(*size, MaxLabelFontSize);
    // QFont accepts only pixel sizes above zero, and a size such as 0.3 would round to 0, hence
    // the floor of 1.
    label.Font.setPixelSize(std::max(1, qRound(label.Size)));
    label.Font.setStyle(QFont::StyleNormal);
    label.Font.setWeight(QFont::Normal);
    label.Font.setStretch(QFont::Unstretched);
    return label;
}

// The outline a pen of this width draws round a rectangle, as four filled strips: stroking with
// a translucent pen costs many times more than filling.
void FillOutline(QPainter& painter, const QRectF& r, const QColor& color, double width)
{
    // For a 100 x 50 rectangle at (10, 10) and width 2, outer is 102 x 52 at (9, 9). The top and
    // bottom strips take the full 102, and the side strips start at y 11 and are 48 high. They do
    // not share the corners, where a translucent colour would otherwise be blended twice and show
    // darker.
    const QRectF outer = r.adjusted(-width / 2, -width / 2, width / 2, width / 2);
    const double side = std::max(outer.height() - 2 * width, 0.0);
    painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), width), color);
    painter.fillRect(QRectF(outer.left(), outer.bottom() - width, outer.width(), width), color);
    painter.fillRect(QRectF(outer.left(), outer.top() + width, width, side), color);
    painter.fillRect(QRectF(outer.right() - width, outer.top() + width, width, side), color);
}

// Strict on all four sides: a rectangle that merely touches an edge, such as one ending exactly at
// x 0, counts as off screen and costs nothing further.
bool OnScreen(const QRectF& s, double width, double height)
{
    return s.x() < width && s.x() + s.width() > 0 && s.y() < height && s.y() + s.height() > 0;
}

} // namespace

// The theme as a paint uses it.
struct TreemapControl::PaintStyle
{
    std::array<QColor, PaletteKeys.size()> Bands;
    QColor FreeSpace;
    LabelFont Label;
    qreal PixelRatio = 1;

    // Copies the values out of the application resources, so whoever holds the style no longer
    // depends on them. Paint makes one for each paint; MakePreparation makes one for a job to
    // carry along.
    static PaintStyle Resolve(qreal pixelRatio)
    {
        PaintStyle style;
        for (std::size_t i = 0; i < PaletteKeys.size(); ++i)
            style.Bands[i] = ResolveColor(PaletteKeys[i]);
        style.FreeSpace = ResolveColor("ColorTreemapFreeSpace");
        style.Label = ResolveLabelFont();
        style.PixelRatio = pixelRatio;
        return style;
    }

    // Fills and labels are compared separately, so a change that affects one kind leaves the other
    // kind of prepared work usable.
    bool SameFills(const PaintStyle& other) const
    {
        return Bands == other.Bands && FreeSpace == other.FreeSpace;
    }
    // The pixel ratio counts because the label images are made for it: at ratio 2 an image
    // prepared for ratio 1 must not be reused.
    bool SameLabels(const PaintStyle& other) const
    {
        return Label.Size == other.Label.Size && PixelRatio == other.PixelRatio &&
               Label.Font == other.Label.Font;
    }

    // A tile's fill before hover lightening.
    QColor TileColor(const TreemapTile& tile) const
    {
        if (tile.Kind == TileKind::FreeSpace)
            return FreeSpace;
        // Aggregations pass a fixed text instead of their name, so two of them at the same depth
        // get the same colour whatever they are called.
        return TreemapPalette::Resolve(
            tile.Depth,
            tile.Kind == TileKind::Aggregation ? u"<aggregate>" : QStringView(tile.Name), Bands);
    }
};

// What a layout job works out for the paints of its tiles, for the theme it started with: every
// tile's colour, and for the tiles on screen at the job's view their label lines, drawn, with
// where they go. Immutable once made.
struct TreemapControl::PreparedPaint
{
    struct Label
    {
        QRectF Screen; // the tile's screen rectangle the lines are placed for
        QRgb TextColor = 0;
        std::vector<std::pair<QPointF, QImage>> Lines; // top-left corner of each line's image
    };
    std::shared_ptr<const PaintStyle> Style;
    std::vector<QColor> Fills;         // one a tile
    // An entry of -1 means the tile was off screen for the job. A tile on screen with no room for
    // text still gets a Label, with empty Lines, which tells the paint that there is nothing to
    // draw and saves it from laying the label out again.
    std::vector<std::int32_t> LabelOf; // one a tile: its index in Labels, or -1
    std::vector<Label> Labels;
};

namespace {

// Runs on the pool; texts is the jobs' own cache, so lines that do not change from one layout
// to the next (names, mostly) are drawn once.
std::shared_ptr<const TreemapControl::PreparedPaint>
PreparePaint(const TreemapTileList& tiles, const TreemapControl::LayoutJob& job,
             std::shared_ptr<const TreemapControl::PaintStyle> style, TreemapLabelCache& texts)
{
    auto prepared = std::make_shared<TreemapControl::PreparedPaint>();
    // Sets the cache to this font and ratio before anything is measured or drawn through it below.
    texts.Use(style->Label.Font, style->PixelRatio);
    const QFontMetricsF metrics(style->Label.Font);
    const double lineHeight = TreemapLabelLayout::LineHeight(style->Label.Size);
    const double top = TreemapLabelLayout::LineTop(metrics, lineHeight);
    const TreemapLabelLayout::Measure measure(metrics, &texts);
    prepared->Fills.reserve(tiles.size());
    prepared->LabelOf.assign(tiles.size(), -1);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TreemapTile& tile = tiles[i];
        const QColor fill = style->TileColor(tile);
        prepared->Fills.push_back(fill);
        // As the control's viewport maps it, with the job's zoom and offsets.
        const QRectF& b = tile.Bounds;
        // With zoom 2 and offset -50, a tile at x 100 and 30 wide lands at 150 and is 60 wide.
        // This has to agree with m_viewport.WorldToScreen for the same view, because
        // DrawPreparedLabel refuses a label whose rectangle differs from the one being painted.
        const QRectF s(b.x() * job.Zoom + job.OffsetX, b.y() * job.Zoom + job.OffsetY,
                       b.width() * job.Zoom, b.height() * job.Zoom);
        if (!OnScreen(s, job.Width, job.Height))
            continue;
        // Chosen for the fill without hover lightening. If lightening a hovered tile changes its
        // text colour, the prepared label no longer matches and the paint draws its own.
        const QColor text = TreemapLabelLayout::TextColor(fill);
        TreemapControl::PreparedPaint::Label label{s, text.rgba(), {}};
        for (const TreemapLabelLayout::Line& line :
             TreemapLabelLayout::Layout(tile, s, measure, lineHeight))
            label.Lines.emplace_back(TreemapLabelLayout::ImagePosition(line, top),
                                     texts.Image(line.Text, text, metrics));
        // The size before the push is the index the new label will get, so this line must stay
        // ahead of push_back.
        prepared->LabelOf[i] = static_cast<std::int32_t>(prepared->Labels.size());
        prepared->Labels.push_back(std::move(label));
    }
    texts.EndRound();
    prepared->Style = std::move(style);
    return prepared;
}

} // namespace

// Resolves the theme now and returns a function that carries it to the pool. An empty function
// means the job prepares nothing, and the paint then works out colours and labels itself.
TreemapControl::PrepareFunction TreemapControl::MakePreparation()
{
    if (!m_prepareOnPool)
        return {};
    if (!m_poolLabelTexts)
        m_poolLabelTexts = std::make_shared<TreemapLabelCache>();
    auto style = std::make_shared<PaintStyle>(PaintStyle::Resolve(devicePixelRatioF()));
    const QFont font = style->Label.Font;
    // QFont copies share their data, and this font is about to be used on another thread while the
    // UI thread goes on using the original. If the copy still shares data after this, preparation
    // is given up rather than run with a shared font.
    style->Label.Font = TreemapLabelLayout::UnsharedCopy(font);
    if (style->Label.Font.isCopyOf(font))
        return {};
    // The lambda holds shared ownership of the style and the cache and does not capture the
    // control, so it can still run after the control is gone.
    return [style = std::shared_ptr<const PaintStyle>(std::move(style)),
            texts = m_poolLabelTexts](const TreemapTileList& tiles, const LayoutJob& job) {
        return PreparePaint(tiles, job, style, *texts);
    };
}

// Returns true when the tile's label is dealt with, even if that meant drawing no lines, and false
// when RenderTileLabel has to do it. The caller must first check that m_prepared exists and
// belongs to the current tiles, since index is used unchecked.
bool TreemapControl::DrawPreparedLabel(QPainter& painter, std::size_t index, const QRectF& screen,
                                       const QColor& fill, double opacity) const
{
    const std::int32_t at = m_prepared->LabelOf[index];
    if (at < 0)
        return false;
    const PreparedPaint::Label& label = m_prepared->Labels[static_cast<std::size_t>(at)];
    // The images sit at absolute positions, so they fit only this exact rectangle. A pan, a zoom
    // or a tile moving in a transition ends up here and falls back.
    if (label.Screen != screen || label.TextColor != TreemapLabelLayout::TextColor(fill).rgba())
        return false;
    if (opacity < 1)
        painter.setOpacity(opacity);
    for (const auto& [position, image] : label.Lines)
        painter.drawImage(position, image);
    // Restored at once, or the tiles painted after this one would be faded too.
    if (opacity < 1)
        painter.setOpacity(1);
    return true;
}

void TreemapControl::RenderTileLabel(QPainter& painter, const TreemapTile& tile, const QColor& fill,
                                     const QRectF& screen, const QFontMetricsF& metrics,
                                     double fontSize, double opacity)
{
    // Texts measured and lines drawn before cost little; measuring and drawing new ones (every
    // size moves during a scan) is kept within a budget per paint, and the labels past it come
    // with the next frame. Each paint draws at least one new label, so all come in the end.
    const bool overBudget = m_newLabels > 0 && m_labelBudget.hasExpired();
    // Compared with the count at the end to tell whether this label needed new work or came wholly
    // from the cache.
    const std::uint64_t workBefore = m_labelTexts->Work();
    const double lineHeight = TreemapLabelLayout::LineHeight(fontSize);
    const TreemapLabelLayout::Measure measure(metrics, m_labelTexts.get(), overBudget);
    const std::vector<TreemapLabelLayout::Line> lines =
        TreemapLabelLayout::Layout(tile, screen, measure, lineHeight);
    // No lines and no miss means the label does not fit, which is final. No lines with a miss only
    // means that a needed measurement was not available, so the label must go on to be deferred
    // below.
    if (lines.empty() && !measure.Missed())
        return;
    const double top = TreemapLabelLayout::LineTop(metrics, lineHeight);
    const QColor text = TreemapLabelLayout::TextColor(fill);
    // Past the budget a label is drawn whole or not at all: one unmeasured text or one line
    // without an image puts off the entire label.
    if (overBudget) {
        const bool missing =
            measure.Missed() ||
            std::any_of(lines.begin(), lines.end(), [&](const TreemapLabelLayout::Line& line) {
                return !m_labelTexts->HasImage(line.Text, text);
            });
        if (missing) {
            m_labelsDeferred = true;
            return;
        }
    }
    if (opacity < 1)
        painter.setOpacity(opacity);
    for (const TreemapLabelLayout::Line& line : lines)
        painter.drawImage(TreemapLabelLayout::ImagePosition(line, top),
                          m_labelTexts->Image(line.Text, text, metrics));
    if (opacity < 1)
        painter.setOpacity(1);
    // Labels served from the cache are not counted, so they cannot use up the one new label a
    // paint is always allowed. With a budget of 0, the first new label is still drawn and the
    // second is deferred.
    if (m_labelTexts->Work() != workBefore)
        ++m_newLabels;
}

// The reference points into the hash and may dangle after the next insertion, so use it at once
// and do not keep it.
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
        QMetaObject::invokeMethod(this, &TreemapControl::MaybeRelayoutForSize,
                                  Qt::QueuedConnection);
    // Placed after the size check on purpose: a control without tiles still asks for its layout,
    // and until then shows just the background.
    if (!m_tiles)
        return;

    // Takes the ratio of the device painted on, which need not be the widget's: on an image with
    // another ratio the prepared labels are refused and drawn anew.
    const PaintStyle style = PaintStyle::Resolve(painter.device()->devicePixelRatio());
    const LabelFont& label = style.Label;
    const QFontMetricsF metrics(label.Font);
    if (!m_labelTexts)
        m_labelTexts = std::make_shared<TreemapLabelCache>();
    m_labelTexts->Use(label.Font, style.PixelRatio);
    // What the layout job prepared holds while the theme it was made for does.
    const bool prepared = m_prepared && m_prepared->Fills.size() == m_tiles->size();
    const bool preparedFills = prepared && m_prepared->Style->SameFills(style);
    const bool preparedLabels = prepared && m_prepared->Style->SameLabels(style);
    m_labelBudget.setRemainingTime(m_labelBudgetTime);
    m_labelsDeferred = false;
    m_newLabels = 0;
    const QColor hoverColor =
        ResolveBrushColor("BrushTreemapHoverBorder").value_or(FallbackHoverBorder);
    const QPen borderPen(ResolveBrushColor("BrushTreemapBorder").value_or(QColor(Qt::black)), 1);
    const QPen hoverPen(hoverColor, 2);

    bool morphing = false;
    double eased = 1;
    // A transition towards a list that is no longer installed is ignored, and the tiles are drawn
    // at their targets.
    if (m_morph && m_morph->Targets() == m_tiles) {
        // The elapsed share of the duration: 50 ms into a 200 ms transition gives 0.25, which Ease
        // then shapes. From 1 on, the transition is ended and this paint already shows the final
        // layout.
        const double f = static_cast<double>(Now() - m_morphStartMs) /
                         static_cast<double>(m_morphDuration.count());
        if (f >= 1) {
            EndMorph();
        } else {
            morphing = true;
            eased = TreemapMorph::Ease(f);
        }
    }

    // The outlined item: a directory or a file.
    const core::DirectoryNode* highlighted =
        m_viewModel ? m_viewModel->HighlightedNode().get() : nullptr;
    const std::optional<TreemapFileRef> noFile;
    const std::optional<TreemapFileRef>& highlightedFile =
        m_viewModel ? m_viewModel->HighlightedFile() : noFile;
    // Remembered in the loop and drawn after it, since tiles painted later would cover parts of
    // the ring.
    std::optional<QRectF> highlightRect;

    painter.setRenderHint(QPainter::Antialiasing, false);
    // With no brush, drawRect strokes outlines only; a brush left set by the caller would fill
    // over the tiles and labels.
    painter.setBrush(Qt::NoBrush);
    const TreemapTileList& tiles = *m_tiles;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TreemapTile& tile = tiles[i];
        QRectF world = tile.Bounds;
        double opacity = 1;
        if (morphing) {
            // A tile that has a starting rectangle slides and resizes from it; one that has none
            // fades in at its final place.
            if (const QRectF* from = m_morph->FromRect(tile))
                world = TreemapMorph::Lerp(*from, tile.Bounds, eased);
            else
                opacity = eased;
        }
        const QRectF s = m_viewport.WorldToScreen(world);
        if (!OnScreen(s, w, h))
            continue;

        const QColor color = preparedFills ? m_prepared->Fills[i] : style.TileColor(tile);
        // Free space is never lightened or given the hover border, though it still has a tooltip.
        const bool hovered =
            static_cast<int>(i) == m_hoverIndex && tile.Kind != TileKind::FreeSpace;
        const QColor fill =
            hovered ? TreemapPalette::AdjustLightness(color, HoverLightening) : color;

        if (opacity < 1) {
            // A fading tile: its colours take the opacity (cheaper than a painter opacity).
            QColor faded = fill;
            faded.setAlphaF(static_cast<float>(opacity));
            // The alpha changes from frame to frame, so these fills bypass BrushFor, which keeps
            // an entry for each colour it is given.
            painter.fillRect(s, faded);
            const QPen& pen = hovered ? hoverPen : borderPen;
            QColor edge = pen.color();
            // Scales the border's own alpha instead of replacing it: a border at 0.5 in a tile at
            // 0.4 is drawn at 0.2.
            edge.setAlphaF(static_cast<float>(opacity * edge.alphaF()));
            FillOutline(painter, s, edge, pen.widthF());
        } else {
            painter.fillRect(s, BrushFor(fill));
            painter.setPen(hovered ? hoverPen : borderPen);
            painter.drawRect(s);
        }
        if (!preparedLabels || !DrawPreparedLabel(painter, i, s, fill, opacity))
            RenderTileLabel(painter, tile, fill, s, metrics, label.Size, opacity);

        // A directory is matched by node identity. A file is matched by its parent's identity
        // together with its raw name, not the Name used for display.
        if ((highlighted && tile.Kind == TileKind::Directory && tile.Node == highlighted) ||
            (highlightedFile && tile.Kind == TileKind::File &&
             tile.Parent == highlightedFile->Parent.get() && tile.RawName == highlightedFile->Name))
            highlightRect = s;
    }
    if (highlightRect) {
        // The selection's ring shows on any fill: the accent, with a line of its contrast inside.
        const QColor accent = ResolveBrushColor("BrushAccent").value_or(hoverColor);
        painter.setPen(QPen(accent, HighlightWidth));
        painter.drawRect(*highlightRect);
        // The accent pen is 3 wide and centred on the edge, so it reaches 1.5 pixels inwards.
        // Moving in by 2 puts the 1 pixel contrast line over 1.5 to 2.5, directly against it.
        const QRectF inner = highlightRect->adjusted(HighlightWidth - 1, HighlightWidth - 1,
                                                     1 - HighlightWidth, 1 - HighlightWidth);
        if (inner.width() > 1 && inner.height() > 1) {
            painter.setPen(QPen(TreemapLabelLayout::TextColor(accent), 1));
            painter.drawRect(inner);
        }
    }
    m_labelTexts->EndRound();
    // Queued so that the request is handled after this paint has returned. Labels drawn now come
    // from the cache next time, and the repeats stop once a paint defers none.
    if (m_labelsDeferred)
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

// ---- Tooltip ----

QString TreemapControl::BuildPathFromRoot(const TreemapTile& tile)
{
    if (tile.Kind != TileKind::Directory || !tile.Node)
        return tile.Name;
    QStringList names;
    // Walks up and stops at the node without a parent, so the scan root's own name is left out:
    // for b in a in the root, it prepends b, then a, giving "a/b". The root itself gives an empty
    // string.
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
        return DisplayFormat::Count(tile.AggregatedItemCount) +
               QStringLiteral(" smaller items · ") + DisplayFormat::Bytes(tile.SizeBytes);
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
    // Shared by directories and files: path or name on the first line, then the size and the item
    // count on the second.
    return BuildPathFromRoot(tile) + QLatin1Char('\n') + DisplayFormat::Bytes(tile.SizeBytes) +
           QStringLiteral(" · ") + ItemCountSuffix(tile);
}

void TreemapControl::UpdateTooltip()
{
    // The index is checked against the current list before use; with no valid tile, the stored
    // text is cleared and a visible tip is hidden.
    if (m_hoverIndex < 0 || !m_tiles || static_cast<std::size_t>(m_hoverIndex) >= m_tiles->size()) {
        setToolTip(QString());
        QToolTip::hideText();
        return;
    }
    const std::optional<std::int64_t> total =
        m_viewModel ? m_viewModel->DriveTotalBytes() : std::nullopt;
    // Stored on the widget because event() shows only toolTip(); this has to run again whenever
    // the hovered tile or its figures change.
    setToolTip(TooltipText((*m_tiles)[static_cast<std::size_t>(m_hoverIndex)], total));
    // A tooltip showing for the previous tile follows at once.
    if (QToolTip::isVisible())
        QToolTip::showText(QCursor::pos(), toolTip(), this,
                           HoveredTileScreenRect().toAlignedRect());
}

QRectF TreemapControl::HoveredTileScreenRect() const
{
    if (m_hoverIndex < 0 || !m_tiles || static_cast<std::size_t>(m_hoverIndex) >= m_tiles->size())
        return {};
    // Uses the target bounds, also during a transition, and clips them to the control, since a
    // zoomed tile can reach far beyond it.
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
        // Reported as handled in both cases, so QWidget's own tooltip handling, which does not
        // know the tile's rectangle, does not run.
        return true;
    }
    return QWidget::event(event);
}

} // namespace harkel::ui
