#include "Core/Platform/Linux/LinuxPlatformShell.h"

#include "Core/Platform/Linux/LinuxDeleteTarget.h"
#include "Core/Platform/Linux/LinuxPermanentDeleter.h"
#include "Core/Platform/PathSafety.h"
#include "Core/Platform/PathText.h"
#include "Core/Platform/PlatformShellException.h"
#include "Core/Platform/ProcessRunner.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace harkel::core {

namespace {

constexpr std::chrono::milliseconds ProbeTimeout{2000};

std::string TrimBlanks(const std::string& text)
{
    constexpr const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

AsyncResult<void> Failed(std::exception_ptr error)
{
    AsyncResultSource<void> source;
    source.SetException(std::move(error));
    return source.Result();
}

AsyncResult<void> Done()
{
    AsyncResultSource<void> source;
    source.SetValue();
    return source.Result();
}

// Hands the inner result on to the source when it completes.
void Forward(const AsyncResult<void>& inner, AsyncResultSource<void> source)
{
    inner.OnReady([inner, source]() mutable {
        if (auto error = inner.Error())
            source.SetException(error);
        else
            source.SetValue();
    });
}

// Runs work that may block on file-system I/O (a hung network mount, a large tree) on a thread
// of its own. The thread is detached: it touches only what the closure owns, so a delete still
// running at exit simply ends with the process, as if stopped.
AsyncResult<void> RunDetached(std::function<AsyncResult<void>()> work)
{
    AsyncResultSource<void> source;
    AsyncResult<void> result = source.Result();
    try {
        std::thread([source, work = std::move(work)]() mutable {
            AsyncResult<void> inner;
            try {
                inner = work();
            } catch (...) {
                inner = Failed(std::current_exception());
            }
            Forward(inner, source);
        }).detach();
    } catch (...) {
        return Failed(std::current_exception());
    }
    return result;
}

// Paths handed to tools are absolute, so none can start with "-" and pass for an option.
std::string AbsoluteOperand(const std::string& path)
{
    if (path.empty() || path.starts_with('/'))
        return path;
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            throw std::system_error(errno, std::generic_category(),
                                    "The working directory is unknown");
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data()) + "/" + path;
}

// The directory part of an absolute path: "/a/b" → "/a", "/a" → "/", "/" → "/".
std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || path == "/")
        return path;
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

LinuxPlatformShell::LinuxPlatformShell()
    : m_gioFound(WhichExists("gio")), m_nautilusFound(WhichExists("nautilus"))
{}

bool LinuxPlatformShell::WhichExists(const std::string& program)
{
    try {
        const auto probe = ProcessRunner::Start("which", {program});
        // A probe that overruns is left to the watcher, which reaps it when it ends.
        return probe.WaitFor(ProbeTimeout) && probe.Get().ExitCode == 0;
    } catch (...) {
        return false;
    }
}

AsyncResult<void> LinuxPlatformShell::RunAsync(const std::string& file,
                                               const std::vector<std::string>& arguments,
                                               const std::string& path, std::stop_token token)
{
    const auto failedToRun = [file](const std::exception& e) {
        return std::make_exception_ptr(PlatformShellException(
            "Failed to run '" + file + "': " + e.what(), std::current_exception()));
    };
    AsyncResultSource<void> source;
    try {
        const AsyncResult<ProcessExit> run = ProcessRunner::Start(file, arguments, token);
        run.OnReady([run, source, file, path, failedToRun]() mutable {
            std::exception_ptr failure;
            try {
                const ProcessExit exit = run.Get();
                if (exit.ExitCode != 0)
                    failure = std::make_exception_ptr(PlatformShellException(
                        "'" + file + "' exited with code " + std::to_string(exit.ExitCode) + ": " +
                        PathText::ToolReportForMessage(TrimBlanks(exit.StandardError), path)));
            } catch (const std::exception& e) {
                failure = failedToRun(e);
            }
            if (failure)
                source.SetException(failure);
            else
                source.SetValue();
        });
    } catch (const std::exception& e) {
        source.SetException(failedToRun(e));
    }
    return source.Result();
}

