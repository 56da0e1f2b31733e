#include "UI/Util/DeferredPlatformShell.h"

#include "Core/Platform/PlatformShellFactory.h"

#include <QMetaObject>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace harkel::ui {

// Shared by the shell object (UI thread) and the making thread. The making thread writes
// Shell or Error once, under the mutex, and then only posts to the shell; everything else is the
// UI thread's.
struct DeferredPlatformShell::State
{
    std::mutex Mutex;
    bool Made = false;                           // guarded by Mutex
    std::shared_ptr<core::IPlatformShell> Shell; // guarded by Mutex until Made
    std::exception_ptr Error;                    // guarded by Mutex until Made
    // The shell while it lives: set by the constructor, cleared by the destructor. The making
    // thread posts to it only while holding Mutex, so its post never meets a shell (nor an
    // application) on its way out. Guarded by Mutex.
    DeferredPlatformShell* Owner = nullptr;

    // UI thread only.
    bool Ready = false; // OnMade ran
    std::vector<std::function<void()>> Waiting;
};

DeferredPlatformShell::DeferredPlatformShell(Factory factory, QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>())
{
    if (!factory)
        factory = [] { return core::PlatformShellFactory::Create(); };
    m_state->Owner = this;
    std::thread([state = m_state, factory = std::move(factory)] {
        std::shared_ptr<core::IPlatformShell> shell;
        std::exception_ptr error;
        try {
            shell = factory();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(state->Mutex);
        state->Shell = std::move(shell);
        state->Error = error;
        state->Made = true;
        // The UI thread takes it from here. The post goes to the shell itself, which cannot be
        // destroyed while the lock is held; should it be destroyed before the post is delivered,
        // the post goes with it.
        if (DeferredPlatformShell* owner = state->Owner)
            QMetaObject::invokeMethod(owner, &DeferredPlatformShell::OnMade, Qt::QueuedConnection);
    }).detach();
}

DeferredPlatformShell::~DeferredPlatformShell()
{
    const std::lock_guard lock(m_state->Mutex);
    m_state->Owner = nullptr;
}

bool DeferredPlatformShell::IsReady() const
{
    return m_state->Ready;
}

void DeferredPlatformShell::OnMade()
{
    {
        // The post that brought us here already orders the making thread's writes before the
        // reads below, but through Qt's queue, out of ThreadSanitizer's sight; the lock it
        // wrote them under orders them in plain view.
        const std::lock_guard lock(m_state->Mutex);
    }
    m_state->Ready = true;
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_state->Waiting);
    for (auto& call : waiting)
        call();
    emit Ready();
}

bool DeferredPlatformShell::SupportsTrash() const
{
    if (!m_state->Ready)
        return true;
    return m_state->Shell && m_state->Shell->SupportsTrash();
}

bool DeferredPlatformShell::SupportsNativeProperties() const
{
    return m_state->Ready && m_state->Shell && m_state->Shell->SupportsNativeProperties();
}

bool DeferredPlatformShell::SupportsElevation() const
{
    return m_state->Ready && m_state->Shell && m_state->Shell->SupportsElevation();
}

template <typename T>
core::AsyncResult<T>
DeferredPlatformShell::Forward(std::function<core::AsyncResult<T>(core::IPlatformShell&)> call)
{
    if (m_state->Ready) {
        if (m_state->Error)
            std::rethrow_exception(m_state->Error);
        return call(*m_state->Shell);
    }
    core::AsyncResultSource<T> source;
    m_state->Waiting.push_back([state = m_state, call = std::move(call), source]() mutable {
        try {
            if (state->Error)
                std::rethrow_exception(state->Error);
            core::AsyncResult<T> result = call(*state->Shell);
            result.OnReady([result, source]() mutable {
                if (std::exception_ptr error = result.Error())
                    source.SetException(error);
                else if constexpr (std::is_void_v<T>)
                    source.SetValue();
                else
                    source.SetValue(result.Get());
            });
        } catch (...) {
            source.SetException(std::current_exception());
        }
    });
    return source.Result();
}

core::AsyncResult<void> DeferredPlatformShell::OpenFolderAsync(const std::string& path,
                                                               std::stop_token token)
{
    return Forward<void>(
        [path, token](core::IPlatformShell& shell) { return shell.OpenFolderAsync(path, token); });
}

core::AsyncResult<void> DeferredPlatformShell::OpenFileAsync(const std::string& path,
                                                             std::stop_token token)
{
    return Forward<void>(
        [path, token](core::IPlatformShell& shell) { return shell.OpenFileAsync(path, token); });
}

core::AsyncResult<void> DeferredPlatformShell::DeleteToTrashAsync(const std::string& path,
                                                                  const core::ScannedItem& scanned,
                                                                  std::stop_token token)
{
    // Asked before the shell was made, on the strength of the provisional answer: the rule of
    // the file operations decides once the shell is there.
    const bool provisional = !m_state->Ready;
    return Forward<void>([path, scanned, token, provisional](core::IPlatformShell& shell) {
        if (provisional && !shell.SupportsTrash())
            return shell.DeletePermanentAsync(path, scanned, token);
        return shell.DeleteToTrashAsync(path, scanned, token);
    });
}

core::AsyncResult<void>
DeferredPlatformShell::DeletePermanentAsync(const std::string& path,
                                            const core::ScannedItem& scanned, std::stop_token token)
{
    return Forward<void>([path, scanned, token](core::IPlatformShell& shell) {
        return shell.DeletePermanentAsync(path, scanned, token);
    });
}

core::AsyncResult<void> DeferredPlatformShell::ShowPropertiesAsync(const std::string& path,
                                                                   std::stop_token token)
{
    return Forward<void>([path, token](core::IPlatformShell& shell) {
        return shell.ShowPropertiesAsync(path, token);
    });
}

core::AsyncResult<bool> DeferredPlatformShell::RelaunchElevated(std::optional<std::string> argument)
{
    return Forward<bool>([argument = std::move(argument)](core::IPlatformShell& shell) {
        return shell.RelaunchElevated(argument);
    });
}

} // namespace harkel::ui
