/*
 * Drives a TreemapControl with synthetic Qt events, a replaceable layout function and a hand-moved
 * clock, then checks the jobs it starts, the pixels it paints and the nodes it reports. A typical
 * test picks the tiles with UseTiles or UseGate, sets the root with ShowRoot, waits with Idle and
 * then sends events or inspects Picture. The layout function has to be in place before the root is
 * shown, because showing the root starts a job. Layout runs on another thread, so tests wait
 * through the event loop, and the gate holds a job still while requests arrive behind it.
 */
#include "UI/Controls/TreemapControl.h"

#include "Core/Model/DirectoryNode.h"
#include "PaintCounter.h"
#include "ResourceOverride.h"
#include "Support/NodeTree.h"
#include "Support/Qt/QtPrinting.h"
#include "Support/Qt/ViewModelTestSupport.h"
#include "Support/TempDir.h"
#include "UI/Treemap/TreemapLabelLayout.h"
#include "UI/Treemap/TreemapPalette.h"
#include "UI/Util/CrashLogger.h"
#include "UI/Util/DisplayFormat.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSemaphore>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace harkel::ui {
namespace {

using namespace std::chrono_literals;
using core::DirectoryNode;
using NodePtr = std::shared_ptr<DirectoryNode>;

// The size of both the control and the pictures taken of it. At zoom 1 a world coordinate equals a
// pixel, so tile rectangles and pixel positions in the tests can be compared directly.
constexpr int Width = 400;
constexpr int Height = 300;

const QColor Background(0, 0, 0);
// Fills all eight palette entries, so an expected colour does not depend on which entry a tile's
// name picks.
const QColor Band(0x33, 0x66, 0xcc);
const QColor Accent(0, 255, 0);

// A small tree: /r with the directories a (a file "a1" of 1000 bytes) and b (holding c).
struct Tree
{
    // The members are initialised in declaration order, so root has to stay first: a, b and c are
    // obtained from it. Tests that need a shared pointer to one of them build it with root's
    // ownership.
    NodePtr root = std::make_shared<DirectoryNode>("/r", nullptr);
    DirectoryNode* a = root->GetOrAddSubdirectory("a");
    DirectoryNode* b = root->GetOrAddSubdirectory("b");
    DirectoryNode* c = b->GetOrAddSubdirectory("c");

    // The one file gives a an item count of 1 while b and c stay at 0, which the tooltip texts
    // rely on.
    Tree() { test::AddFile(a, "a1", 1000); }
};

// Parent is the directory that holds the item, and Node is the tile's own directory, left null for
// files. The size is a fixed 1000 bytes, since layout is faked and bounds do not follow from it; a
// test that needs another size overwrites it.
TreemapTile Tile(TileKind kind, const QString& name, QRectF bounds, DirectoryNode* parent,
                 DirectoryNode* node = nullptr, std::int32_t depth = 0)
{
    TreemapTile tile;
    tile.Kind = kind;
    tile.Name = name;
    // Aggregates and free space stand for no single directory entry, so their RawName keeps its
    // default.
    if (kind == TileKind::File || kind == TileKind::Directory)
        tile.RawName = name.toStdString();
    tile.Bounds = bounds;
    tile.Parent = parent;
    tile.Node = node;
    tile.Depth = depth;
    tile.SizeBytes = 1000;
    return tile;
}

// A layout that blocks until the test lets it go, recording every job and the thread it ran on.
struct Gate
{
    // Starts with no permits, so a job blocks in acquire until a test releases one. One release
    // lets exactly one job through.
    QSemaphore open;
    // Guards jobs and threads, which layout threads append to while the test thread reads them.
    // The counter is atomic instead, so that it can be polled without the lock.
    std::mutex mutex;
    std::vector<TreemapControl::LayoutJob> jobs;
    std::vector<std::thread::id> threads;
    std::atomic<int> calls{0};

    // Returns a copy made under the lock, because a later job's push_back may move the vector's
    // storage. An index not recorded yet throws from at() rather than reading past the end.
    TreemapControl::LayoutJob Job(std::size_t i)
    {
        std::lock_guard lock(mutex);
        return jobs.at(i);
    }
};

class TreemapControlTest : public testing::Test
{
protected:
    // The drill callback only records the node and leaves the root alone, so the same scene is
    // still on screen after a click has drilled.
    TreemapControlTest()
        : m_viewModel([this](const NodePtr& node) { m_drills.push_back(node.get()); })
    {
        ResourceDictionary theme;
        theme.Set("BrushBackgroundPrimary", SolidColorBrush{Background});
        for (int i = 0; i < 8; ++i)
            theme.Set(QStringLiteral("ColorTreemapPalette0%1").arg(i), Band);
        theme.Set("BrushAccent", SolidColorBrush{Accent});
        // Set before show(), so that the control's first paint already finds these colours.
        m_resources.Set(theme);

        m_control.resize(Width, Height);
        // Without a delay a refinement starts as soon as the view changes, which lets a test call
        // Idle right after ZoomAt and know that it waits for that layout.
        m_control.SetRefinementDelay(0ms);
        // Time stands still unless a test moves m_now, so a transition can be inspected at an
        // exact point however slow the machine is.
        m_control.SetClock([this] { return m_now; });
        m_control.show();
        QCoreApplication::processEvents();
    }

