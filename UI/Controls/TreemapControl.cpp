// The treemap control's layout jobs, transitions and input; painting is in
// TreemapControlPaint.cpp.
#include "UI/Controls/TreemapControl.h"

#include "Core/Model/DirectoryNode.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Treemap/Squarify.h"
#include "UI/Util/CrashLogger.h"
#include "UI/Util/PoolJob.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

namespace harkel::ui {
namespace {

TreemapTileList DefaultLayout(const TreemapControl::LayoutJob& job)
{
    return Squarify::Layout(job.Root, job.FreeBytes, QRectF(0, 0, job.Width, job.Height),
                            job.Visible, job.Zoom, job.InnerPadding);
}

// Freed on the pool, so a big layout's thousands of names and label images are not released on
// the UI thread; a tile list may also be the last owner of a replaced scan's tree, millions of
// nodes.
template <typename T> void ReleaseOffThread(std::shared_ptr<const T> doomed)
{
    if (doomed && doomed.use_count() == 1)
        PoolJob::Start([doomed = std::move(doomed)]() mutable { doomed.reset(); });
}

} // namespace

TreemapControl::TreemapControl(QWidget* parent) : QWidget(parent), m_layout(DefaultLayout)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A theme change: repaint with the new resources now, and lay out again (the inner padding
    // may have changed).
    connect(&ApplicationResources::Instance(), &ApplicationResources::Changed, this, [this] {
        update();
        InvalidateLayout();
    });
}

TreemapControl::~TreemapControl() = default;

void TreemapControl::SetViewModel(TreemapViewModel* viewModel)
{
    if (viewModel == m_viewModel)
        return;
    disconnect(m_viewModelConnection);
    m_viewModel = viewModel;
    if (viewModel) {
        m_viewModelConnection = connect(viewModel, &TreemapViewModel::PropertyChanged, this,
                                        &TreemapControl::OnVmPropertyChanged);
    }
    InvalidateLayout();
}

void TreemapControl::OnVmPropertyChanged(const QString& name)
{
    if (name == TreemapViewModel::CurrentRootProperty) {
        m_viewport.Reset();
        InvalidateLayout();
    } else if (name == TreemapViewModel::ScanGenerationProperty ||
               name == TreemapViewModel::FreeSpaceBytesProperty) {
        InvalidateLayout();
    } else if (name == TreemapViewModel::HighlightedNodeProperty ||
               name == TreemapViewModel::HighlightedFileProperty) {
        update();
    }
}

std::int64_t TreemapControl::Now() const
{
    if (m_clock)
        return m_clock();
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// ---- Layout jobs ----

void TreemapControl::InvalidateLayout(bool refine)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, refine] { InvalidateLayout(refine); }, Qt::QueuedConnection);
        return;
    }
    m_refineRequested = refine;
    if (m_isLayoutRunning) {
        m_isLayoutPending = true;
        return;
    }
    KickOffLayout();
}

void TreemapControl::StopLayouts()
{
    m_layoutsStopped = true;
    m_isLayoutPending = false;
    if (m_refinementTimer)
        m_refinementTimer->stop();
    EndMorph();
}

void TreemapControl::KickOffLayout()
{
    if (m_layoutsStopped)
        return;
    const DirectoryNodeViewModel::Ptr root = m_viewModel ? m_viewModel->CurrentRoot() : nullptr;
    if (!root) {
        // Redraw only when tiles go: an empty control's every paint asks for a layout.
        EndMorph();
        ReleaseOffThread(std::exchange(m_prepared, nullptr));
        if (m_tiles) {
            ReleaseOffThread(std::exchange(m_tiles, nullptr));
            update();
        }
        return;
    }
    if (width() < 1 || height() < 1)
        return;

    m_isLayoutRunning = true;
    m_runningSize = QSizeF(width(), height());
    LayoutJob job;
    job.Root = root->Node();
    job.FreeBytes = root->Node()->Parent() ? 0 : m_viewModel->FreeSpaceBytes().value_or(0);
    job.Width = width();
    job.Height = height();
    job.Zoom = m_viewport.Zoom();
    job.OffsetX = m_viewport.OffsetX();
    job.OffsetY = m_viewport.OffsetY();
    job.Visible = m_viewport.VisibleWorldRect(job.Width, job.Height);
    job.Refine = std::exchange(m_refineRequested, false);
    job.InnerPadding = ApplicationResources::Instance()
                           .Get<double>(QStringLiteral("TreemapInnerPadding"))
                           .value_or(DefaultInnerPadding);

    // The result comes back through the application object, which outlives every pool job; the
    // guard drops it when this control is gone by then.
    PoolJob::Start([guard = QPointer<TreemapControl>(this), layout = m_layout,
                    prepare = MakePreparation(), job = std::move(job)] {
        try {
            auto tiles = std::make_shared<const TreemapTileList>(layout(job));
            PreparedPtr prepared;
            if (prepare) {
                // Only a head start: without it the paint does the work itself.
                try {
                    prepared = prepare(*tiles, job);
                } catch (...) {
                }
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, tiles = std::move(tiles), prepared = std::move(prepared), job]() mutable {
                    if (guard)
                        guard->OnLayoutComplete(std::move(tiles), std::move(prepared), job);
                },
                Qt::QueuedConnection);
        } catch (...) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, error = std::current_exception()] {
                    if (guard)
                        guard->OnLayoutFailed(error);
                },
                Qt::QueuedConnection);
        }
    });
}

