// The treemap control's painting, labels and tooltip; layout jobs and input are in
// TreemapControl.cpp.
#include "Core/Model/DirectoryNode.h"
#include "UI/Controls/TreemapControl.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Treemap/Squarify.h"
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

constexpr std::array<const char*, 8> PaletteKeys = {
    "ColorTreemapPalette00", "ColorTreemapPalette01", "ColorTreemapPalette02",
    "ColorTreemapPalette03", "ColorTreemapPalette04", "ColorTreemapPalette05",
    "ColorTreemapPalette06", "ColorTreemapPalette07",
};

const QColor FallbackGrey(0x80, 0x80, 0x80);
const QColor FallbackHoverBorder(0xD3, 0xD3, 0xD3);
const QColor DarkText(0x10, 0x10, 0x10);
const QColor LightText(0xEE, 0xEE, 0xEE);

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
    if (const std::optional<FontFamily> family =
            resources.Get<FontFamily>(QStringLiteral("FontUI"));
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

} // namespace

// The label texts of one font: each text measured once, and each line drawn once into an image
// per text colour, so a paint only blits its labels (shaping and rasterising glyphs for every
// label at every paint costs more than all the tiles). New texts (sizes moving during a scan,
// names a zoom brings) are added as they come; the whole cache starts afresh when it is full.
class TreemapControl::LabelTextCache
{
public:
    struct Entry
    {
        double Width = 0;
        double ElidedWidth = -1; // the text cut to this width last time: ElidedText
        QString ElidedText;
        // The text in up to two colours (light and dark), with a margin of ImageMargin pixels
        // round it; a null image is a free slot.
        std::array<QRgb, 2> ImageColors{};
        std::array<QImage, 2> Images;

        int Slot(QRgb color) const
        {
            for (int i = 0; i < 2; ++i) {
                if (!Images[i].isNull() && ImageColors[i] == color)
                    return i;
            }
            return -1;
        }
    };
    static constexpr int ImageMargin = 1;

    // Starts afresh when the font or the pixel ratio differs from the one the texts were made for.
    // Draws with this very font object from now on (a layout job's own, on the pool).
    void Use(const QFont& font, qreal pixelRatio)
    {
        if (font != m_font || pixelRatio != m_pixelRatio) {
            m_pixelRatio = pixelRatio;
            Clear();
        }
        m_font = font;
    }

    Entry& Get(const QString& text, const QFontMetricsF& metrics)
    {
        auto found = m_entries.find(text);
        if (found == m_entries.end()) {
            if (m_entries.size() >= MaxEntries)
                Clear();
            ++m_work;
            Entry entry;
            entry.Width = metrics.horizontalAdvance(text);
            found = m_entries.insert(text, std::move(entry));
        }
        return *found;
    }

    // The text cut with an ellipsis to a width; the same width as last time costs nothing.
    QString Elided(const QString& text, double width, const QFontMetricsF& metrics)
    {
        Entry& entry = Get(text, metrics);
        if (entry.ElidedWidth != width) {
            ++m_work;
            entry.ElidedText = ElideRight(text, width, metrics);
            entry.ElidedWidth = width;
        }
        return entry.ElidedText;
    }

    // Grows with every text measured, cut or drawn afresh.
    std::uint64_t Work() const { return m_work; }

    bool Has(const QString& text) const { return m_entries.contains(text); }
    bool HasElided(const QString& text, double width) const
    {
        const auto found = m_entries.constFind(text);
        return found != m_entries.cend() && found->ElidedWidth == width;
    }
    bool HasImage(const QString& text, const QColor& color) const
    {
        const auto found = m_entries.constFind(text);
        return found != m_entries.cend() && found->Slot(color.rgba()) >= 0;
    }

