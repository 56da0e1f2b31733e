#include "Core/Platform/ProcessRunner.h"

#include "Core/Platform/OperationCanceled.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace harkel::core {

namespace {

// Lingering standard-error pipes of exited children kept open at most; the oldest beyond this
// are closed.
constexpr std::size_t MaxLingeringPipes = 64;
// Without pidfd (kernels before 5.3) exits are found by polling at this interval.
constexpr int ReapPollMilliseconds = 50;

struct CancelFlag
{
    std::atomic<bool> requested{false};
};

void WakeWatcher();

// Runs on the thread that requests the stop: only a flag and a wake-up, nothing that locks.
struct OnStop
{
    std::shared_ptr<CancelFlag> flag;
    void operator()() const noexcept
    {
        flag->requested.store(true, std::memory_order_release);
        WakeWatcher();
    }
};

struct Child
{
    pid_t pid = -1;
    int pidFd = -1; // -1 where the kernel has no pidfd_open
    int errorFd = -1;
    bool exited = false;
    int exitCode = 0;
    std::string error;
    std::optional<AsyncResultSource<ProcessExit>> source; // reset once completed
    std::shared_ptr<CancelFlag> cancel = std::make_shared<CancelFlag>();
    std::unique_ptr<std::stop_callback<OnStop>> stopCallback;

    ~Child()
    {
        if (pidFd >= 0)
            ::close(pidFd);
        if (errorFd >= 0)
            ::close(errorFd);
    }
};

// Completing runs the caller's continuation here; one that throws ends the process.
template <typename Complete> void CompleteOrTerminate(Complete&& complete) noexcept
{
    complete();
}

// The one thread that waits for all children. Created on first use and never destroyed, so it
// cannot be torn down under a child that is still running at exit; it touches only its own heap
// state and the results it completes.
class ChildWatcher
{
public:
    static ChildWatcher& Instance()
    {
        static ChildWatcher* const watcher = new ChildWatcher();
        return *watcher;
    }

    void Add(std::unique_ptr<Child> child)
    {
        {
            std::lock_guard lock(m_mutex);
            m_incoming.push_back(std::move(child));
        }
        Wake();
    }

    void Wake() noexcept
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
    }

private:
    ChildWatcher()
    {
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
        std::thread([this] { Run(); }).detach();
    }

    void Run()
    {
        std::vector<std::unique_ptr<Child>> children;
        std::vector<pollfd> fds;
        for (;;) {
            fds.assign(1, pollfd{m_wakeFd, POLLIN, 0});
            bool pollForExits = false;
            for (const auto& child : children) {
                if (!child->exited) {
                    if (child->pidFd >= 0)
                        fds.push_back(pollfd{child->pidFd, POLLIN, 0});
                    else
                        pollForExits = true;
                }
                if (child->errorFd >= 0)
                    fds.push_back(pollfd{child->errorFd, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), pollForExits ? ReapPollMilliseconds : -1) < 0 &&
                errno != EINTR)
                continue;
            std::uint64_t wakes = 0;
            [[maybe_unused]] const auto read = ::read(m_wakeFd, &wakes, sizeof wakes);
            // Only now: a wake-up just consumed may have been for a child added since the poll
            // started, and that child must be looked at before the next poll.
            {
                std::lock_guard lock(m_mutex);
                for (auto& child : m_incoming)
                    children.push_back(std::move(child));
                m_incoming.clear();
            }

            // Children are few: look at each of them on every wake-up.
            for (auto& child : children)
                Service(*child);
            std::erase_if(children, [](const auto& c) { return c->exited && c->errorFd < 0; });
            CloseOldestLingering(children);
        }
    }

    static void Service(Child& child)
    {
        DrainError(child);
        if (!child.exited)
            TryReap(child);
        if (!child.source)
            return;
        // A stop request wins over an exit seen in the same round, as it was asked first.
        if (child.cancel->requested.load(std::memory_order_acquire)) {
            Finish(child, [](AsyncResultSource<ProcessExit>& source) {
                source.SetException(std::make_exception_ptr(OperationCanceled()));
            });
        } else if (child.exited) {
            DrainError(child); // what it wrote just before exiting
            Finish(child, [&](AsyncResultSource<ProcessExit>& source) {
                if (child.exitCode < 0)
                    source.SetException(std::make_exception_ptr(
                        std::system_error(ECHILD, std::generic_category())));
                else
                    source.SetValue(ProcessExit{child.exitCode, std::move(child.error)});
            });
        }
    }

