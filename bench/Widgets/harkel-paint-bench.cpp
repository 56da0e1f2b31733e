// Times the treemap control's painting over a big scanned tree, and what the control costs the
// UI thread while a scan runs.
//
//   harkel-paint-bench [--plan FILE] [--size WxH] [--zoom Z] [--runs N] [--scans N]
//
// The control runs as in the program: the Dark theme, the embedded fonts, the offscreen platform
// (unless QT_QPA_PLATFORM says otherwise), a TreemapViewModel over the scanned root. It prints:
//   tiles=<n> paint_ms=<median> paint_cpu_ms=<median>
//                                            the root at the given size and zoom, painted into
//                                            a QImage (the layout is done beforehand); wall
//                                            time and this thread's processor time
//   morph_tiles=<n> morph_paint_ms=<median> morph_paint_cpu_ms=<median>
//                                            one frame halfway through the transition after a
//                                            Ctrl+wheel notch about the centre
//   refreshes=<n> ui_slice_max_ms=<x> ui_slice_median_ms=<y> ui_slice_cpu_max_ms=<x>
//   ui_slice_cpu_median_ms=<y>
//                                            during live scans of the plan with the scan
//                                            generation bumped every 250 ms: the longest single
//                                            UI-thread event (refresh, installed layout, paint,
//                                            transition frame) per refresh interval, worst and
//                                            median over all intervals; wall and processor time
//
// Without --plan it runs harkel-make-plan (beside this program) for 2,000,000 files, seed 1, into a
// temporary file.
#include "TreemapBenchSupport.h"
#include "UI/Controls/TreemapControl.h"
#include "UI/Theming/EmbeddedFonts.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

using harkel::bench::Median;
using harkel::core::DirectoryNode;
using harkel::core::PlanFileSystem;
using harkel::core::ScanSession;
using harkel::ui::DirectoryNodeViewModel;
using harkel::ui::TreemapControl;
using harkel::ui::TreemapViewModel;

namespace {

constexpr const char* Usage =
    "Usage: harkel-paint-bench [--plan FILE] [--size WxH] [--zoom Z] [--runs N] [--scans N]\n";

struct Options
{
    harkel::bench::ViewOptions view;
    int scans = 3;
};

std::optional<Options> Parse(int argc, char** argv)
{
    using harkel::bench::Taken;
    Options options;
    options.view.Runs = 51;
    for (int i = 1; i < argc; ++i) {
        const Taken taken = harkel::bench::TakeViewOption(options.view, argc, argv, i);
        if (taken == Taken::Bad)
            return std::nullopt;
        if (taken == Taken::Yes)
            continue;
        if (std::string(argv[i]) == "--scans" && i + 1 < argc)
            options.scans = std::max(0, std::atoi(argv[++i]));
        else
            return std::nullopt;
    }
    return options;
}

double Milliseconds(std::int64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

// This thread's processor time: on a loaded machine the wall time also holds the time other
// processes had the core.
std::int64_t ThreadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Times every event the UI thread handles (outermost deliveries only) and keeps, per interval
// between two refreshes, the longest.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0 || !m_recording)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        const std::int64_t cpuStart = ThreadCpuNanoseconds();
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        const double ms = Milliseconds(timer.nsecsElapsed());
        m_intervalCpuMax =
            std::max(m_intervalCpuMax, Milliseconds(ThreadCpuNanoseconds() - cpuStart));
        --m_depth;
        if (ms > m_intervalMax) {
            m_intervalMax = ms;
            m_intervalWorst = receiver->metaObject()->className();
            m_intervalWorst += '/';
            m_intervalWorst += std::to_string(static_cast<int>(event->type()));
        }
        return result;
    }

    void Record(bool on) { m_recording = on; }

    // Ends the current interval.
    void CloseInterval()
    {
        m_slices.push_back(m_intervalMax);
        m_cpuSlices.push_back(m_intervalCpuMax);
        m_intervalCpuMax = 0;
        if (m_intervalMax >= m_worst) {
            m_worst = m_intervalMax;
            m_worstWhat = m_intervalWorst;
        }
        m_intervalMax = 0;
    }

    const std::vector<double>& Slices() const { return m_slices; }
    const std::vector<double>& CpuSlices() const { return m_cpuSlices; }
    const std::string& WorstWhat() const { return m_worstWhat; }

private:
    int m_depth = 0;
    bool m_recording = false;
    double m_intervalMax = 0;
    std::string m_intervalWorst;
    std::vector<double> m_slices;
    double m_intervalCpuMax = 0;
    std::vector<double> m_cpuSlices;
    double m_worst = 0;
    std::string m_worstWhat;
};

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake; // wakes the wait for a condition no event announces
    wake.start(5);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool LaidOut(const TreemapControl& control)
{
    return control.Tiles() && !control.IsLayoutRunning() && !control.IsLayoutPending();
}

struct PaintTimes
{
    double WallMs = 0; // medians
    double CpuMs = 0;
};

PaintTimes TimePaints(TreemapControl& control, QImage& image, int runs)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int run = 0; run <= runs; ++run) {
        QPainter painter(&image);
        QElapsedTimer timer;
        const std::int64_t cpuStart = ThreadCpuNanoseconds();
        timer.start();
        control.Paint(painter);
        painter.end();
        if (run > 0) { // the first one warms the caches
            wall.push_back(Milliseconds(timer.nsecsElapsed()));
            cpu.push_back(Milliseconds(ThreadCpuNanoseconds() - cpuStart));
        }
    }
    return {Median(wall), Median(cpu)};
}