AsyncResult<void> LinuxPlatformShell::OpenFolderAsync(const std::string& path,
                                                      std::stop_token token)
{
    return RunDetached([path, token] {
        std::string target;
        try {
            target = AbsoluteOperand(path);
        } catch (const std::exception& e) {
            return Failed(std::make_exception_ptr(PlatformShellException(
                "Failed to run 'xdg-open': " + std::string(e.what()), std::current_exception())));
        }
        struct stat info = {};
        if (::stat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            target = ParentOf(target);
        // xdg-open takes no "--": it would open a file of that name.
        return RunAsync("xdg-open", {target}, target, token);
    });
}

AsyncResult<void> LinuxPlatformShell::OpenFileAsync(const std::string& path, std::stop_token token)
{
    try {
        const std::string operand = AbsoluteOperand(path);
        return RunAsync("xdg-open", {operand}, operand, token);
    } catch (const std::exception& e) {
        return Failed(std::make_exception_ptr(PlatformShellException(
            "Failed to run 'xdg-open': " + std::string(e.what()), std::current_exception())));
    }
}

AsyncResult<void> LinuxPlatformShell::DeleteToTrashAsync(const std::string& path,
                                                         const ScannedItem& scanned,
                                                         std::stop_token token)
{
    const bool gioFound = m_gioFound;
    return RunDetached([path, scanned, token, gioFound] {
        const std::string checked = PathSafety::EnsureSafeToDelete(path);
        if (!gioFound)
            throw PlatformShellException("gio not available; cannot move to trash");
        std::optional<LinuxDeleteTarget> target;
        std::string resolved;
        try {
            target.emplace(LinuxDeleteTarget::Open(checked, path, scanned));
            if (!target->Exists())
                return Done(); // gone already
            // The trash would carry a mounted file system along, and emptying it walk into it.
            target->RefuseMountsInside();
            resolved = target->ResolvedPath();
            // gio looks the path up again: between the check and that lookup (gio's start-up,
            // tens of milliseconds), whoever can rename a folder on the path could send it to
            // another item. Without links in the path, only those who can write to its folders
            // can: that must be nobody but this user and root, or another user could have gio
            // move whatever this user may move. A process of this user could trash it anyway.
            const std::string folder = target->FolderOthersCanChange();
            if (!folder.empty())
                throw PathSafety::Refusal(path, "lies in '" + PathText::ForMessage(folder) +
                                                    "', where another user can rename folders, "
                                                    "so gio could be sent to another item.");
        } catch (const PlatformShellException&) {
            throw;
        } catch (const std::exception& e) {
            throw PathSafety::Refusal(path, std::string("cannot be checked: ") + e.what() + ".");
        }

        // gio reads "--" as a file name, so none is passed; the path is absolute.
        const AsyncResult<void> trashed = RunAsync("gio", {"trash", resolved}, resolved, token);
        try {
            trashed.Get();
        } catch (const PlatformShellException& e) {
            // Made afresh here, while the result is still held: the process watcher's thread made
            // the failure and may be the last to let go of it, after the caller has read it.
            throw PlatformShellException(e.what(), e.Inner());
        }
        // Should the swap have happened all the same, gio moved another item (which stays
        // restorable from the trash) and left this one: say so rather than report success.
        if (target->StillInPlace())
            throw PlatformShellException(
                "'gio' reported success, but '" + PathText::ForMessage(path) +
                "' is still in place: a folder on its path was replaced while gio ran, so "
                "something else may have gone to the trash.");
        return Done();
    });
}

AsyncResult<void> LinuxPlatformShell::DeletePermanentAsync(const std::string& path,
                                                           const ScannedItem& scanned,
                                                           std::stop_token)
{
    return RunDetached([path, scanned] {
        const std::string checked = PathSafety::EnsureSafeToDelete(path);
        try {
            const LinuxDeleteTarget target = LinuxDeleteTarget::Open(checked, path, scanned);
            try {
                target.RefuseMountsInside();
            } catch (const std::system_error&) {
                // No mount table: the walk itself stops at the first mount it meets.
            }
            LinuxPermanentDeleter::Delete(target);
        } catch (const PlatformShellException&) {
            throw;
        } catch (const std::exception& e) {
            throw PlatformShellException("Failed to permanently delete '" +
                                             PathText::ForMessage(path) + "': " + e.what(),
                                         std::current_exception());
        }
        return Done();
    });
}

AsyncResult<void> LinuxPlatformShell::ShowPropertiesAsync(const std::string& path,
                                                          std::stop_token token)
{
    if (!m_nautilusFound)
        return Failed(std::make_exception_ptr(
            PlatformShellException("nautilus not available; properties unsupported")));
    try {
        const std::string operand = AbsoluteOperand(path);
        return RunAsync("nautilus", {"--properties", operand}, operand, token);
    } catch (const std::exception& e) {
        return Failed(std::make_exception_ptr(PlatformShellException(
            "Failed to run 'nautilus': " + std::string(e.what()), std::current_exception())));
    }
}

AsyncResult<bool> LinuxPlatformShell::RelaunchElevated(std::optional<std::string>)
{
    AsyncResultSource<bool> source;
    source.SetValue(false);
    return source.Result();
}

} // namespace harkel::core
