// Times the whole main window's UI thread: how long it stays busy each time it wakes, through a
// big plan scan and what a user does after it.
//
//   harkel-window-bench [--plan FILE] [--size WxH] [--settle MS] [--theme-rounds N]
//
// The real MainWindow and its view model run as in the program (the application's styling, the
// embedded fonts, a theme manager, settings in a temporary folder), on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise, all three panes shown. The steps, each followed by
// --settle milliseconds (default 1500) in which the layout and list jobs land:
//   show    the window shown, up to its first paint
//   scan    the plan of "--fake-scan" read, parsed and scanned, as the window starts it
//   rescan  the Rescan command (of the same plan: the bench's real file system is the plan)
//   drill   into the folder with the most files of its own, as a treemap click goes there
//   back    the history's Back
//   pane    the tree pane hidden, then shown again
//   theme   the Light theme applied, then Dark again (--theme-rounds times, default once)
//
// A busy period runs from the event dispatcher waking to its next wait
// (QAbstractEventDispatcher::aboutToBlock), timed in wall time and in the UI thread's own
// processor time. It starts at the dispatcher's awake signal or at the first event delivered
// after the wait, whichever comes first: the GLib dispatcher signals awake only after it has
// dispatched what woke it, and the Unix one fires timers before it signals. It
// prints, per step, to standard error:
//   step=<name> periods=<n> cpu_max_ms=<x> wall_max_ms=<y> longest=<receiver class>/<event type>
// and then one line to standard output, over every step but show (start-up has its own bench):
//   periods=<n> cpu_median_ms=.. cpu_p99_ms=.. cpu_max_ms=.. cpu_max_step=<step>
//   wall_median_ms=.. wall_p99_ms=.. wall_max_ms=.. wall_max_step=<step> cpu_over_16ms=<n>
// Each period over 16 ms of processor time also gets a line on standard error with its start and
// end in CLOCK_MONOTONIC seconds, the range to give `perf report --time` of a run recorded with
// `perf record -k CLOCK_MONOTONIC`:
//   long step=<name> cpu_ms=<x> time=<start>,<end>
// The period in which a step's action runs counts as that step's, the action's own work and
// what it set off alike; what the bench itself must look up for an action (the folder to drill
// into) is found on a thread of its own beforehand.
//
// Without --plan it runs make-plan (beside this program) for 2,000,000 files, seed 1, into a
// temporary file.
#include "Core/Model/DirectoryNode.h"
#include "Core/Scanning/PlanFileSystem.h"
#include "UI/App.h"
#include "UI/MainWindow.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/EmbeddedFonts.h"
#include "UI/Theming/ThemeManager.h"
#include "UI/ViewModels/ListRowsModel.h"
#include "UI/ViewModels/MainWindowViewModel.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using harkel::core::DirectoryNode;
using harkel::ui::MainWindow;
using harkel::ui::MainWindowViewModel;

namespace {

constexpr const char* Usage =
    "Usage: harkel-window-bench [--plan FILE] [--size WxH] [--settle MS]\n";

struct Options
{
    std::string Plan;
    int Width = 1600;
    int Height = 1000;
    int SettleMs = 1500;
    int ThemeRounds = 1;
};

std::optional<Options> Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return std::nullopt;
        const char* value = argv[++i];
        if (arg == "--plan") {
            options.Plan = value;
        } else if (arg == "--size") {
            if (std::sscanf(value, "%dx%d", &options.Width, &options.Height) != 2 ||
                options.Width < 1 || options.Height < 1)
                return std::nullopt;
        } else if (arg == "--settle") {
            options.SettleMs = std::max(0, std::atoi(value));
        } else if (arg == "--theme-rounds") {
            options.ThemeRounds = std::max(1, std::atoi(value));
        } else {
            return std::nullopt;
        }
    }
    return options;
}

std::int64_t ThreadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double Milliseconds(std::int64_t nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e6;
}

// Nearest rank.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

