#pragma once

#include "UI/Treemap/TreemapMorph.h"
#include "UI/Treemap/TreemapTile.h"
#include "UI/Treemap/TreemapViewport.h"

#include <QBrush>
#include <QColor>
#include <QDeadlineTimer>
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFontMetricsF;
class QPainter;
class QTimer;

namespace harkel::core {
class DirectoryNode;
}

namespace harkel::ui {

class TreemapLabelCache;
class TreemapViewModel;

// The treemap pane: the current root of its TreemapViewModel laid out as nested tiles, drawn
// through a zoomable, pannable viewport, with hover, tooltips, drill-down on click and an
// animated transition after every zoom or pan. Zooming and panning move the existing tiles at
// once and ask for a fresh, animated layout only after a short pause (RefinementDelay).
//
// Threads: UI thread only; the layout function runs on the pool with values captured for it and
// reads the live tree. One job at a time, at most one more queued however often the scan, a
// resize or the view asks (the refinement flag of the last request wins). Results come back
// through a queued call guarded by a QPointer, so a control destroyed meanwhile simply drops
// them; a result computed for another size than the control now has is thrown away and redone,
// and a failed job is logged and the old tiles stay.
//
// Ownership: the view model is watched, not owned. The tile list keeps the tree it shows alive;
// the timers are children.
//
// Cost: only the tiles on screen are drawn, brushes are made once per colour, labels only for
// tiles of at least 60 x 20 pixels. Every theme resource is looked up at each paint (with a
// fallback for a missing or mistyped one), so a theme or density change shows at once. The
// layout job also works out, for the theme and view it started with, every tile's colour and
// the images of the labels on screen, so the paint after a layout only fills and blits; a paint
// for another theme, font or view (a transition, a pan, a hovered tile) measures and draws the
// lines itself, each once, blitted after that; new lines it cannot afford within LabelBudget
// come with the next paint, which it asks for.
class TreemapControl final : public QWidget
{
    Q_OBJECT

public:
    // Everything a layout job works from, captured on the UI thread when it starts.
    struct LayoutJob
    {
        std::shared_ptr<core::DirectoryNode> Root; // shares the tree's ownership
        std::int64_t FreeBytes = 0;
        double Width = 0;
        double Height = 0;
        double Zoom = 1;
        double OffsetX = 0;
        double OffsetY = 0;
        QRectF Visible; // world units
        bool Refine = false;
        double InnerPadding = 4;
    };
    // Runs on a pool thread; may throw.
    using LayoutFunction = std::function<TreemapTileList(const LayoutJob&)>;
    // Called with the tile under the pointer, or null over empty space. The tile lives as long
    // as Tiles() does; Tiles()->Share(tile->Node) gives an owning pointer to its node.
    using SecondaryClickHandler = std::function<void(const TreemapTile* tile)>;

    static constexpr std::chrono::milliseconds DefaultRefinementDelay{150};
    static constexpr std::chrono::milliseconds DefaultMorphDuration{200};
    static constexpr std::chrono::milliseconds MorphFrameInterval{15};
    static constexpr double WheelZoomStep = 1.4; // per wheel notch
    static constexpr double PanThreshold = 4;    // pixels a left drag must exceed to pan
    static constexpr double HoverLightening = 0.15;
    static constexpr double HighlightWidth = 3; // pixels of the outline of the selected item
    static constexpr double DefaultLabelFontSize = 11;
    static constexpr double DefaultInnerPadding = 4;
    static constexpr std::chrono::milliseconds LabelBudget{5}; // see SetLabelBudget
    static constexpr const char* LayoutFailureSource = "TreemapControl.KickOffLayout";

    explicit TreemapControl(QWidget* parent = nullptr);
    ~TreemapControl() override;

    // The view model followed (the pane's data context); null for none. Changing it lays out.
    TreemapViewModel* ViewModel() const { return m_viewModel; }
    void SetViewModel(TreemapViewModel* viewModel);

    // Back to zoom 1 when zoomed in (the toolbar's reset button, Escape).
    void ResetZoom();
    // Zooms about a point of the control, as Ctrl+wheel does.
    void ZoomAt(QPointF point, double factor);

    // For a window that is closing: no layout job and no paint preparation starts from now on
    // (they use fonts and images, which must not outlive the application), and the result of a
    // job still running is dropped.
    void StopLayouts();

    // Set by the main window: a secondary-button press over the control.
    SecondaryClickHandler TileSecondaryClicked;

    // The installed layout (null before the first), the view, the running transition.
    const std::shared_ptr<const TreemapTileList>& Tiles() const { return m_tiles; }
    const TreemapViewport& Viewport() const { return m_viewport; }
    const std::optional<TreemapMorph>& Morph() const { return m_morph; }
    int HoverIndex() const { return m_hoverIndex; }
    bool IsLayoutRunning() const { return m_isLayoutRunning; }
    bool IsLayoutPending() const { return m_isLayoutPending; }

    // The index of the deepest tile whose bounds contain the world point, edges included; -1
    // for none. Uses the tiles' target bounds, also during a transition.
    int HitTileIndex(QPointF world) const;
    const TreemapTile* HitTile(QPointF world) const;

