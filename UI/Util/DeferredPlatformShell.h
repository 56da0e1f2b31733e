#pragma once

#include "Core/Platform/IPlatformShell.h"

#include <QObject>
#include <functional>
#include <memory>

namespace harkel::ui {

// A platform shell made on a thread of its own, so that nothing on the UI thread waits for the
// shell's start-up probes (on Linux "which" for the desktop tools, up to seconds on a stalled
// system).
//
// Until the shell is made, the questions are answered at once from what is known: no native
// properties window and no elevation, and a trash (see below). An operation asked for meanwhile
// is handed on once the shell is there, on the UI thread; its result completes then. Ready is
// announced on the UI thread when the shell is made (or failed to be), so that views showing
// its answers can read them again.
//
// The trash: the file operations delete to the trash when the shell has one and permanently
// otherwise, after one confirmation that is the same either way. Before the shell is made,
// SupportsTrash answers true, and a trash request waits for the shell and then follows that
// same rule, so a delete never goes past a trash that turns out to exist.
//
// A failure to make the shell fails every operation with that error; the questions answer
// false. UI thread only, like any shell; the making thread touches only the shared state it
// holds, and announces the shell by a post to this object while it lives (never to the
// application, which may be on its way out). Destroying it does not wait for the making: a thread
// still probing ends on its own.
class DeferredPlatformShell final : public QObject, public core::IPlatformShell
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<core::IPlatformShell>()>;

    // Default: PlatformShellFactory::Create.
    explicit DeferredPlatformShell(Factory factory = {}, QObject* parent = nullptr);
    ~DeferredPlatformShell() override;

    // The shell is made (or failed to be) and Ready was announced.
    bool IsReady() const;

    bool SupportsTrash() const override;
    bool SupportsNativeProperties() const override;
    bool SupportsElevation() const override;

    core::AsyncResult<void> OpenFolderAsync(const std::string& path,
                                            std::stop_token token) override;
    core::AsyncResult<void> OpenFileAsync(const std::string& path, std::stop_token token) override;
    core::AsyncResult<void> DeleteToTrashAsync(const std::string& path,
                                               const core::ScannedItem& scanned,
                                               std::stop_token token) override;
    core::AsyncResult<void> DeletePermanentAsync(const std::string& path,
                                                 const core::ScannedItem& scanned,
                                                 std::stop_token token) override;
    core::AsyncResult<void> ShowPropertiesAsync(const std::string& path,
                                                std::stop_token token) override;
    core::AsyncResult<bool> RelaunchElevated(std::optional<std::string> argument) override;

signals:
    // The shell is made (or failed to be); its answers may have changed.
    void Ready();

private:
    struct State;

    // The call at once when the shell is ready; else once it is. A failed shell fails it.
    template <typename T>
    core::AsyncResult<T> Forward(std::function<core::AsyncResult<T>(core::IPlatformShell&)> call);
    void OnMade();

    std::shared_ptr<State> m_state;
};

} // namespace harkel::ui