    ~TreemapControlTest() override
    {
        m_gate->open.release(1000); // never leave a pool thread waiting
    }

    // Every layout from now on gives these tiles.
    void UseTiles(std::vector<TreemapTile> tiles)
    {
        // The tiles are captured by value: the function runs on a layout thread, possibly after
        // the caller's vector is gone.
        m_control.SetLayoutFunction([tiles](const TreemapControl::LayoutJob& job) {
            return TreemapTileList(job.Root, tiles);
        });
    }

    // Every layout from now on waits at the gate and then gives these tiles.
    void UseGate(std::vector<TreemapTile> tiles = {})
    {
        m_control.SetLayoutFunction([gate = m_gate, tiles](const TreemapControl::LayoutJob& job) {
            {
                // The lock ends with this block, before the wait at the gate. Held across acquire,
                // it would make Gate::Job block the test thread while the job waits for that same
                // thread to release it.
                std::lock_guard lock(gate->mutex);
                gate->jobs.push_back(job);
                gate->threads.push_back(std::this_thread::get_id());
            }
            // Counted only after the job is recorded, so once CallsReach(n) succeeds, Job(n - 1)
            // can be read.
            ++gate->calls;
            gate->open.acquire();
            return TreemapTileList(job.Root, tiles);
        });
    }

    // The root is set before the view model is attached, so the control finds a root at once and
    // starts a single job, not one for an empty model and another for the root.
    void ShowRoot()
    {
        m_viewModel.SetCurrentRoot(std::make_shared<DirectoryNodeViewModel>(m_tree.root));
        m_control.SetViewModel(&m_viewModel);
    }

    // qWaitFor keeps the event loop turning, which the control needs to take a finished result
    // back on the UI thread. Gives false after 10 seconds instead of hanging.
    bool Idle()
    {
        return QTest::qWaitFor([this] { return !m_control.IsLayoutRunning(); }, 10000);
    }

    // Success means that the job has arrived at the gate, not that it has finished. It stays there
    // until the test releases a permit.
    bool CallsReach(int calls)
    {
        return QTest::qWaitFor([&] { return m_gate->calls.load() >= calls; }, 10000);
    }

    // The standard scene: directory a with its file a1 inside, directory b beside it, nothing
    // below y = 150.
    void ShowScene()
    {
        // The order matters: a directory comes before its contents, and b comes last. Tests
        // address these tiles by index (a is 0, a1 is 1, b is 2) and expect b to be painted over
        // the edge it shares with a.
        UseTiles({Tile(TileKind::Directory, "a", {0, 0, 200, 150}, m_tree.root.get(), m_tree.a),
                  Tile(TileKind::File, "a1", {20, 50, 100, 50}, m_tree.a, nullptr, 1),
                  Tile(TileKind::Directory, "b", {200, 0, 200, 150}, m_tree.root.get(), m_tree.b)});
        ShowRoot();
        ASSERT_TRUE(Idle());
        ASSERT_TRUE(m_control.Tiles());
    }

    // Delivers the event synchronously, so its effects can be checked on the next line. The result
    // tells whether the control accepted the event or would leave it to its parent.
    bool Send(QEvent::Type type, QPointF point, Qt::MouseButton button,
              Qt::MouseButtons buttons = Qt::NoButton)
    {
        // Qt lists the button that caused a press among the buttons held down, but no longer lists
        // it on release. For a drag the caller passes the held button itself, since a move has no
        // button of its own.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            buttons |= button;
        QMouseEvent event(type, point, m_control.mapToGlobal(point), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&m_control, &event);
        return event.isAccepted();
    }

    void Click(QPointF point)
    {
        Send(QEvent::MouseButtonPress, point, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, point, Qt::LeftButton);
    }

    // The delta is an angle in eighths of a degree, so 120 is one notch of an ordinary wheel and
    // 240 is two.
    bool Wheel(QPointF point, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(point, m_control.mapToGlobal(point), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&m_control, &event);
        return event.isAccepted();
    }

    bool Key(Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&m_control, &event);
        return event.isAccepted();
    }

    QImage Picture() { return Picture(m_control); }
    static QImage Picture(TreemapControl& control)
    {
        // QImage leaves its pixels uninitialised, so Paint has to cover the whole area, background
        // included, before two pictures can be compared. Painting can also change state: a paint
        // after the end of a transition drops the transition.
        QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        control.Paint(painter);
        return image;
    }