    // The line drawn in a colour, its text's top-left corner at ImageMargin, ImageMargin.
    const QImage& Image(const QString& text, const QColor& color, const QFontMetricsF& metrics)
    {
        Entry& entry = Get(text, metrics);
        int slot = entry.Slot(color.rgba());
        if (slot < 0) {
            slot = entry.Images[0].isNull() ? 0 : 1;
            if (entry.Images[slot].isNull() && ++m_images > MaxImages) {
                Clear();
                return Image(text, color, metrics);
            }
            ++m_work;
            const QSizeF size(std::ceil(entry.Width) + 2 * ImageMargin,
                              std::ceil(metrics.ascent() + metrics.descent()) + 2 * ImageMargin);
            QImage image((size * m_pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(m_pixelRatio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setFont(m_font);
            painter.setPen(color);
            painter.drawText(QPointF(ImageMargin, ImageMargin + metrics.ascent()), text);
            painter.end();
            entry.Images[slot] = std::move(image);
            entry.ImageColors[slot] = color.rgba();
        }
        return entry.Images[slot];
    }

private:
    static constexpr qsizetype MaxEntries = 20000;

    // Cutting a long name shapes all of it; only as many characters as could fit at the
    // narrowest are needed (a prefix that fits whole says the guess was short).
    static QString ElideRight(const QString& text, double width, const QFontMetricsF& metrics)
    {
        const double narrowest = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('.')) / 2);
        const auto enough = static_cast<qsizetype>(width / narrowest) + 4;
        if (enough < text.size()) {
            const QString prefix = text.left(enough);
            QString cut = metrics.elidedText(prefix, Qt::ElideRight, width);
            if (cut != prefix)
                return cut;
        }
        return metrics.elidedText(text, Qt::ElideRight, width);
    }
    static constexpr int MaxImages = 3000; // a few MiB of small images

    void Clear()
    {
        m_entries.clear();
        m_images = 0;
    }

    QFont m_font;
    qreal m_pixelRatio = 1;
    QHash<QString, Entry> m_entries;
    int m_images = 0;
    std::uint64_t m_work = 0;
};

namespace {

// Measures label texts: through the cache when painting, directly for a one-off layout. Past
// the paint's budget, only texts already measured are: any other marks the label missed.
class TextMeasure
{
public:
    TextMeasure(const QFontMetricsF& metrics, TreemapControl::LabelTextCache* cache,
                bool cachedOnly = false)
        : m_metrics(metrics), m_cache(cache), m_cachedOnly(cachedOnly)
    {}

    double Width(const QString& text) const
    {
        if (!m_cache)
            return m_metrics.horizontalAdvance(text);
        if (m_cachedOnly && !m_cache->Has(text)) {
            m_missed = true;
            return 0;
        }
        return m_cache->Get(text, m_metrics).Width;
    }
    QString Elided(const QString& text, double width) const
    {
        if (!m_cache)
            return m_metrics.elidedText(text, Qt::ElideRight, width);
        if (m_cachedOnly && !m_cache->HasElided(text, width)) {
            m_missed = true;
            return text;
        }
        return m_cache->Elided(text, width, m_metrics);
    }
    bool Missed() const { return m_missed; }

private:
    const QFontMetricsF& m_metrics;
    TreemapControl::LabelTextCache* m_cache;
    bool m_cachedOnly;
    mutable bool m_missed = false;
};

// A name on one line: line breaks a file name may hold are shown as spaces.
QString OneLine(const QString& text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

// Labels are single lines, cut at a character with an ellipsis. A line is always one line
// height high, so a box lower than that cannot take it (a name may take up to 1.6 lines, which
// still holds only one).
Formatted MakeFormatted(const QString& text, const TextMeasure& measure, double lineHeight,
                        double maxWidth)
{
    Formatted line;
    const double width = std::max(maxWidth, 0.0);
    line.Text = OneLine(text);
    line.Width = measure.Width(line.Text);
    if (line.Width > width) {
        line.Text = measure.Elided(line.Text, width);
        line.Width = measure.Width(line.Text);
    }
    line.Height = lineHeight;
    return line;
}

// The outline a pen of this width draws round a rectangle, as four filled strips: stroking with
// a translucent pen costs many times more than filling.
void FillOutline(QPainter& painter, const QRectF& r, const QColor& color, double width)
{
    const QRectF outer = r.adjusted(-width / 2, -width / 2, width / 2, width / 2);
    const double side = std::max(outer.height() - 2 * width, 0.0);
    painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), width), color);
    painter.fillRect(QRectF(outer.left(), outer.bottom() - width, outer.width(), width), color);
    painter.fillRect(QRectF(outer.left(), outer.top() + width, width, side), color);
    painter.fillRect(QRectF(outer.right() - width, outer.top() + width, width, side), color);
}

using Lines = std::vector<TreemapControl::LabelLine>;

void AddLine(Lines& lines, const Formatted& line, double x, double y)
{
    lines.push_back({line.Text, QRectF(x, y, line.Width, line.Height)});
}