struct Period
{
    double WallMs;
    double CpuMs;
    int Step;
    int Action;           // which of the step's actions, when it has several
    std::string Longest;  // the longest event delivered in it
    std::int64_t StartNs; // CLOCK_MONOTONIC, to find the period in a profile
};

// Records the UI thread's busy periods, and within each the event that took longest (outermost
// deliveries only), to say what a long period was made of.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    void Start()
    {
        m_started = true;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { Wake(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                         [this] { Block(); });
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        if (m_started)
            Wake();
        // Read before: the event may delete its receiver (a deferred delete).
        const char* const className = receiver->metaObject()->className();
        const int type = static_cast<int>(event->type());
        ++m_depth;
        const std::int64_t start = ThreadCpuNanoseconds();
        const bool result = QApplication::notify(receiver, event);
        const std::int64_t spent = ThreadCpuNanoseconds() - start;
        --m_depth;
        if (m_busy && spent > m_longestNs) {
            m_longestNs = spent;
            m_longest = className;
            m_longest += '/';
            m_longest += std::to_string(type);
        }
        return result;
    }

    // Periods that start from now on belong to this step.
    void SetStep(int step)
    {
        m_step = step;
        m_action = -1;
    }
    // So does the period running now, which runs the step's action.
    void StartStep(int step)
    {
        m_action = step == m_step ? m_action + 1 : 0;
        m_step = step;
        if (m_busy) {
            m_periodStep = step;
            m_periodAction = m_action;
        }
    }
    const std::vector<Period>& Periods() const { return m_periods; }

private:
    void Wake()
    {
        if (m_busy)
            return;
        m_busy = true;
        m_periodStep = m_step;
        m_periodAction = m_action;
        m_wall.start();
        m_monotonicStart = MonotonicNanoseconds();
        m_cpuStart = ThreadCpuNanoseconds();
        m_longestNs = 0;
        m_longest.clear();
    }

    void Block()
    {
        if (!m_busy)
            return;
        m_busy = false;
        m_periods.push_back({Milliseconds(m_wall.nsecsElapsed()),
                             Milliseconds(ThreadCpuNanoseconds() - m_cpuStart), m_periodStep,
                             m_periodAction, m_longest, m_monotonicStart});
    }

    int m_depth = 0;
    bool m_started = false;
    bool m_busy = false;
    int m_step = 0;
    int m_periodStep = 0;
    int m_action = 0;
    int m_periodAction = 0;
    QElapsedTimer m_wall;
    std::int64_t m_cpuStart = 0;
    std::int64_t m_monotonicStart = 0;
    std::int64_t m_longestNs = 0;
    std::string m_longest;
    std::vector<Period> m_periods;
};

// The directory with the most files of its own.
std::shared_ptr<DirectoryNode> Fullest(const std::shared_ptr<DirectoryNode>& root)
{
    DirectoryNode* best = root.get();
    std::vector<DirectoryNode*> pending{root.get()};
    while (!pending.empty()) {
        DirectoryNode* node = pending.back();
        pending.pop_back();
        if (node->FileCount() > best->FileCount())
            best = node;
        for (DirectoryNode* child : node->Subdirectories())
            pending.push_back(child);
    }
    return std::shared_ptr<DirectoryNode>(root, best);
}