std::string MakePlan(const QTemporaryDir& dir)
{
    const QString makePlan =
        QCoreApplication::applicationDirPath() + QStringLiteral("/harkel-make-plan");
    const QString out = dir.filePath(QStringLiteral("plan-2m.txt"));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(makePlan,
                  {QStringLiteral("--files"), QStringLiteral("2000000"), QStringLiteral("--seed"),
                   QStringLiteral("1"), QStringLiteral("--out"), out});
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return out.toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> parsed = Parse(argc, argv);
    if (!parsed) {
        std::fputs(Usage, stderr);
        return 2;
    }
    Options options = *parsed;
    harkel::bench::ViewOptions& view = options.view;
    const int width = static_cast<int>(view.Width);
    const int height = static_cast<int>(view.Height);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    harkel::ui::EmbeddedFonts::Register();

    QTemporaryDir tempDir;
    if (view.Plan.empty()) {
        view.Plan = MakePlan(tempDir);
        if (view.Plan.empty()) {
            std::fputs("harkel-make-plan failed\n", stderr);
            return 1;
        }
    }

    std::shared_ptr<const PlanFileSystem> fileSystem;
    std::shared_ptr<DirectoryNode> tree;
    try {
        auto plan = harkel::bench::ScanPlan(view.Plan);
        fileSystem = std::move(plan.FileSystem);
        tree = std::move(plan.Root);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", view.Plan.c_str(), error.what());
        return 1;
    }
    std::fprintf(stderr, "scanned plan: %lld files\n", static_cast<long long>(tree->TotalItems()));

    TreemapViewModel viewModel([](const auto&) {});
    TreemapControl control;
    std::int64_t now = 0;
    control.SetClock([&now] { return now; });
    control.resize(width, height);
    control.show();
    viewModel.SetCurrentRoot(std::make_shared<DirectoryNodeViewModel>(tree));
    control.SetViewModel(&viewModel);
    if (!WaitFor([&] { return LaidOut(control); })) {
        std::fputs("no layout\n", stderr);
        return 1;
    }
    if (view.Zoom > 1) {
        control.ZoomAt(QPointF(width / 2.0, height / 2.0), view.Zoom);
        // The refinement after the zoom, and its transition to the end.
        WaitFor([&] { return control.Morph().has_value(); });
        now += 1000;
        if (!WaitFor([&] { return LaidOut(control) && !control.Morph(); })) {
            std::fputs("no layout after the zoom\n", stderr);
            return 1;
        }
    }

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const PaintTimes root = TimePaints(control, image, view.Runs);
    std::printf("tiles=%zu paint_ms=%.2f paint_cpu_ms=%.2f\n", control.Tiles()->size(), root.WallMs,
                root.CpuMs);
    std::fflush(stdout);

    // One notch in about the centre; once its refinement is installed, the frame halfway through.
    control.ZoomAt(QPointF(width / 2.0, height / 2.0), TreemapControl::WheelZoomStep);
    if (!WaitFor([&] {
            return LaidOut(control) && control.Morph() &&
                   control.Morph()->Targets() == control.Tiles();
        })) {
        std::fputs("no transition\n", stderr);
        return 1;
    }
    now += TreemapControl::DefaultMorphDuration.count() / 2;
    const PaintTimes morph = TimePaints(control, image, view.Runs);
    std::printf("morph_tiles=%zu morph_paint_ms=%.2f morph_paint_cpu_ms=%.2f\n",
                control.Tiles()->size(), morph.WallMs, morph.CpuMs);
    std::fflush(stdout);
    now += 10000;
    control.ResetZoom();
    WaitFor([&] { return LaidOut(control) && !control.Morph(); });

    // Live scans: the control follows the root while the workers fill it; the refresh bumps the
    // generation every 250 ms, as the main window's refresh does during a scan.
    control.SetClock({});
    for (int scan = 0; scan < options.scans; ++scan) {
        ScanSession session(fileSystem->Root(), fileSystem);
        viewModel.SetCurrentRoot(std::make_shared<DirectoryNodeViewModel>(session.Root()));
        WaitFor([&] { return LaidOut(control); });
        app.Record(true);
        std::int32_t generation = viewModel.ScanGeneration();
        QTimer refresh;
        refresh.setInterval(250);
        QObject::connect(&refresh, &QTimer::timeout, [&] {
            app.CloseInterval();
            viewModel.SetScanGeneration(++generation);
        });
        refresh.start();
        const auto result = session.RunAsync({});
        WaitFor([&] { return result.IsReady(); });
        refresh.stop();
        viewModel.SetScanGeneration(++generation); // the last refresh
        WaitFor([&] { return LaidOut(control); });
        QCoreApplication::processEvents();
        app.CloseInterval();
        app.Record(false);
    }
    const std::vector<double>& slices = app.Slices();
    const std::vector<double>& cpuSlices = app.CpuSlices();
    const auto max = [](const std::vector<double>& values) {
        return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    };
    std::printf("refreshes=%zu ui_slice_max_ms=%.2f ui_slice_median_ms=%.2f "
                "ui_slice_cpu_max_ms=%.2f ui_slice_cpu_median_ms=%.2f\n",
                slices.size(), max(slices), Median(slices), max(cpuSlices), Median(cpuSlices));
    if (!slices.empty())
        std::fprintf(stderr, "longest slice: %s\n", app.WorstWhat().c_str());
    return 0;
}
