// MainWindowViewModel: the commands on the selected item, the scan issues and the settings.
#include "Core/Model/DirectoryNode.h"
#include "Core/Scanning/ScanSession.h"
#include "UI/Theming/ThemeManager.h"
#include "UI/ViewModels/FileOpsService.h"
#include "UI/ViewModels/IClipboard.h"
#include "UI/ViewModels/IDialogService.h"
#include "UI/ViewModels/ListRowViewModel.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/ScanIssuesViewModel.h"
#include "UI/ViewModels/ScanProgressViewModel.h"
#include "UI/ViewModels/SettingsViewModel.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace harkel::ui {

bool MainWindowViewModel::IsInsideScanRoot(const std::string& path, const std::string& scanRoot)
{
    // Byte for byte: a Linux path is case-sensitive, and a looser match could let a delete
    // reach outside what was scanned.
    try {
        const std::optional<std::string> item = AbsolutePathWithoutTrailingSeparators(path);
        const std::optional<std::string> root = AbsolutePathWithoutTrailingSeparators(scanRoot);
        if (!item || !root)
            return false;
        if (*item == *root)
            return true;
        const std::string prefix = *root == "/" ? *root : *root + '/';
        return item->starts_with(prefix);
    } catch (...) {
        return false;
    }
}

namespace {

bool IsSameOrBelow(const core::DirectoryNode& node, const core::DirectoryNode& directory)
{
    for (const core::DirectoryNode* step = &node; step; step = step->Parent())
        if (step == &directory)
            return true;
    return false;
}

} // namespace

QCoro::Task<> MainWindowViewModel::DeleteAsync()
{
    if (!m_fileOps || !m_selectedItem || !m_scanRoot)
        co_return;
    const ItemPtr item = m_selectedItem;
    if (!IsInsideScanRoot(item->FullPath(), *m_scanRoot))
        co_return;
    // The directory that goes, from the tree or the list (null for a file), and where the tree's
    // selection goes when it is that directory or lies below it.
    NodePtr directory;
    if (const auto* wrapper = dynamic_cast<const DirectoryNodeViewModel*>(item.get()))
        directory = wrapper->Node();
    else if (const auto* row = dynamic_cast<const ListRowViewModel*>(item.get()))
        directory = row->Node();
    const NodePtr parent =
        directory && directory->Parent() ? NodePtr(directory, directory->Parent()) : nullptr;

    QPointer<MainWindowViewModel> self(this);
    const std::shared_ptr<FileOpsService> fileOps = m_fileOps;
    QCoro::Task<bool> deleting = fileOps->DeleteAsync(item);
    const bool deleted = co_await deleting;
    if (!self || !deleted)
        co_return;
    if (m_rootNode)
        m_progress->NotifyTotalsChanged(m_rootNode->TotalBytes(), m_rootNode->TotalItems());

    // The tree's selection (and with it the treemap's outline of a list row's directory) must
    // not stay on what was deleted: it moves to the deleted directory's parent. The sizes follow
    // at the next refresh.
    DirectoryNodeViewModel::Ptr parentWrapper;
    if (parent && m_selectedNode && IsSameOrBelow(*m_selectedNode->Node(), *directory))
        parentWrapper = FindWrapperByPath(parent, false);
    if (parentWrapper)
        SetSelectedNode(std::move(parentWrapper));
    else
        SetSelectedItem(nullptr);

    // The space the delete gave back.
    QCoro::Task<> refreshing = RefreshDriveStatsAsync();
    co_await refreshing;
}

QCoro::Task<> MainWindowViewModel::OpenFileAsync()
{
    if (!m_fileOps || !m_selectedItem)
        co_return;
    const std::shared_ptr<FileOpsService> fileOps = m_fileOps;
    QCoro::Task<> opening = fileOps->OpenFileAsync(m_selectedItem);
    co_await opening;
}

QCoro::Task<> MainWindowViewModel::OpenFolderAsync()
{
    if (!m_fileOps || !m_selectedItem)
        co_return;
    const std::shared_ptr<FileOpsService> fileOps = m_fileOps;
    QCoro::Task<> opening = fileOps->OpenFolderAsync(m_selectedItem);
    co_await opening;
}