// One step: an action, then a wait until done() holds, then the settling time.
struct Step
{
    const char* Name;
    std::function<void()> Action;
    std::function<bool()> Done;
};

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    int qtArgc = 1;
    TimedApplication application(qtArgc, argv);
    harkel::ui::EmbeddedFonts::Register();

    QTemporaryDir scratch;
    std::string planPath = options->Plan;
    if (planPath.empty()) {
        planPath = (scratch.path() + QStringLiteral("/plan-2m.txt")).toStdString();
        const QString makePlan =
            QCoreApplication::applicationDirPath() + QStringLiteral("/make-plan");
        if (QProcess::execute(makePlan,
                              {QStringLiteral("--files"), QStringLiteral("2000000"),
                               QStringLiteral("--seed"), QStringLiteral("1"),
                               QStringLiteral("--out"), QString::fromStdString(planPath)}) != 0) {
            std::fprintf(stderr, "make-plan failed\n");
            return 1;
        }
    }

    // The program's own start-up, with settings and user themes of the bench's own.
    const QString configPath = scratch.path() + QStringLiteral("/settings.json");
    harkel::ui::App app(harkel::ui::ApplicationResources::Instance(), configPath,
                        scratch.path() + QStringLiteral("/themes"));
    app.Initialize();
    harkel::ui::ThemeManager themes(harkel::ui::ApplicationResources::Instance(),
                                    scratch.path() + QStringLiteral("/themes"));

    // Rescan scans the plan again: the bench's "real" file system is the plan, parsed here
    // beforehand so that the step times the window, not a parse.
    const std::shared_ptr<const harkel::core::PlanFileSystem> plan =
        harkel::core::PlanFileSystem::ParseFile(planPath);
    MainWindow::Environment environment;
    environment.Arguments = std::vector<std::string>{"--fake-scan", planPath};
    environment.ConfigPath = configPath;
    environment.Themes = &themes;
    environment.CreateRealFileSystem = [plan] {
        return std::shared_ptr<const harkel::core::IFileSystem>(plan);
    };
    MainWindow window(std::move(environment));
    window.resize(options->Width, options->Height);
    MainWindowViewModel& vm = *window.ViewModel();

    auto settled = [&vm] { return !vm.IsScanRunning() && !vm.ListRowsView()->IsLoading(); };
    bool painted = false;
    std::future<std::shared_ptr<DirectoryNode>> fullest;
    std::vector<Step> steps = {
        {"show", [&window] { window.show(); }, [&painted] { return painted; }},
        {"scan", [] {}, [&vm, settled] { return vm.CurrentSession() && settled(); }},
        {"rescan", [&vm] { vm.RescanCommand()->Execute(); },
         [&vm, settled, &fullest] {
             if (vm.RescanCommand()->IsRunning() || !settled())
                 return false;
             // Found on a thread of the bench's own while the step settles, so that the walk
             // is not timed as the window's.
             if (!fullest.valid() && vm.RootNode())
                 fullest = std::async(std::launch::async, Fullest, vm.RootNode());
             return true;
         }},
        {"drill",
         [&vm, &fullest] {
             if (fullest.valid())
                 vm.SetSelectionFromTreemap(fullest.get());
         },
         settled},
        {"back", [&vm] { vm.NavigateBack(); }, settled},
        {"pane", [&vm] { vm.SetTreePaneVisible(false); }, settled},
        {"pane", [&vm] { vm.SetTreePaneVisible(true); }, settled},
    };
    for (int round = 0; round < options->ThemeRounds; ++round) {
        for (const char* theme : {"Light", "Dark"}) {
            steps.push_back({"theme",
                             [&themes, theme] {
                                 QString error;
                                 themes.TryApplyTheme(QString::fromLatin1(theme), error);
                             },
                             settled});
        }
    }
    std::vector<std::string> stepNames;
    for (const Step& step : steps) {
        if (std::find(stepNames.begin(), stepNames.end(), step.Name) == stepNames.end())
            stepNames.emplace_back(step.Name);
    }
    const auto stepIndex = [&stepNames](const char* name) {
        return static_cast<int>(std::find(stepNames.begin(), stepNames.end(), name) -
                                stepNames.begin());
    };

    // The first paint of the window ends "show"; the scan it started is the next step.
    class FirstPaint final : public QObject
    {
    public:
        explicit FirstPaint(std::function<void()> painted) : m_painted(std::move(painted)) {}

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && m_painted) {
                m_painted();
                m_painted = nullptr;
            }
            return false;
        }

    private:
        std::function<void()> m_painted;
    };
    FirstPaint firstPaint([&] {
        painted = true;
        application.SetStep(stepIndex("scan"));
    });
    window.installEventFilter(&firstPaint);

    application.Start();
    std::size_t next = 0;
    bool waiting = false;
    QElapsedTimer settle;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (waiting) {
            if (!steps[next].Done())
                return;
            waiting = false;
            settle.start();
            return;
        }
        if (next < steps.size() && settle.isValid() && settle.elapsed() < options->SettleMs)
            return;
        if (settle.isValid())
            ++next;
        if (next == steps.size()) {
            poll.stop();
            QCoreApplication::quit();
            return;
        }
        application.StartStep(stepIndex(steps[next].Name));
        steps[next].Action();
        waiting = true;
        settle.invalidate();
    });
    // The first step starts at once.
    QTimer::singleShot(0, [&] {
        application.StartStep(stepIndex(steps[0].Name));
        steps[0].Action();
        waiting = true;
        poll.start();
    });
    QApplication::exec();
    window.removeEventFilter(&firstPaint);

    // Per step, then everything after start-up.
    std::vector<double> wall;
    std::vector<double> cpu;
    const Period* worstCpu = nullptr;
    const Period* worstWall = nullptr;
    int over = 0;
    for (std::size_t s = 0; s < stepNames.size(); ++s) {
        int count = 0;
        std::vector<double> eachAction; // the longest of each of the step's actions
        const Period* longest = nullptr;
        double wallMax = 0;
        for (const Period& period : application.Periods()) {
            if (period.Step != static_cast<int>(s))
                continue;
            ++count;
            if (period.Action >= 0) {
                const auto action = static_cast<std::size_t>(period.Action);
                eachAction.resize(std::max(eachAction.size(), action + 1));
                eachAction[action] = std::max(eachAction[action], period.CpuMs);
            }
            wallMax = std::max(wallMax, period.WallMs);
            if (!longest || period.CpuMs > longest->CpuMs)
                longest = &period;
            if (stepNames[s] == "show")
                continue;
            wall.push_back(period.WallMs);
            cpu.push_back(period.CpuMs);
            if (period.CpuMs > 16.0) {
                ++over;
                // perf record -k CLOCK_MONOTONIC; perf report --time <start>,<end>
                std::fprintf(stderr, "long step=%s cpu_ms=%.1f time=%.6f,%.6f\n",
                             stepNames[s].c_str(), period.CpuMs,
                             static_cast<double>(period.StartNs) / 1e9,
                             static_cast<double>(period.StartNs) / 1e9 + period.WallMs / 1e3);
            }
            if (!worstCpu || period.CpuMs > worstCpu->CpuMs)
                worstCpu = &period;
            if (!worstWall || period.WallMs > worstWall->WallMs)
                worstWall = &period;
        }
        std::fprintf(stderr, "step=%s periods=%d cpu_max_ms=%.1f wall_max_ms=%.1f longest=%s\n",
                     stepNames[s].c_str(), count, longest ? longest->CpuMs : 0.0, wallMax,
                     longest && !longest->Longest.empty() ? longest->Longest.c_str() : "-");
        if (eachAction.size() > 1) {
            std::fprintf(stderr, "step=%s each_action_cpu_max_ms=", stepNames[s].c_str());
            for (std::size_t a = 0; a < eachAction.size(); ++a)
                std::fprintf(stderr, "%s%.1f", a ? "," : "", eachAction[a]);
            std::fprintf(stderr, "\n");
        }
    }
    std::printf(
        "periods=%zu cpu_median_ms=%.2f cpu_p99_ms=%.1f cpu_max_ms=%.1f cpu_max_step=%s "
        "wall_median_ms=%.2f wall_p99_ms=%.1f wall_max_ms=%.1f wall_max_step=%s "
        "cpu_over_16ms=%d\n",
        cpu.size(), Percentile(cpu, 0.5), Percentile(cpu, 0.99), worstCpu ? worstCpu->CpuMs : 0.0,
        worstCpu ? stepNames[static_cast<std::size_t>(worstCpu->Step)].c_str() : "-",
        Percentile(wall, 0.5), Percentile(wall, 0.99), worstWall ? worstWall->WallMs : 0.0,
        worstWall ? stepNames[static_cast<std::size_t>(worstWall->Step)].c_str() : "-", over);
    return 0;
}