Lines LayoutHeaderLabel(const TreemapTile& tile, const QRectF& s, const TextMeasure& measure,
                        double lineHeight)
{
    const double x = s.x(), y = s.y(), w = s.width(), h = s.height();
    Lines lines;
    if (tile.Kind == TileKind::Aggregation) {
        const Formatted count =
            MakeFormatted(QStringLiteral("+") + QString::number(tile.AggregatedItemCount), measure,
                          lineHeight, w - 2 * LabelInset);
        if (count.Height <= h - LabelInset)
            AddLine(lines, count, x + (w - count.Width) / 2, y + LabelInset);
        return lines;
    }
    const double band = std::min(h, Squarify::HeaderHeight) - LabelInset;
    const Formatted name = MakeFormatted(tile.Name, measure, lineHeight, w - 2 * LabelInset);
    if (name.Height > band)
        return lines;
    AddLine(lines, name, x + (w - name.Width) / 2, y + LabelInset);
    const Formatted size = MakeFormatted(DisplayFormat::Bytes(tile.SizeBytes), measure, lineHeight,
                                         w - 2 * LabelInset);
    if (name.Height + size.Height <= band)
        AddLine(lines, size, x + (w - size.Width) / 2, y + LabelInset + name.Height);
    return lines;
}

Lines LayoutFileLabel(const TreemapTile& tile, const QRectF& s, const TextMeasure& measure,
                      double lineHeight)
{
    const double x = s.x(), y = s.y(), w = s.width(), h = s.height();
    const double widthLimit = std::max(w - 2 * LabelInset, 0.0);
    const double available = std::max(h - LabelInset, 0.0);
    const auto lineCount = static_cast<long long>(available / lineHeight);
    if (lineCount <= 0)
        return {};

    std::vector<Formatted> block;
    const Formatted name = MakeFormatted(tile.Name, measure, lineHeight, widthLimit);
    if (name.Height > available)
        return {};
    double total = name.Height;
    block.push_back(name);
    const auto addIfFits = [&](const QString& text) {
        const Formatted line = MakeFormatted(text, measure, lineHeight, widthLimit);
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

Lines LayoutLabel(const TreemapTile& tile, const QRectF& screen, const TextMeasure& measure,
                  double lineHeight)
{
    if (screen.width() < TreemapControl::MinLabelWidth ||
        screen.height() < TreemapControl::MinLabelHeight)
        return {};
    if (tile.Kind == TileKind::File || tile.Kind == TileKind::FreeSpace)
        return LayoutFileLabel(tile, screen, measure, lineHeight);
    return LayoutHeaderLabel(tile, screen, measure, lineHeight);
}

bool OnScreen(const QRectF& s, double width, double height)
{
    return s.x() < width && s.x() + s.width() > 0 && s.y() < height && s.y() + s.height() > 0;
}

// Where a line's image goes: its text centred vertically in the line box (top is that offset),
// on whole pixels, so the image is blitted, not resampled.
QPointF ImagePosition(const TreemapControl::LabelLine& line, double top)
{
    return {std::round(line.Rect.x()) - TreemapControl::LabelTextCache::ImageMargin,
            std::round(line.Rect.y() + top) - TreemapControl::LabelTextCache::ImageMargin};
}

double LineTop(const QFontMetricsF& metrics, double lineHeight)
{
    return (lineHeight - metrics.ascent() - metrics.descent()) / 2;
}

// A copy that shares no data with the font: a font resolves its glyph engine lazily into its
// shared data, for the thread that uses it, so a copy for another thread must have its own.
QFont UnsharedCopy(const QFont& font)
{
    QFont copy = QFont(font.families()).resolve(font);
    copy.setPixelSize(font.pixelSize());
    copy.setStyle(font.style());
    copy.setWeight(font.weight());
    copy.setStretch(font.stretch());
    return copy;
}

} // namespace

// The theme as a paint uses it.
struct TreemapControl::PaintStyle
{
    std::array<QColor, PaletteKeys.size()> Bands;
    QColor FreeSpace;
    LabelFont Label;
    qreal PixelRatio = 1;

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

    bool SameFills(const PaintStyle& other) const
    {
        return Bands == other.Bands && FreeSpace == other.FreeSpace;
    }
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
    std::vector<std::int32_t> LabelOf; // one a tile: its index in Labels, or -1
    std::vector<Label> Labels;
};

namespace {

// Runs on the pool; texts is the jobs' own cache, so lines that do not change from one layout
// to the next (names, mostly) are drawn once.
std::shared_ptr<const TreemapControl::PreparedPaint>
PreparePaint(const TreemapTileList& tiles, const TreemapControl::LayoutJob& job,
             std::shared_ptr<const TreemapControl::PaintStyle> style,
             TreemapControl::LabelTextCache& texts)
{
    auto prepared = std::make_shared<TreemapControl::PreparedPaint>();
    texts.Use(style->Label.Font, style->PixelRatio);
    const QFontMetricsF metrics(style->Label.Font);
    const double lineHeight = LineHeight(style->Label.Size);
    const double top = LineTop(metrics, lineHeight);
    const TextMeasure measure(metrics, &texts);
    prepared->Fills.reserve(tiles.size());
    prepared->LabelOf.assign(tiles.size(), -1);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TreemapTile& tile = tiles[i];
        const QColor fill = style->TileColor(tile);
        prepared->Fills.push_back(fill);
        // As the control's viewport maps it, with the job's zoom and offsets.
        const QRectF& b = tile.Bounds;
        const QRectF s(b.x() * job.Zoom + job.OffsetX, b.y() * job.Zoom + job.OffsetY,
                       b.width() * job.Zoom, b.height() * job.Zoom);
        if (!OnScreen(s, job.Width, job.Height))
            continue;
        const QColor text = TreemapControl::LabelTextColor(fill);
        TreemapControl::PreparedPaint::Label label{s, text.rgba(), {}};
        for (const TreemapControl::LabelLine& line : LayoutLabel(tile, s, measure, lineHeight))
            label.Lines.emplace_back(ImagePosition(line, top),
                                     texts.Image(line.Text, text, metrics));
        prepared->LabelOf[i] = static_cast<std::int32_t>(prepared->Labels.size());
        prepared->Labels.push_back(std::move(label));
    }
    prepared->Style = std::move(style);
    return prepared;
}

} // namespace

