#pragma once

// A platform shell for headless tests (header only). Records every call and completes each
// operation on a thread of its own, as the real shells do, so awaiting code resumes through the
// event loop; or holds the results until the test completes them.

#include "Core/Platform/IPlatformShell.h"
#include "Core/Platform/PathSafety.h"
#include "Core/Platform/PlatformShellException.h"

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace harkel::test {

class FakePlatformShell final : public core::IPlatformShell
{
public:
    struct Call
    {
        std::string Operation; // "OpenFolder", "OpenFile", "DeleteToTrash", "DeletePermanent",
                               // "ShowProperties", "RelaunchElevated"
        std::string Path;      // the argument of RelaunchElevated, empty when absent

        bool operator==(const Call&) const = default;
    };

    ~FakePlatformShell() override { JoinCompleters(); }

    bool SupportsTrash() const override { return Trash; }
    bool SupportsNativeProperties() const override { return NativeProperties; }
    bool SupportsElevation() const override { return Elevation; }

    core::AsyncResult<void> OpenFolderAsync(const std::string& path, std::stop_token) override
    {
        return Operation("OpenFolder", path);
    }
    core::AsyncResult<void> OpenFileAsync(const std::string& path, std::stop_token) override
    {
        return Operation("OpenFile", path);
    }
    core::AsyncResult<void> DeleteToTrashAsync(const std::string& path,
                                               const core::ScannedItem& scanned,
                                               std::stop_token) override
    {
        Scanned.push_back(scanned);
        return Operation("DeleteToTrash", path, GuardDeletes);
    }
    core::AsyncResult<void> DeletePermanentAsync(const std::string& path,
                                                 const core::ScannedItem& scanned,
                                                 std::stop_token) override
    {
        Scanned.push_back(scanned);
        return Operation("DeletePermanent", path, GuardDeletes);
    }
    core::AsyncResult<void> ShowPropertiesAsync(const std::string& path, std::stop_token) override
    {
        return Operation("ShowProperties", path);
    }
    core::AsyncResult<bool> RelaunchElevated(std::optional<std::string> argument) override
    {
        Calls.push_back({"RelaunchElevated", argument.value_or(std::string())});
        core::AsyncResultSource<bool> source;
        Complete([source, answer = RelaunchAnswer]() mutable { source.SetValue(answer); });
        return source.Result();
    }

    // Completes every held operation (on threads of their own).
    void CompleteHeld()
    {
        std::vector<std::function<void()>> held;
        held.swap(m_held);
        for (auto& complete : held)
            m_completers.emplace_back(std::move(complete));
    }

    std::size_t HeldCount() const { return m_held.size(); }

    bool Trash = true;
    bool NativeProperties = false;
    bool Elevation = false;
    bool RelaunchAnswer = false;
    // Operation name → the message of the PlatformShellException it fails with.
    std::map<std::string, std::string> Failures;
    // Operations whose failure is thrown by the call itself instead of through the result.
    bool FailSynchronously = false;
    // Deletes pass the real delete guard first, whose refusal fails the result.
    bool GuardDeletes = false;
    // Keep results pending until CompleteHeld.
    bool Hold = false;

    std::vector<Call> Calls;
    // What each delete was told the scan saw, in call order.
    std::vector<core::ScannedItem> Scanned;

private:
    core::AsyncResult<void> Operation(const char* name, const std::string& path,
                                      bool guarded = false)
    {
        Calls.push_back({name, path});
        core::AsyncResultSource<void> source;
        if (guarded) {
            try {
                core::PathSafety::EnsureSafeToDelete(path);
            } catch (const core::PlatformShellException&) {
                Complete([source, error = std::current_exception()]() mutable {
                    source.SetException(error);
                });
                return source.Result();
            }
        }
        const auto failure = Failures.find(name);
        if (failure == Failures.end()) {
            Complete([source]() mutable { source.SetValue(); });
        } else {
            if (FailSynchronously)
                throw core::PlatformShellException(failure->second);
            Complete([source, message = failure->second]() mutable {
                source.SetException(std::make_exception_ptr(core::PlatformShellException(message)));
            });
        }
        return source.Result();
    }

    void Complete(std::function<void()> complete)
    {
        if (Hold)
            m_held.push_back(std::move(complete));
        else
            m_completers.emplace_back(std::move(complete));
    }

    void JoinCompleters()
    {
        for (std::thread& completer : m_completers)
            completer.join();
        m_completers.clear();
    }

    std::vector<std::function<void()>> m_held;
    std::vector<std::thread> m_completers;
};

} // namespace harkel::test
