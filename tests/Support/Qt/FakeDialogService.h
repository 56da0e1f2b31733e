#pragma once

// A dialog service for headless tests (header only). Records every request and answers with
// what the test set; dialogs close at once, or stay open until Release when Hold is set.

#include "Core/Platform/AsyncResult.h"
#include "UI/Util/AwaitCore.h"
#include "UI/ViewModels/IDialogService.h"
#include "UI/ViewModels/PropertiesViewModel.h"
#include "UI/ViewModels/ScanIssuesViewModel.h"

#include <functional>
#include <stdexcept>

namespace harkel::test {

class FakeDialogService final : public ui::IDialogService
{
public:
    struct Confirmation
    {
        QString Name;
        std::int64_t SizeBytes = 0;
        std::optional<std::int64_t> ItemCount;

        bool operator==(const Confirmation&) const = default;
    };

    struct Error
    {
        QString Title;
        QString Message;

        bool operator==(const Error&) const = default;
    };

    QCoro::Task<bool> ConfirmDeleteAsync(QString name, std::int64_t sizeBytes,
                                         std::optional<std::int64_t> itemCount) override
    {
        Confirmations.push_back({std::move(name), sizeBytes, itemCount});
        QCoro::Task<> shown = Shown();
        co_await shown;
        co_return ConfirmAnswer;
    }

    QCoro::Task<> ShowErrorAsync(QString title, QString message) override
    {
        Errors.push_back({std::move(title), std::move(message)});
        QCoro::Task<> shown = Shown();
        co_await shown;
    }

    QCoro::Task<> ShowPropertiesAsync(ui::PropertiesViewModel properties) override
    {
        Properties.push_back(std::move(properties));
        QCoro::Task<> shown = Shown();
        co_await shown;
    }

    QCoro::Task<> ShowScanIssuesAsync(ui::ScanIssuesViewModel issues) override
    {
        ScanIssues.push_back(std::move(issues));
        QCoro::Task<> shown = Shown();
        co_await shown;
    }

    QCoro::Task<std::optional<std::vector<std::string>>>
    SelectMountsAsync(std::vector<core::MountInfo> mounts) override
    {
        MountSelections.push_back(std::move(mounts));
        QCoro::Task<> shown = Shown();
        co_await shown;
        co_return SelectMountsAnswer;
    }

    QCoro::Task<std::optional<std::string>>
    PickDiskAsync(std::vector<core::MountInfo> disks) override
    {
        DiskPicks.push_back(std::move(disks));
        QCoro::Task<> shown = Shown();
        co_await shown;
        co_return PickDiskAnswer;
    }

    QCoro::Task<> ShowSettingsAsync(std::shared_ptr<ui::SettingsViewModel> settings) override
    {
        Settings.push_back(settings);
        if (WhileSettingsOpen)
            WhileSettingsOpen(*settings);
        QCoro::Task<> shown = Shown();
        co_await shown;
    }

    QCoro::Task<std::optional<QString>> PickThemeFileAsync() override
    {
        ++ThemeFilePicks;
        QCoro::Task<> shown = Shown();
        co_await shown;
        co_return PickThemeFileAnswer;
    }

    // Closes every dialog held open; their tasks resume through the event loop.
    void Release()
    {
        std::vector<core::AsyncResultSource<void>> held;
        held.swap(m_held);
        for (auto& close : held)
            close.SetValue();
    }

    // Answers.
    bool ConfirmAnswer = true;
    std::optional<std::vector<std::string>> SelectMountsAnswer;
    std::optional<std::string> PickDiskAnswer;
    std::optional<QString> PickThemeFileAnswer;
    // Runs while the settings dialog is shown, as the user would act on it.
    std::function<void(ui::SettingsViewModel&)> WhileSettingsOpen;
    // Every dialog shown from now on fails with this message instead of showing.
    std::optional<std::string> FailWith;
    // Dialogs stay open until Release.
    bool Hold = false;

    // Requests, in order.
    std::vector<Confirmation> Confirmations;
    std::vector<Error> Errors;
    std::vector<ui::PropertiesViewModel> Properties;
    std::vector<ui::ScanIssuesViewModel> ScanIssues;
    std::vector<std::vector<core::MountInfo>> MountSelections;
    std::vector<std::vector<core::MountInfo>> DiskPicks;
    std::vector<std::shared_ptr<ui::SettingsViewModel>> Settings;
    int ThemeFilePicks = 0;
    // Dialogs shown and not closed yet.
    int OpenCount = 0;

private:
    QCoro::Task<> Shown()
    {
        if (FailWith)
            throw std::runtime_error(*FailWith);
        ++OpenCount;
        if (Hold) {
            core::AsyncResultSource<void> close;
            m_held.push_back(close);
            core::AsyncResult<void> closed = close.Result();
            co_await ui::AwaitCore(std::move(closed));
        }
        --OpenCount;
    }

    std::vector<core::AsyncResultSource<void>> m_held;
};

} // namespace harkel::test
