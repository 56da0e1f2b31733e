// The first scan: the plan file of the test options, else the folder named on the command line,
// started once the window is first shown. Malformed test options are reported first and do not
// keep the folder from being scanned.
#include "Core/Platform/DirectoryEntries.h"
#include "Core/Scanning/PlanFileSystem.h"
#include "Core/Scanning/RealFileSystem.h"
#include "UI/MainWindow.h"
#include "UI/Util/CrashLogger.h"
#include "UI/Util/FakeScanArgs.h"
#include "UI/Util/FakeScanPlan.h"
#include "UI/Util/FatalErrorHandler.h"
#include "UI/Util/Widgets/AfterFirstFrame.h"
#include "UI/ViewModels/DriveStats.h"
#include "UI/ViewModels/IDialogService.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/ScanProgressViewModel.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <filesystem>
#include <memory>

namespace harkel::ui {
namespace {

// Runs a first-scan step; a failure it does not handle itself goes where any failure that
// escapes the event loop goes.
QCoro::Task<> Guarded(QCoro::Task<> task)
{
    try {
        co_await task;
    } catch (...) {
        FatalErrorHandler::Report(FatalErrorHandler::MainLoopSource(), std::current_exception());
    }
}

} // namespace

std::optional<std::string>
MainWindow::ResolveInitialFolder(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument.front() == '-')
            continue;
        if (!core::DirectoryEntries::IsDirectory(argument))
            continue;
        // Against the working directory, "." and ".." resolved as written (links are kept), on
        // the bytes: a name that is not UTF-8 stays what it was.
        std::error_code error;
        std::string absolute =
            std::filesystem::absolute(argument, error).lexically_normal().native();
        if (error || absolute.empty())
            continue;
        while (absolute.size() > 1 && absolute.back() == '/')
            absolute.pop_back();
        return absolute;
    }
    return std::nullopt;
}

void MainWindow::PrepareFirstScan(const std::vector<std::string>& arguments)
{
    FakeScanArgsResult options = FakeScanArgs::TryParse(arguments);
    if (options.Error) {
        m_testOptionError = std::move(options.Error);
    } else if (options.Args) {
        // A plan takes the place of the folder.
        m_testOptions = std::make_unique<FakeScanArgs>(std::move(*options.Args));
        return;
    }
    m_initialFolder = ResolveInitialFolder(arguments);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    // Once the window's first frame is on the screen: the scan's threads would hold it up.
    AfterFirstFrame::Run(this, [this] { StartFirstScan(); });
}

void MainWindow::StartFirstScan()
{
    // Each starter runs to its first wait here, in this order; the folder scan does not wait for
    // the error dialog to close. QCoro tasks free themselves when they end.
    if (m_testOptionError)
        Guarded(ShowTestOptionErrorAsync(*m_testOptionError));
    if (m_testOptions)
        Guarded(ScanPlanAsync(*m_testOptions));
    else if (m_initialFolder)
        Guarded(ScanInitialFolderAsync(*m_initialFolder));
}

QCoro::Task<> MainWindow::ShowTestOptionErrorAsync(QString error)
{
    const std::shared_ptr<IDialogService> dialogs = m_dialogs;
    if (!dialogs)
        co_return;
    QCoro::Task<> showing = dialogs->ShowErrorAsync(QStringLiteral("Fake scan"), std::move(error));
    co_await showing;
}

QCoro::Task<> MainWindow::ScanPlanAsync(FakeScanArgs args)
{
    QPointer<MainWindow> self(this);
    const std::shared_ptr<IDialogService> dialogs = m_dialogs;
    std::optional<QString> failure;
    try {
        QFuture<FakeScanPlan::Reading> reading =
            QtConcurrent::run([path = args.PlanPath] { return FakeScanPlan::Read(path); });
        FakeScanPlan::Reading read = co_await reading;
        if (!self)
            co_return;
        if (!read.Plan) {
            failure = read.Error;
        } else {
            std::optional<DriveStats> stats;
            if (args.CapacityBytes) {
                const std::int64_t used = read.Plan->TotalBytes();
                const std::int64_t capacity = *args.CapacityBytes;
                stats = DriveStats{used, capacity - used >= 1 ? capacity - used : 0, capacity};
            }
            QCoro::Task<> scanning = m_viewModel->OpenAsync(read.Plan->Root(), read.Plan, stats);
            co_await scanning;
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure || !self)
        co_return;
    if (dialogs) {
        QCoro::Task<> showing =
            dialogs->ShowErrorAsync(QStringLiteral("Fake scan failed"), *failure);
        co_await showing;
    }
    if (self)
        m_viewModel->Progress()->NotifyIdle();
}

QCoro::Task<> MainWindow::ScanInitialFolderAsync(std::string folder)
{
    QPointer<MainWindowViewModel> viewModel(m_viewModel);
    std::exception_ptr failure;
    try {
        QCoro::Task<> scanning =
            m_viewModel->OpenAsync(std::move(folder), std::make_shared<core::RealFileSystem>());
        co_await scanning;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (viewModel) {
        QMetaObject::invokeMethod(
            viewModel->Progress(), [progress = viewModel->Progress()] { progress->NotifyIdle(); },
            Qt::QueuedConnection);
    }
    CrashLogger::LogFatal(QStringLiteral("MainWindow.InitialFolder"), failure);
}

} // namespace harkel::ui