    template <typename Complete> static void Finish(Child& child, Complete&& complete)
    {
        // Waits for a stop callback running on another thread; it takes no lock, so this is
        // short.
        child.stopCallback.reset();
        AsyncResultSource<ProcessExit> source = std::move(*child.source);
        child.source.reset();
        CompleteOrTerminate([&] { complete(source); });
    }

    static void TryReap(Child& child)
    {
        int status = 0;
        const pid_t reaped = ::waitpid(child.pid, &status, WNOHANG);
        if (reaped == 0 || (reaped < 0 && errno == EINTR))
            return;
        child.exited = true;
        if (child.pidFd >= 0) {
            ::close(child.pidFd);
            child.pidFd = -1;
        }
        if (reaped < 0)
            child.exitCode = -1; // reaped by someone else: its status is lost
        else if (WIFEXITED(status))
            child.exitCode = WEXITSTATUS(status);
        else
            child.exitCode = 128 + WTERMSIG(status);
    }

    static void DrainError(Child& child)
    {
        char buffer[4096];
        // Bounded, so that a child writing without pause cannot keep the watcher here.
        for (int reads = 0; child.errorFd >= 0 && reads < 64; ++reads) {
            const ssize_t got = ::read(child.errorFd, buffer, sizeof buffer);
            if (got > 0) {
                // Once the result is out, what holders of the pipe still write is dropped.
                if (child.source && child.error.size() < ProcessRunner::StandardErrorLimit)
                    child.error.append(
                        buffer, std::min(static_cast<std::size_t>(got),
                                         ProcessRunner::StandardErrorLimit - child.error.size()));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && errno == EAGAIN)
                return;
            ::close(child.errorFd); // end of file, or a read error
            child.errorFd = -1;
        }
    }

    static void CloseOldestLingering(std::vector<std::unique_ptr<Child>>& children)
    {
        std::size_t lingering = 0;
        for (const auto& child : children)
            lingering += child->exited ? 1 : 0;
        // Children are kept in start order, so the first ones are the oldest.
        for (auto& child : children) {
            if (lingering <= MaxLingeringPipes)
                break;
            if (child->exited) {
                ::close(child->errorFd);
                child->errorFd = -1;
                --lingering;
            }
        }
        std::erase_if(children, [](const auto& c) { return c->exited && c->errorFd < 0; });
    }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Child>> m_incoming; // guarded by m_mutex
    int m_wakeFd = -1;
};

void WakeWatcher()
{
    ChildWatcher::Instance().Wake();
}

class SpawnSettings
{
public:
    explicit SpawnSettings(int errorWriteFd)
    {
        ::posix_spawn_file_actions_init(&m_actions);
        ::posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&m_actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_adddup2(&m_actions, errorWriteFd, 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Descriptors that others opened without close-on-exec stay out of the child too.
        ::posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
#endif
        ::posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigmask(&m_attributes, &none);
        sigset_t all;
        sigfillset(&all);
        ::posix_spawnattr_setsigdefault(&m_attributes, &all);
        ::posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings()
    {
        ::posix_spawn_file_actions_destroy(&m_actions);
        ::posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* Actions() const
    {
        return &m_actions;
    }
    const posix_spawnattr_t* Attributes() const
    {
        return &m_attributes;
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

} // namespace

AsyncResult<ProcessExit> ProcessRunner::Start(const std::string& program,
                                              const std::vector<std::string>& arguments,
                                              std::stop_token token)
{
    if (token.stop_requested()) {
        AsyncResultSource<ProcessExit> canceled;
        canceled.SetException(std::make_exception_ptr(OperationCanceled()));
        return canceled.Result();
    }
    // Started first, so that it exists before any stop callback can wake it.
    ChildWatcher& watcher = ChildWatcher::Instance();

    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category());

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    int error = 0;
    {
        const SpawnSettings settings(errorPipe[1]);
        error = ::posix_spawnp(&pid, program.c_str(), settings.Actions(), settings.Attributes(),
                               argv.data(), environ);
    }
    ::close(errorPipe[1]);
    if (error != 0) {
        ::close(errorPipe[0]);
        throw std::system_error(error, std::generic_category());
    }

    auto child = std::make_unique<Child>();
    child->pid = pid;
    child->errorFd = errorPipe[0];
    ::fcntl(child->errorFd, F_SETFL, O_NONBLOCK);
    // Always close-on-exec. Fails on old kernels; exits are then polled for.
    child->pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    child->source.emplace();
    AsyncResult<ProcessExit> result = child->source->Result();
    if (token.stop_possible())
        child->stopCallback =
            std::make_unique<std::stop_callback<OnStop>>(token, OnStop{child->cancel});
    watcher.Add(std::move(child));
    return result;
}

} // namespace harkel::core