void TreemapControl::OnLayoutComplete(TileListPtr tiles, PreparedPtr prepared, const LayoutJob& job)
{
    m_isLayoutRunning = false;
    if (m_layoutsStopped)
        return; // freed here, not on the pool: the window has closed
    if (width() != job.Width || height() != job.Height) {
        m_isLayoutPending = true;
        ReleaseOffThread(std::move(prepared));
        ReleaseOffThread(std::move(tiles));
    } else {
        ReleaseOffThread(std::exchange(m_prepared, std::move(prepared)));
        TileListPtr oldTiles = std::exchange(m_tiles, std::move(tiles));
        m_lastLayoutWidth = job.Width;
        m_lastLayoutHeight = job.Height;
        m_viewport.SetViewSize(job.Width, job.Height);
        m_viewport.ClampOffset();
        StartOrClearMorph(oldTiles, m_tiles, job.Refine);
        ReleaseOffThread(std::move(oldTiles));
        update();
        if (m_viewport.Zoom() != job.Zoom || m_viewport.OffsetX() != job.OffsetX ||
            m_viewport.OffsetY() != job.OffsetY) {
            // The view moved while the job ran: lay it out again, animated.
            m_isLayoutPending = true;
            m_refineRequested = true;
        }
    }
    if (m_isLayoutPending) {
        m_isLayoutPending = false;
        KickOffLayout();
    }
}

void TreemapControl::OnLayoutFailed(std::exception_ptr error)
{
    m_isLayoutRunning = false;
    CrashLogger::LogFatal(QLatin1String(LayoutFailureSource), error);
    if (m_isLayoutPending) {
        m_isLayoutPending = false;
        KickOffLayout();
    }
}

void TreemapControl::MaybeRelayoutForSize()
{
    // A running job for this very size will bring it; asking again would only lay out twice.
    const QSizeF size(width(), height());
    if ((size.width() != m_lastLayoutWidth || size.height() != m_lastLayoutHeight) &&
        !(m_isLayoutRunning && m_runningSize == size))
        InvalidateLayout();
}

void TreemapControl::ScheduleViewportRefinement()
{
    if (m_refinementDelay <= std::chrono::milliseconds::zero()) {
        InvalidateLayout(true);
        return;
    }
    if (!m_refinementTimer) {
        m_refinementTimer = new QTimer(this);
        connect(m_refinementTimer, &QTimer::timeout, this, [this] {
            m_refinementTimer->stop();
            InvalidateLayout(true);
        });
    }
    m_refinementTimer->setInterval(m_refinementDelay);
    m_refinementTimer->stop();
    m_refinementTimer->start();
}

// ---- Transitions ----

void TreemapControl::StartOrClearMorph(const TileListPtr& oldTiles, const TileListPtr& newTiles,
                                       bool refine)
{
    if (!refine || !oldTiles || oldTiles->empty() ||
        m_morphDuration <= std::chrono::milliseconds::zero()) {
        EndMorph();
        return;
    }
    const std::int64_t now = Now();
    if (m_morph)
        m_morph = m_morph->RetargetTo(newTiles, CurrentMorphEase(now));
    else
        m_morph.emplace(TreemapMorph::BuildRectMap(*oldTiles), newTiles);
    m_morphStartMs = now;
    if (!m_morphTimer) {
        m_morphTimer = new QTimer(this);
        m_morphTimer->setInterval(MorphFrameInterval);
        connect(m_morphTimer, &QTimer::timeout, this, &TreemapControl::OnMorphTick);
    }
    m_morphTimer->start();
}

double TreemapControl::CurrentMorphEase(std::int64_t now) const
{
    return TreemapMorph::Ease(static_cast<double>(now - m_morphStartMs) /
                              static_cast<double>(m_morphDuration.count()));
}

void TreemapControl::EndMorph()
{
    m_morph.reset();
    if (m_morphTimer)
        m_morphTimer->stop();
}

void TreemapControl::OnMorphTick()
{
    // The paint ends a transition whose time is up; a hidden control is never painted, so the
    // tick ends it too rather than ticking on.
    if (!m_morph || Now() - m_morphStartMs >= m_morphDuration.count())
        EndMorph();
    update();
}