TreemapControl::PrepareFunction TreemapControl::MakePreparation()
{
    if (!m_prepareOnPool)
        return {};
    if (!m_poolLabelTexts)
        m_poolLabelTexts = std::make_shared<LabelTextCache>();
    auto style = std::make_shared<PaintStyle>(PaintStyle::Resolve(devicePixelRatioF()));
    const QFont font = style->Label.Font;
    style->Label.Font = UnsharedCopy(font);
    if (style->Label.Font.isCopyOf(font))
        return {};
    return [style = std::shared_ptr<const PaintStyle>(std::move(style)),
            texts = m_poolLabelTexts](const TreemapTileList& tiles, const LayoutJob& job) {
        return PreparePaint(tiles, job, style, *texts);
    };
}

bool TreemapControl::DrawPreparedLabel(QPainter& painter, std::size_t index, const QRectF& screen,
                                       const QColor& fill, double opacity) const
{
    const std::int32_t at = m_prepared->LabelOf[index];
    if (at < 0)
        return false;
    const PreparedPaint::Label& label = m_prepared->Labels[static_cast<std::size_t>(at)];
    if (label.Screen != screen || label.TextColor != LabelTextColor(fill).rgba())
        return false;
    if (opacity < 1)
        painter.setOpacity(opacity);
    for (const auto& [position, image] : label.Lines)
        painter.drawImage(position, image);
    if (opacity < 1)
        painter.setOpacity(1);
    return true;
}

std::vector<TreemapControl::LabelLine> TreemapControl::LayoutTileLabel(const TreemapTile& tile,
                                                                       const QRectF& screen,
                                                                       const QFont& font,
                                                                       double fontSize)
{
    const QFontMetricsF metrics(font);
    return LayoutLabel(tile, screen, TextMeasure(metrics, nullptr), LineHeight(fontSize));
}

QColor TreemapControl::LabelTextColor(const QColor& fill)
{
    // HSL lightness from the 8-bit channels: QColor's own rounds 0.5 up to just above it.
    const QRgb rgb = fill.rgb();
    const int high = std::max({qRed(rgb), qGreen(rgb), qBlue(rgb)});
    const int low = std::min({qRed(rgb), qGreen(rgb), qBlue(rgb)});
    return high + low > 255 ? DarkText : LightText;
}