    // Lays another control out over the tiles on screen, with no time in its paints for labels
    // not drawn before.
    void LayOutOutOfTime(TreemapControl& fresh, bool prepareOnPool)
    {
        fresh.resize(Width, Height);
        fresh.SetRefinementDelay(0ms);
        // A zero budget leaves the paint no time for labels that are not ready, so whatever the
        // first picture shows beyond the minimum was prepared elsewhere.
        fresh.SetLabelBudget(0ms);
        fresh.SetPrepareOnPool(prepareOnPool);
        const std::vector<TreemapTile> scene(m_control.Tiles()->begin(), m_control.Tiles()->end());
        fresh.SetLayoutFunction([scene](const TreemapControl::LayoutJob& job) {
            return TreemapTileList(job.Root, scene);
        });
        fresh.SetViewModel(&m_viewModel);
        // An ASSERT returns only from this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well. Tiles are waited for too, because a control
        // with no job started yet also counts as not running.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return fresh.Tiles() && !fresh.IsLayoutRunning(); }, 10000));
    }

    // Colours compared as the 8-bit RGB a picture holds.
    static QColor Fill(std::int32_t depth, const QString& name,
                       const std::vector<QColor>& bands = std::vector<QColor>(8, Band))
    {
        return QColor::fromRgba(TreemapPalette::Resolve(depth, name, bands).rgba());
    }

    // The order of the members is part of the design. The control comes last and is therefore
    // destroyed first, while the view model, the clock value its lambda reads and the overriding
    // resources still exist. m_drills precedes the view model whose callback writes to it.
    test::ResourceOverride m_resources;
    Tree m_tree;
    std::vector<DirectoryNode*> m_drills;
    TreemapViewModel m_viewModel;
    // Shared with the layout function, so a job that outlives the fixture still has a gate to pass
    // through.
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    std::int64_t m_now = 1000;
    TreemapControl m_control;
};

// ---- Layout jobs ----

TEST_F(TreemapControlTest, RequestsDuringAJobFoldIntoOneMoreJobOffTheUiThread)
{
    UseGate();
    ShowRoot();
    ASSERT_TRUE(CallsReach(1));
    EXPECT_TRUE(m_control.IsLayoutRunning());

    // Three scan refreshes and a refinement request while the job runs, the last one ordinary.
    m_control.ZoomAt(QPointF(10, 10), 1);
    // These ordinary requests follow the refinement, so the second job carries Refine only if the
    // flag is accumulated instead of overwritten.
    for (int generation = 1; generation <= 3; ++generation)
        m_viewModel.SetScanGeneration(generation);
    EXPECT_TRUE(m_control.IsLayoutPending());
    EXPECT_EQ(m_gate->calls.load(), 1);

    // Lets just the first job finish. The follow-up job then stops at the gate, where its
    // parameters can be read before it completes.
    m_gate->open.release();
    ASSERT_TRUE(CallsReach(2));
    EXPECT_FALSE(m_gate->Job(1).Refine) << "the last request's flag wins";
    m_gate->open.release();
    ASSERT_TRUE(Idle());
    // Gives a surplus third job the chance to start, so that the count of 2 below proves there is
    // none.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_control.IsLayoutRunning());
    EXPECT_EQ(m_gate->calls.load(), 2);
    ASSERT_TRUE(m_control.Tiles());

    std::lock_guard lock(m_gate->mutex);
    for (const std::thread::id thread : m_gate->threads)
        EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(m_gate->jobs[0].Root, m_tree.root);
    EXPECT_EQ(m_gate->jobs[0].Width, Width);
    EXPECT_EQ(m_gate->jobs[0].Height, Height);
}

// The first job was asked for 400 pixels and the control is 500 wide when the result arrives, so
// the tiles would not fit the view. The control drops them and starts a job for 500.
TEST_F(TreemapControlTest, AResultForAnotherSizeIsDiscardedAndLaidOutAgain)
{
    UseGate({Tile(TileKind::File, "x", {0, 0, 10, 10}, m_tree.root.get())});
    ShowRoot();
    ASSERT_TRUE(CallsReach(1));

    m_control.resize(Width + 100, Height);
    m_gate->open.release();
    ASSERT_TRUE(CallsReach(2));
    EXPECT_FALSE(m_control.Tiles()) << "the first result was for the old size";
    EXPECT_EQ(m_gate->Job(1).Width, Width + 100);

    m_gate->open.release();
    ASSERT_TRUE(Idle());
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_control.IsLayoutRunning());
    EXPECT_EQ(m_gate->calls.load(), 2);
    ASSERT_TRUE(m_control.Tiles());
    EXPECT_EQ(m_control.Viewport().ViewWidth(), Width + 100);
}

TEST_F(TreemapControlTest, NoRootMeansNoTilesAndNoJob)
{
    // The gate serves only as a counter here: a job started by mistake would show up in calls.
    UseGate();
    m_control.SetViewModel(&m_viewModel);
    m_viewModel.SetScanGeneration(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_gate->calls.load(), 0);
    EXPECT_FALSE(m_control.Tiles());

    // Only the background shows.
    const QImage picture = Picture();
    EXPECT_EQ(picture.pixelColor(0, 0), Background);
    EXPECT_EQ(picture.pixelColor(Width / 2, Height / 2), Background);
}