    // Tuning, for tests and tools: the debounce before a refinement layout and the length of a
    // transition (0 or less: at once / none), the layout (Squarify::Layout by default) and the
    // monotonic millisecond clock the transition runs on.
    void SetRefinementDelay(std::chrono::milliseconds delay) { m_refinementDelay = delay; }
    void SetMorphDuration(std::chrono::milliseconds duration) { m_morphDuration = duration; }
    void SetLayoutFunction(LayoutFunction layout) { m_layout = std::move(layout); }
    void SetClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }
    // What one paint may spend measuring and drawing label lines it has not drawn before.
    void SetLabelBudget(std::chrono::milliseconds budget) { m_labelBudgetTime = budget; }
    // Whether layout jobs also prepare tile colours and label images (on by default).
    void SetPrepareOnPool(bool prepare) { m_prepareOnPool = prepare; }

    // The control's picture, drawn into any painter at the control's size (paintEvent calls it;
    // benchmarks paint an image).
    void Paint(QPainter& painter);

    // The tooltip of a tile; driveTotal is the scanned drive's size, when known.
    static QString TooltipText(const TreemapTile& tile, std::optional<std::int64_t> driveTotal);
    // A directory tile: its path below the scan root, "a/b"; any other tile: its name.
    static QString BuildPathFromRoot(const TreemapTile& tile);
    // "<n> items" for a directory (plural even for 1), "1 item" for anything else.
    static QString ItemCountSuffix(const TreemapTile& tile);

    struct PaintStyle;    // TreemapControlPaint.cpp
    struct PreparedPaint; // TreemapControlPaint.cpp

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    QSize sizeHint() const override;

private:
    using TileListPtr = std::shared_ptr<const TreemapTileList>;
    using PreparedPtr = std::shared_ptr<const PreparedPaint>;
    // Runs on the pool after a layout, with the theme captured when the job started.
    using PrepareFunction = std::function<PreparedPtr(const TreemapTileList&, const LayoutJob&)>;

    // TreemapControl.cpp: layout jobs, transitions, input.
    void InvalidateLayout(bool refine = false);
    void KickOffLayout();
    void OnLayoutComplete(TileListPtr tiles, PreparedPtr prepared, const LayoutJob& job);
    void OnLayoutFailed(std::exception_ptr error);
    void StartOrClearMorph(const TileListPtr& oldTiles, const TileListPtr& newTiles, bool refine);
    double CurrentMorphEase(std::int64_t now) const;
    void EndMorph();
    void OnMorphTick();
    void ScheduleViewportRefinement();
    void MaybeRelayoutForSize();
    void OnVmPropertyChanged(const QString& name);
    void HitTestAndDrill(QPointF point);
    void Press(QMouseEvent* event, bool doubleClick);
    void SetHoverIndex(int index);
    std::int64_t Now() const;

    // TreemapControlPaint.cpp: drawing, labels, tooltip.
    PrepareFunction MakePreparation();
    bool DrawPreparedLabel(QPainter& painter, std::size_t index, const QRectF& screen,
                           const QColor& fill, double opacity) const;
    const QBrush& BrushFor(const QColor& color);
    void RenderTileLabel(QPainter& painter, const TreemapTile& tile, const QColor& fill,
                         const QRectF& screen, const QFontMetricsF& metrics, double fontSize,
                         double opacity);
    void UpdateTooltip();
    QRectF HoveredTileScreenRect() const;

    QPointer<TreemapViewModel> m_viewModel;
    QMetaObject::Connection m_viewModelConnection;

    TileListPtr m_tiles;
    PreparedPtr m_prepared; // for m_tiles; null when the job prepared nothing
    TreemapViewport m_viewport;
    std::optional<TreemapMorph> m_morph;
    QTimer* m_morphTimer = nullptr;      // child; made on first use
    QTimer* m_refinementTimer = nullptr; // child; made on first use
    std::int64_t m_morphStartMs = 0;
    int m_hoverIndex = -1;

    bool m_layoutsStopped = false;
    bool m_isLayoutRunning = false;
    QSizeF m_runningSize; // of the running job
    bool m_isLayoutPending = false;
    bool m_refineRequested = false;
    double m_lastLayoutWidth = 0;
    double m_lastLayoutHeight = 0;

    bool m_isLeftPressed = false;
    bool m_isPanning = false;
    bool m_suppressNextRelease = false;
    QPointF m_pressPoint;
    QPointF m_lastPointerPoint;

    std::chrono::milliseconds m_refinementDelay = DefaultRefinementDelay;
    std::chrono::milliseconds m_morphDuration = DefaultMorphDuration;
    LayoutFunction m_layout;
    std::function<std::int64_t()> m_clock;

    QHash<QRgb, QBrush> m_brushCache;                // one brush per colour ever painted
    std::shared_ptr<TreemapLabelCache> m_labelTexts; // made at the first paint
    // The layout jobs' own: only the one running job touches it.
    std::shared_ptr<TreemapLabelCache> m_poolLabelTexts;
    bool m_prepareOnPool = true;
    std::chrono::milliseconds m_labelBudgetTime = LabelBudget;
    QDeadlineTimer m_labelBudget;  // for drawing new label lines in this paint
    int m_newLabels = 0;           // labels drawn with new work in this paint
    bool m_labelsDeferred = false; // some labels wait for the next paint
};

} // namespace harkel::ui