// ---- Hit testing ----

int TreemapControl::HitTileIndex(QPointF world) const
{
    if (!m_tiles)
        return -1;
    for (std::size_t i = m_tiles->size(); i-- > 0;) {
        const QRectF& b = (*m_tiles)[i].Bounds;
        if (b.x() <= world.x() && world.x() <= b.x() + b.width() && b.y() <= world.y() &&
            world.y() <= b.y() + b.height())
            return static_cast<int>(i);
    }
    return -1;
}

const TreemapTile* TreemapControl::HitTile(QPointF world) const
{
    const int index = HitTileIndex(world);
    return index < 0 ? nullptr : &(*m_tiles)[static_cast<std::size_t>(index)];
}

void TreemapControl::HitTestAndDrill(QPointF point)
{
    if (!m_viewModel)
        return;
    const TreemapTile* tile = HitTile(m_viewport.ScreenToWorld(point));
    if (!tile || tile->Kind != TileKind::Directory || !tile->Node)
        return;
    // Keep the list (and with it the tree) alive through the drill, which replaces the tiles.
    const TileListPtr tiles = m_tiles;
    m_viewModel->DrillToCommand()->Execute(tiles->Share(tile->Node));
}

// ---- Input ----

void TreemapControl::ResetZoom()
{
    if (m_viewport.Zoom() <= 1)
        return;
    m_viewport.Reset();
    update();
    ScheduleViewportRefinement();
}

void TreemapControl::ZoomAt(QPointF point, double factor)
{
    m_viewport.ZoomAt(point, factor);
    update();
    ScheduleViewportRefinement();
}

void TreemapControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    MaybeRelayoutForSize();
}

void TreemapControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_viewport.Zoom() > 1) {
        ResetZoom();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TreemapControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    SetHoverIndex(-1);
}

void TreemapControl::SetHoverIndex(int index)
{
    if (index == m_hoverIndex)
        return;
    m_hoverIndex = index;
    UpdateTooltip();
    update();
}

void TreemapControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (!m_isPanning) {
        const QPointF moved = point - m_pressPoint;
        if (m_isLeftPressed && m_viewport.Zoom() > 1 &&
            QPointF::dotProduct(moved, moved) > PanThreshold * PanThreshold) {
            m_isPanning = true;
        } else {
            SetHoverIndex(HitTileIndex(m_viewport.ScreenToWorld(point)));
            return;
        }
    }
    const QPointF step = point - m_lastPointerPoint;
    m_viewport.Pan(step.x(), step.y());
    m_lastPointerPoint = point;
    update();
    ScheduleViewportRefinement();
}

void TreemapControl::mousePressEvent(QMouseEvent* event)
{
    Press(event, false);
}

void TreemapControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    Press(event, true);
}

// Qt sends the second press of a double click as a double-click event; both come here. The
// press is accepted in every case, so this control keeps the pointer until the release.
void TreemapControl::Press(QMouseEvent* event, bool doubleClick)
{
    const QPointF point = event->position();
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons.testFlag(Qt::RightButton)) {
        if (TileSecondaryClicked)
            TileSecondaryClicked(HitTile(m_viewport.ScreenToWorld(point)));
    } else if (buttons.testFlag(Qt::MiddleButton)) {
        m_isPanning = true;
        m_lastPointerPoint = point;
    } else if (buttons.testFlag(Qt::LeftButton)) {
        setFocus(Qt::MouseFocusReason);
        m_isLeftPressed = true;
        m_pressPoint = m_lastPointerPoint = point;
        // A double click drills once: its first click has, and what lies under the pointer now
        // may be a tile of the new root. On empty space it resets the view.
        if (doubleClick) {
            m_suppressNextRelease = true;
            if (HitTileIndex(m_viewport.ScreenToWorld(point)) < 0) {
                m_viewport.Reset();
                update();
                ScheduleViewportRefinement();
            }
        }
    }
    event->accept();
}

void TreemapControl::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPanning = m_isPanning;
    const bool suppressed = m_suppressNextRelease;
    m_isLeftPressed = false;
    m_isPanning = false;
    m_suppressNextRelease = false;
    if (event->button() == Qt::LeftButton && !wasPanning && !suppressed)
        HitTestAndDrill(event->position());
}

void TreemapControl::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (!event->modifiers().testFlag(Qt::ControlModifier) || delta == 0) {
        event->ignore();
        return;
    }
    // 120 eighths of a degree make one notch; touchpads send fractions of one.
    ZoomAt(event->position(), std::pow(WheelZoomStep, delta / 120.0));
    event->accept();
}

QSize TreemapControl::sizeHint() const
{
    return QSize(400, 300);
}

} // namespace harkel::ui