void TreemapControl::RenderTileLabel(QPainter& painter, const TreemapTile& tile, const QColor& fill,
                                     const QRectF& screen, const QFontMetricsF& metrics,
                                     double fontSize, double opacity)
{
    // Texts measured and lines drawn before cost little; measuring and drawing new ones (every
    // size moves during a scan) is kept within a budget per paint, and the labels past it come
    // with the next frame. Each paint draws at least one new label, so all come in the end.
    const bool overBudget = m_newLabels > 0 && m_labelBudget.hasExpired();
    const std::uint64_t workBefore = m_labelTexts->Work();
    const double lineHeight = LineHeight(fontSize);
    const TextMeasure measure(metrics, m_labelTexts.get(), overBudget);
    const Lines lines = LayoutLabel(tile, screen, measure, lineHeight);
    if (lines.empty() && !measure.Missed())
        return;
    const double top = LineTop(metrics, lineHeight);
    const QColor text = LabelTextColor(fill);
    if (overBudget) {
        const bool missing =
            measure.Missed() || std::any_of(lines.begin(), lines.end(), [&](const LabelLine& line) {
                return !m_labelTexts->HasImage(line.Text, text);
            });
        if (missing) {
            m_labelsDeferred = true;
            return;
        }
    }
    if (opacity < 1)
        painter.setOpacity(opacity);
    for (const LabelLine& line : lines)
        painter.drawImage(ImagePosition(line, top), m_labelTexts->Image(line.Text, text, metrics));
    if (opacity < 1)
        painter.setOpacity(1);
    if (m_labelTexts->Work() != workBefore)
        ++m_newLabels;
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
        QMetaObject::invokeMethod(this, &TreemapControl::MaybeRelayoutForSize,
                                  Qt::QueuedConnection);
    if (!m_tiles)
        return;

    const PaintStyle style = PaintStyle::Resolve(painter.device()->devicePixelRatio());
    const LabelFont& label = style.Label;
    const QFontMetricsF metrics(label.Font);
    if (!m_labelTexts)
        m_labelTexts = std::make_shared<LabelTextCache>();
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

    // The outlined item: a directory or a file.
    const core::DirectoryNode* highlighted =
        m_viewModel ? m_viewModel->HighlightedNode().get() : nullptr;
    const std::optional<TreemapFileRef> noFile;
    const std::optional<TreemapFileRef>& highlightedFile =
        m_viewModel ? m_viewModel->HighlightedFile() : noFile;
    std::optional<QRectF> highlightRect;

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
        if (!OnScreen(s, w, h))
            continue;

        const QColor color = preparedFills ? m_prepared->Fills[i] : style.TileColor(tile);
        const bool hovered =
            static_cast<int>(i) == m_hoverIndex && tile.Kind != TileKind::FreeSpace;
        const QColor fill =
            hovered ? TreemapPalette::AdjustLightness(color, HoverLightening) : color;

        if (opacity < 1) {
            // A fading tile: its colours take the opacity (cheaper than a painter opacity).
            QColor faded = fill;
            faded.setAlphaF(static_cast<float>(opacity));
            painter.fillRect(s, faded);
            const QPen& pen = hovered ? hoverPen : borderPen;
            QColor edge = pen.color();
            edge.setAlphaF(static_cast<float>(opacity * edge.alphaF()));
            FillOutline(painter, s, edge, pen.widthF());
        } else {
            painter.fillRect(s, BrushFor(fill));
            painter.setPen(hovered ? hoverPen : borderPen);
            painter.drawRect(s);
        }
        if (!preparedLabels || !DrawPreparedLabel(painter, i, s, fill, opacity))
            RenderTileLabel(painter, tile, fill, s, metrics, label.Size, opacity);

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
        const QRectF inner = highlightRect->adjusted(HighlightWidth - 1, HighlightWidth - 1,
                                                     1 - HighlightWidth, 1 - HighlightWidth);
        if (inner.width() > 1 && inner.height() > 1) {
            painter.setPen(QPen(LabelTextColor(accent), 1));
            painter.drawRect(inner);
        }
    }
    if (m_labelsDeferred)
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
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
        QToolTip::showText(QCursor::pos(), toolTip(), this,
                           HoveredTileScreenRect().toAlignedRect());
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