TEST_F(TreemapControlTest, AFailedLayoutIsLoggedAndTheOldTilesStay)
{
    test::TempDir dir;
    const std::filesystem::path log = dir.Path() / "crash.log";
    // The log path belongs to the whole process, so it is put back at the end for the tests that
    // follow.
    const QString previousLog = CrashLogger::LogPath();
    CrashLogger::SetLogPath(QString::fromStdString(log.string()));

    ShowScene();
    const auto before = m_control.Tiles();
    m_control.SetLayoutFunction([](const TreemapControl::LayoutJob&) -> TreemapTileList {
        throw std::runtime_error("layout broke");
    });
    m_viewModel.SetScanGeneration(1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_control.Tiles(), before);

    const std::string text = test::ReadWholeFile(log);
    EXPECT_NE(text.find("] TreemapControl.KickOffLayout\n"), std::string::npos) << text;
    EXPECT_NE(text.find("std::runtime_error: layout broke"), std::string::npos) << text;
    // The second search starts one character after the first match, so finding nothing proves that
    // the failure was logged once.
    EXPECT_EQ(text.find("KickOffLayout", text.find("KickOffLayout") + 1), std::string::npos)
        << "one record";

    // Not retried by itself, but the next request lays out again.
    UseTiles({});
    m_viewModel.SetScanGeneration(2);
    ASSERT_TRUE(Idle());
    EXPECT_NE(m_control.Tiles(), before);
    CrashLogger::SetLogPath(previousLog);
}