QCoro::Task<> MainWindowViewModel::ShowPropertiesAsync()
{
    if (!m_fileOps || !m_selectedItem)
        co_return;
    const std::shared_ptr<FileOpsService> fileOps = m_fileOps;
    QCoro::Task<> showing = fileOps->ShowPropertiesAsync(m_selectedItem);
    co_await showing;
}

QCoro::Task<> MainWindowViewModel::CopyPathAsync()
{
    if (!m_fileOps || !m_selectedItem)
        co_return;
    // Clipboard text is text: the path as shown (its bytes decoded the way every view shows them).
    const std::shared_ptr<IClipboard> clipboard = m_fileOps->Clipboard();
    QCoro::Task<> copying = clipboard->SetTextAsync(m_selectedItem->DisplayPath());
    co_await copying;
}

QCoro::Task<> MainWindowViewModel::ShowScanIssuesAsync()
{
    if (!m_dialogs || !m_currentSession)
        co_return;
    const std::shared_ptr<IDialogService> dialogs = m_dialogs;
    QCoro::Task<> showing =
        dialogs->ShowScanIssuesAsync(ScanIssuesViewModel(m_currentSession->Issues().Items()));
    co_await showing;
}

QCoro::Task<> MainWindowViewModel::OpenSettingsAsync()
{
    if (!m_dialogs)
        co_return;
    const std::shared_ptr<IDialogService> dialogs = m_dialogs;
    ThemeManager* const themes = m_themes;
    QPointer<MainWindowViewModel> self(this);

    QList<ThemeInfo> themeList;
    if (themes) {
        themeList = themes->EnumerateThemes();
    } else {
        ThemeInfo configured;
        configured.Name = m_config.ThemeName.value_or(QString());
        configured.IsBundled = true;
        themeList.append(configured);
    }

    SettingsViewModel::Callbacks callbacks;
    callbacks.SaveConfig = [self](const UserConfig& config) {
        if (!self)
            return;
        self->m_config = config;
        self->SaveConfig();
    };
    callbacks.ShowError = [dialogs](const QString& title, const QString& message) {
        return dialogs->ShowErrorAsync(title, message);
    };
    if (themes) {
        callbacks.ApplyTheme = [themes](const QString& name) -> std::optional<QString> {
            QString error;
            if (themes->TryApplyTheme(name, error))
                return std::nullopt;
            return error;
        };
        callbacks.ApplyDensity = [themes](DensityPreset preset) -> std::optional<QString> {
            const DensityPreset previous = themes->Density();
            themes->SetDensity(preset);
            QString error;
            if (themes->TryApplyTheme(themes->CurrentThemeName(), error))
                return std::nullopt;
            themes->SetDensity(previous);
            return error;
        };
        callbacks.PickThemeFile = [dialogs] { return dialogs->PickThemeFileAsync(); };
        // The picked file is read, checked and copied on the pool: it may sit on a dead mount.
        // The job holds its own copy of the folder, not the manager, which may be gone (the
        // window closed) before the job ends.
        callbacks.ImportTheme = [folder = themes->UserThemesDirectory()](
                                    QString path) -> QCoro::Task<SettingsViewModel::ImportResult> {
            QFuture<SettingsViewModel::ImportResult> importing = QtConcurrent::run([folder, path] {
                QString name;
                QString error;
                if (ThemeManager::TryImportThemeInto(folder, path, name, error))
                    return SettingsViewModel::ImportResult{name, std::nullopt};
                return SettingsViewModel::ImportResult{std::nullopt, error};
            });
            co_return co_await importing;
        };
        callbacks.ListThemes = [themes] { return themes->EnumerateThemes(); };
    }

    auto settings =
        std::make_shared<SettingsViewModel>(m_config, std::move(themeList), std::move(callbacks));
    QCoro::Task<> showing = dialogs->ShowSettingsAsync(std::move(settings));
    co_await showing;
}

} // namespace harkel::ui