TEST_F(TreemapControlTest, HoveringNeverLaysOut)
{
    ShowScene();
    std::atomic<int> layouts = 0;
    const std::vector<TreemapTile> tiles(m_control.Tiles()->begin(), m_control.Tiles()->end());
    m_control.SetLayoutFunction([&layouts, tiles](const TreemapControl::LayoutJob& job) {
        ++layouts;
        return TreemapTileList(job.Root, tiles);
    });
    test::PaintCounter paints(m_control);
    // The path runs down the diagonal and wraps at the bottom: (56, 56) is over a1, (154, 154)
    // over empty space and (301, 1) over b, so the hover changes between a directory, a file and
    // nothing.
    for (int x = 0; x < Width; x += 7)
        Send(QEvent::MouseMove, QPointF(x, x % Height), Qt::NoButton);
    // Shows that the moves did reach the control; otherwise a count of no layouts would prove
    // nothing.
    EXPECT_GT(paints.Flush(), 0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(layouts.load(), 0);
}

// ---- Transitions ----

TEST_F(TreemapControlTest, ARefinementMovesContinuedTilesAndFadesNewOnesIn)
{
    UseTiles({Tile(TileKind::File, "a", {0, 0, 100, 100}, m_tree.root.get())});
    ShowRoot();
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(m_control.Morph()) << "an ordinary layout does not animate";

    UseTiles({Tile(TileKind::File, "a", {200, 0, 100, 100}, m_tree.root.get()),
              Tile(TileKind::File, "b", {0, 150, 100, 100}, m_tree.root.get())});
    m_control.ZoomAt(QPointF(0, 0), 1); // a view change: a refinement layout follows
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(m_control.Morph());
    EXPECT_EQ(m_control.Morph()->Targets(), m_control.Tiles());

    // Halfway in time the ease stands at 0.875: a has come 175 of its 200 pixels, b is at
    // 87.5 % opacity over the background.
    m_now += 100;
    QImage picture = Picture();
    // At 0.875 the tile a spans x from 175 to 275, so 180 is inside it and 170 is still
    // background.
    EXPECT_EQ(picture.pixelColor(180, 10), Fill(0, "a"));
    EXPECT_EQ(picture.pixelColor(170, 10), Background);
    const QColor b = Fill(0, "b");
    const QColor faded = picture.pixelColor(10, 160);
    // The background is black, so blending leaves 87.5 % of each channel. The tolerance of 2
    // absorbs rounding.
    EXPECT_NEAR(faded.red(), b.red() * 0.875, 2);
    EXPECT_NEAR(faded.blue(), b.blue() * 0.875, 2);

    // Another refinement mid-way starts from where the tiles stand now.
    UseTiles({Tile(TileKind::File, "a", {300, 0, 100, 100}, m_tree.root.get())});
    m_control.ZoomAt(QPointF(0, 0), 1);
    ASSERT_TRUE(Idle());
    const TreemapTile& a = (*m_control.Tiles())[0];
    ASSERT_TRUE(m_control.Morph()->FromRect(a));
    // The clock has not moved since the halfway picture, so the new transition has to begin at
    // 175, neither at the old start 0 nor at the old target 200.
    EXPECT_EQ(*m_control.Morph()->FromRect(a), QRectF(175, 0, 100, 100));

    // After 200 ms the painting ends the transition and draws the tiles where they belong.
    m_now += 200;
    // Painted before the check on purpose: it is the paint that notices the time is up and removes
    // the transition.
    picture = Picture();
    EXPECT_FALSE(m_control.Morph());
    EXPECT_EQ(picture.pixelColor(305, 10), Fill(0, "a"));
    EXPECT_EQ(picture.pixelColor(290, 10), Background);

    // An ordinary layout over a running transition ends it at once.
    m_control.ZoomAt(QPointF(0, 0), 1);
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(m_control.Morph());
    m_viewModel.SetScanGeneration(1);
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(m_control.Morph());
}

// ---- Hit testing and input ----

TEST_F(TreemapControlTest, HitTestingFindsTheDeepestTileEdgesIncluded)
{
    // Edges belong to a tile on both sides, so a point may lie in two neighbours. (200, 75) is on
    // the edge shared by a and b, and the later tile, b, wins. A hundredth of a pixel outside a1
    // gives its directory a, and outside the lot gives -1.
    ShowScene();
    const struct
    {
        QPointF world;
        int index;
    } cases[] = {
        {{0, 0}, 0},     {{200, 75}, 2},   {{200, 150}, 2},    {{20, 50}, 1},
        {{120, 100}, 1}, {{19.99, 50}, 0}, {{400.01, 50}, -1}, {{150, 150.01}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_control.HitTileIndex(c.world), c.index) << c.world.x() << "," << c.world.y();
}

TEST_F(TreemapControlTest, LeftClickDrillsOnlyWhenTheDeepestTileIsADirectory)
{
    ShowScene();
    const struct
    {
        QPointF point;
        DirectoryNode* drilled;
    } cases[] = {
        {{100, 20}, m_tree.a},  // a's header band
        {{50, 70}, nullptr},    // the file inside a
        {{300, 100}, m_tree.b}, // b
        {{300, 200}, nullptr},  // empty space
    };
    // The file case matters most: a lies under a1 at (50, 70), yet the click must not fall through
    // to it.
    for (const auto& c : cases) {
        m_drills.clear();
        Click(c.point);
        EXPECT_EQ(m_drills, c.drilled ? std::vector{c.drilled} : std::vector<DirectoryNode*>{})
            << c.point.x() << "," << c.point.y();
    }
}

TEST_F(TreemapControlTest, ALeftDragPansOnlyWhenZoomedInAndPastFourPixels)
{
    ShowScene();
    const struct
    {
        double zoom;
        double drag; // leftwards
        bool pans;
    } cases[] = {{1, 100, false}, {2, 3, false}, {2, 5, true}};
    for (const auto& c : cases) {
        // Each case starts afresh. Zooming about the origin keeps the offset at 0, so the offset
        // afterwards is the drag alone: 5 pixels left gives -5, while 3 pixels leaves 0.
        m_control.ResetZoom();
        m_control.ZoomAt(QPointF(0, 0), c.zoom);
        ASSERT_TRUE(Idle());
        m_drills.clear();
        const QPointF press(380, 20);
        const QPointF release = press - QPointF(c.drag, 0);
        Send(QEvent::MouseButtonPress, press, Qt::LeftButton);
        Send(QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, release, Qt::LeftButton);
        // With no pan, the click lands on the tile under the release. The drag of 3 at zoom 2 ends
        // at screen (377, 20), which is world (188.5, 10) and so a; the drag of 100 at zoom 1 ends
        // at (280, 20), over b.
        EXPECT_EQ(m_control.Viewport().OffsetX(), c.pans ? -c.drag : 0) << c.zoom << " " << c.drag;
        // Without panning the release is a click where it happens.
        DirectoryNode* clicked =
            m_control.HitTile(m_control.Viewport().ScreenToWorld(release))->Node;
        EXPECT_EQ(m_drills, c.pans ? std::vector<DirectoryNode*>{} : std::vector{clicked})
            << c.zoom << " " << c.drag;
    }

    // The middle button pans at once.
    m_control.ResetZoom();
    m_control.ZoomAt(QPointF(0, 0), 2);
    Send(QEvent::MouseButtonPress, {100, 100}, Qt::MiddleButton);
    Send(QEvent::MouseMove, {98, 99}, Qt::NoButton, Qt::MiddleButton);
    Send(QEvent::MouseButtonRelease, {98, 99}, Qt::MiddleButton);
    // A move of only 2 pixels left and 1 up already counts, as the middle button has no click to
    // be told apart from.
    EXPECT_EQ(m_control.Viewport().OffsetX(), -2);
    EXPECT_EQ(m_control.Viewport().OffsetY(), -1);
}

// The second click of a double click never drills: the first one has, and what lies under the
// pointer by then may be a tile of the new root.
TEST_F(TreemapControlTest, ADoubleClickDrillsOnce)
{
    ShowScene();
    const QPointF b(300, 100);
    Click(b);
    // Qt sends a double click as press, release, double click, release, with no second press, so
    // the control has to ignore the last release by itself.
    Send(QEvent::MouseButtonDblClick, b, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, b, Qt::LeftButton);
    EXPECT_EQ(m_drills, std::vector{m_tree.b});
    Click(b); // a click after it drills again
    EXPECT_EQ(m_drills, (std::vector{m_tree.b, m_tree.b}));
}

TEST_F(TreemapControlTest, DoubleClickOnEmptySpaceResetsTheViewWithoutDrilling)
{
    ShowScene();
    m_control.ZoomAt(QPointF(Width, Height), 2); // shows the world's bottom-right quarter
    ASSERT_TRUE(Idle());
    // Zoomed by 2 about the bottom-right corner, screen (200, 200) is world (300, 250), which is
    // below the tiles ending at y = 150.
    const QPointF empty(200, 200);
    ASSERT_EQ(m_control.HitTileIndex(m_control.Viewport().ScreenToWorld(empty)), -1);

    Click(empty);
    Send(QEvent::MouseButtonDblClick, empty, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, empty, Qt::LeftButton);
    EXPECT_EQ(m_control.Viewport().Zoom(), 1);
    EXPECT_TRUE(m_drills.empty());
    Click({100, 20}); // the next click drills again
    EXPECT_EQ(m_drills, std::vector{m_tree.a});
}

TEST_F(TreemapControlTest, CtrlWheelZoomsAboutThePointerAndEscapeResets)
{
    ShowScene();
    // A wheel turn without Ctrl is left unaccepted, so that a parent can use it. With Ctrl it is
    // accepted even where it changes nothing, as when zooming out at zoom 1, the lower limit.
    EXPECT_FALSE(Wheel({100, 100}, 120, Qt::NoModifier));
    EXPECT_FALSE(Key(Qt::Key_Escape)) << "Escape at zoom 1 is left alone";
    EXPECT_TRUE(Wheel({100, 100}, -120, Qt::ControlModifier));
    EXPECT_EQ(m_control.Viewport().Zoom(), 1);

    EXPECT_TRUE(Wheel({100, 80}, 120, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(m_control.Viewport().Zoom(), 1.4);
    EXPECT_EQ(m_control.Viewport().ScreenToWorld({100, 80}), QPointF(100, 80));
    // Two notches in one event multiply the zoom by 1.4 twice, giving about 2.744 together with
    // the notch before.
    EXPECT_TRUE(Wheel({100, 80}, 240, Qt::ControlModifier));
    EXPECT_NEAR(m_control.Viewport().Zoom(), 1.4 * 1.4 * 1.4, 1e-9);

    EXPECT_TRUE(Key(Qt::Key_Escape));
    EXPECT_EQ(m_control.Viewport().Zoom(), 1);
    EXPECT_EQ(m_control.Viewport().OffsetX(), 0);
}

TEST_F(TreemapControlTest, ANewRootResetsTheZoom)
{
    ShowScene();
    m_control.ZoomAt({100, 100}, 3);
    // The pointer refers to b but shares ownership with root, so the tree stays alive for as long
    // as the view model holds it. The zoom is checked with no event loop in between: it has to
    // reset during the change of root itself.
    m_viewModel.SetCurrentRoot(
        std::make_shared<DirectoryNodeViewModel>(NodePtr(m_tree.root, m_tree.b)));
    EXPECT_EQ(m_control.Viewport().Zoom(), 1);
}

TEST_F(TreemapControlTest, SecondaryPressReportsTheTileUnderThePointer)
{
    ShowScene();
    std::vector<QString> reported;
    // A null tile stands for empty space, so a handler has to test for it before reading the name.
    m_control.TileSecondaryClicked = [&](const TreemapTile* tile) {
        reported.push_back(tile ? tile->Name : QStringLiteral("<none>"));
    };
    Send(QEvent::MouseButtonPress, {50, 70}, Qt::RightButton);
    Send(QEvent::MouseButtonRelease, {50, 70}, Qt::RightButton);
    Send(QEvent::MouseButtonPress, {300, 200}, Qt::RightButton);
    Send(QEvent::MouseButtonRelease, {300, 200}, Qt::RightButton);
    EXPECT_EQ(reported, (std::vector<QString>{"a1", "<none>"}));
    EXPECT_TRUE(m_drills.empty());
}

TEST_F(TreemapControlTest, HoverSetsTheTooltipAndLeavingClearsIt)
{
    ShowScene();
    Send(QEvent::MouseMove, {50, 70}, Qt::NoButton);
    EXPECT_EQ(m_control.HoverIndex(), 1);
    EXPECT_EQ(m_control.toolTip(), TreemapControl::TooltipText((*m_control.Tiles())[1], {}));
    Send(QEvent::MouseMove, {300, 200}, Qt::NoButton);
    EXPECT_EQ(m_control.HoverIndex(), -1);
    EXPECT_TRUE(m_control.toolTip().isEmpty());

    Send(QEvent::MouseMove, {300, 100}, Qt::NoButton);
    EXPECT_EQ(m_control.HoverIndex(), 2);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&m_control, &leave);
    EXPECT_EQ(m_control.HoverIndex(), -1);
    EXPECT_TRUE(m_control.toolTip().isEmpty());
}

// ---- Painting ----

TEST_F(TreemapControlTest, HoverLightensTheTileAndTheHighlightIsDrawnOverEverything)
{
    ShowScene();
    QImage picture = Picture();
    EXPECT_EQ(picture.pixelColor(340, 140), Fill(0, "b"));

    // This point lies low in b, away from its edges and from the label area at the top, so the
    // pixel is plain fill.
    Send(QEvent::MouseMove, {340, 140}, Qt::NoButton);
    picture = Picture();
    EXPECT_EQ(
        picture.pixelColor(340, 140),
        QColor::fromRgba(
            TreemapPalette::AdjustLightness(Fill(0, "b"), TreemapControl::HoverLightening).rgba()));

    // a's right edge lies under b, which is painted after it; the outline still shows there.
    m_viewModel.SetHighlightedNode(NodePtr(m_tree.root, m_tree.a));
    picture = Picture();
    // The pixels at y = 120 are below a1, which ends at 100, so only a's own outline can colour
    // them.
    EXPECT_EQ(picture.pixelColor(200, 120), Accent);
    EXPECT_EQ(picture.pixelColor(0, 120), Accent);
    EXPECT_EQ(picture.pixelColor(2, 120), TreemapLabelLayout::TextColor(Accent)); // its inner line
    EXPECT_NE(picture.pixelColor(300, 0), Accent);

    // A file is outlined the same way.
    m_viewModel.SetHighlightedNode(nullptr);
    // The node highlight is cleared first, so the last check can show that a's left edge has lost
    // its outline.
    m_viewModel.SetHighlightedFile(TreemapFileRef{NodePtr(m_tree.root, m_tree.a), "a1"});
    picture = Picture();
    EXPECT_EQ(picture.pixelColor(20, 75), Accent);
    EXPECT_EQ(picture.pixelColor(120, 75), Accent);
    EXPECT_NE(picture.pixelColor(0, 120), Accent);
}

TEST_F(TreemapControlTest, AThemeChangeRepaintsAtOnceWithTheNewResources)
{
    ShowScene();
    test::PaintCounter paints(m_control);
    const int before = paints.Flush();

    ResourceDictionary theme;
    theme.Set("BrushBackgroundPrimary", SolidColorBrush{QColor(Qt::white)});
    theme.Set("ColorTreemapPalette00", QColor(Qt::red));
    theme.Set("ColorTreemapPalette01", 3.0); // of the wrong kind
    m_resources.Set(theme);
    EXPECT_GT(paints.Flush(), before);
    // The theme change also starts a layout; the picture is taken once that has finished.
    ASSERT_TRUE(Idle());

    // A mistyped palette entry falls back to grey in its own place.
    const QImage picture = Picture();
    EXPECT_EQ(picture.pixelColor(22, 52),
              Fill(1, "a1", std::vector<QColor>(8, QColor(0x80, 0x80, 0x80))));
    EXPECT_EQ(picture.pixelColor(340, 140), Fill(0, "b", std::vector<QColor>(8, Qt::red)));
}

// A paint draws few labels it has not drawn before when it is out of time; it then asks for the
// next paint itself, and the labels all come.
TEST_F(TreemapControlTest, LabelsPastThePaintBudgetComeWithTheFollowingPaints)
{
    ShowScene();
    m_control.SetLabelBudget(60s);
    const QImage complete = Picture();

    TreemapControl fresh; // nothing drawn or prepared
    ASSERT_NO_FATAL_FAILURE(LayOutOutOfTime(fresh, false));
    // If the pictures matched here, the budget would not have held anything back and the rest of
    // the test would prove nothing.
    EXPECT_NE(Picture(fresh), complete) << "one paint drew every new label";

    test::PaintCounter paints(fresh);
    fresh.show();
    for (int i = 0; i < 20; ++i)
        paints.Flush();
    // Flush gives a running total, so at least 2 means the control asked for another paint after
    // the one show() caused.
    EXPECT_GE(paints.Flush(), 2) << "the labels left over asked for no paint";
    EXPECT_EQ(Picture(fresh), complete);
}

// The layout job draws the labels of the tiles on screen, so the paint after it has nothing
// left to draw even with no time for it, and draws them as the paint would.
TEST_F(TreemapControlTest, LabelsPreparedWithTheLayoutShowAtTheFirstPaint)
{
    // The reference picture gets its labels from the paint itself and the other control gets them
    // from the layout job, so equal pictures mean both ways draw alike.
    m_control.SetPrepareOnPool(false);
    m_control.SetLabelBudget(60s);
    ShowScene();
    const QImage complete = Picture();

    TreemapControl fresh;
    ASSERT_NO_FATAL_FAILURE(LayOutOutOfTime(fresh, true));
    EXPECT_EQ(Picture(fresh), complete);
}

// A job that started before a theme change brings colours and labels for the old theme; the
// paint must not use them.
TEST_F(TreemapControlTest, WhatAJobPreparedForAnOldThemeIsNotPainted)
{
    UseGate({Tile(TileKind::Directory, "a", {0, 0, 200, 150}, m_tree.root.get(), m_tree.a),
             Tile(TileKind::File, "a1", {20, 50, 100, 50}, m_tree.a, nullptr, 1),
             Tile(TileKind::Directory, "b", {200, 0, 200, 150}, m_tree.root.get(), m_tree.b)});
    m_control.SetLabelBudget(60s);
    ShowRoot();
    ASSERT_TRUE(CallsReach(1));

    ResourceDictionary theme;
    theme.Set("BrushBackgroundPrimary", SolidColorBrush{Background});
    for (int i = 0; i < 8; ++i)
        theme.Set(QStringLiteral("ColorTreemapPalette0%1").arg(i), QColor(0xee, 0xcc, 0x44));
    // The font size changes along with the palette, so stale labels would show up as well as stale
    // colours.
    theme.Set("FontSizeSmall", 16.0);
    m_resources.Set(theme);

    m_gate->open.release(); // the old theme's job ends; the new theme's starts and waits
    ASSERT_TRUE(CallsReach(2));
    // The old job's tiles are still accepted, since their geometry holds; only its colours and
    // labels are out of date. The second job is waiting at the gate, so this picture has to be
    // painted without its help.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_control.Tiles() != nullptr; }, 10000));
    const QImage afterOldJob = Picture();

    m_gate->open.release();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(m_gate->calls.load(), 2);
    EXPECT_EQ(afterOldJob, Picture());
    EXPECT_EQ(afterOldJob.pixelColor(340, 140),
              Fill(0, "b", std::vector<QColor>(8, QColor(0xee, 0xcc, 0x44))));
}

// ---- Tooltips ----

TEST(TreemapControlTooltipTest, TextsNameThePathSizeAndCount)
{
    // Fixes the digit grouping and the decimal point that the expected texts contain, such as
    // 1,234.
    test::LocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
    Tree tree;
    // The byte 0xe9 at the end is not valid UTF-8 by itself, so this name cannot be turned into
    // text by plain decoding.
    DirectoryNode* odd = tree.b->GetOrAddSubdirectory(std::string("caf\xe9", 4));

    TreemapTile aggregate = Tile(TileKind::Aggregation, "", {}, tree.a);
    aggregate.AggregatedItemCount = 1234;
    aggregate.SizeBytes = 1536;
    TreemapTile free = Tile(TileKind::FreeSpace, "Free space", {}, tree.root.get());
    free.SizeBytes = 1536LL * 1024 * 1024;
    const TreemapTile a = Tile(TileKind::Directory, "a", {}, tree.root.get(), tree.a);
    const TreemapTile bc = Tile(TileKind::Directory, "c", {}, tree.b, tree.c);
    const TreemapTile file = Tile(TileKind::File, "a1", {}, tree.a);
    // The tile is named x, but the expected text shows the node's name: a directory's path is
    // built from the nodes, not from the tile.
    const TreemapTile oddTile = Tile(TileKind::Directory, "x", {}, tree.b, odd);

    const std::optional<std::int64_t> none;
    const QString kb = DisplayFormat::Bytes(1536);                 // 1.5 KB
    const QString gb = DisplayFormat::Bytes(1536LL * 1024 * 1024); // 1.5 GB
    const QString size = DisplayFormat::Bytes(1000);
    // Paths leave out the root, so c reads b/c rather than /r/b/c. Directories use the plural even
    // for one item, whereas a file always counts as 1 item. The total for free space appears only
    // when the drive's size is known.
    const struct
    {
        const TreemapTile* tile;
        std::optional<std::int64_t> driveTotal;
        QString text;
    } cases[] = {
        {&aggregate, none, "1,234 smaller items · " + kb},
        {&free, none, "Free space — " + gb},
        {&free, 10LL << 30, "Free space — " + gb + " of " + DisplayFormat::Bytes(10LL << 30)},
        {&a, none, "a\n" + size + " · 1 items"},
        {&bc, none, "b/c\n" + size + " · 0 items"},
        {&file, none, "a1\n" + size + " · 1 item"},
        {&oddTile, none,
         "b/" + DisplayFormat::FileName(std::string("caf\xe9", 4)) + "\n" + size + " · 0 items"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TreemapControl::TooltipText(*c.tile, c.driveTotal), c.text);
    EXPECT_FALSE(TreemapControl::BuildPathFromRoot(oddTile).contains(QLatin1String("\\x")));
}

} // namespace
} // namespace harkel::ui
