#pragma once

// Test helpers (header only) for driving the program's dialogs as a user does.

#include "Core/Scanning/MountInfo.h"
#include "UI/ViewModels/ISelectableItem.h"
#include "UI/ViewModels/PropertiesViewModel.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace harkel::test {

// A named part of a dialog; fails the test when there is none.
template <typename T> T* Part(const QWidget& dialog, const char* name)
{
    T* part = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(part, nullptr) << name;
    return part;
}

// Presses a key where the dialog's keyboard focus is (on the dialog when nothing has it), so
// that a key the focused control leaves alone reaches the dialog, as typing does.
inline void PressKey(QDialog& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, key, modifiers);
}

// Closes the dialog the way the window manager's close command does.
inline void CloseByWindowManager(QDialog& dialog)
{
    dialog.close();
}

// How a dialog ended: the code it finished with, if it did.
class FinishRecorder
{
public:
    explicit FinishRecorder(QDialog& dialog)
    {
        QObject::connect(&dialog, &QDialog::finished, &dialog, [this](int code) { Code = code; });
    }
    std::optional<int> Code;
};

// One way of acting on a dialog, named for the failure message.
struct DialogAction
{
    const char* what;
    std::function<void(QDialog&)> act;
};

// The ways every dialog without an answer closes: its closing button, Enter, Escape and the
// window manager; more may be added.
inline std::vector<DialogAction> ClosingActions(const char* closeButton,
                                                std::vector<DialogAction> more = {})
{
    std::vector<DialogAction> actions{
        {closeButton, [closeButton](QDialog& d) { Part<QPushButton>(d, closeButton)->click(); }},
        {"Enter", [](QDialog& d) { PressKey(d, Qt::Key_Return); }},
        {"Escape", [](QDialog& d) { PressKey(d, Qt::Key_Escape); }},
        {"the window manager", [](QDialog& d) { CloseByWindowManager(d); }},
    };
    actions.insert(actions.end(), more.begin(), more.end());
    return actions;
}

// Opens a new shown dialog for each action, acts and expects it closed.
inline void ExpectEachCloses(const std::function<std::unique_ptr<QDialog>()>& open,
                             const std::vector<DialogAction>& actions)
{
    for (const DialogAction& action : actions) {
        std::unique_ptr<QDialog> dialog = open();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        FinishRecorder finished(*dialog);
        action.act(*dialog);
        EXPECT_TRUE(finished.Code) << action.what;
        EXPECT_FALSE(dialog->isVisible()) << action.what;
    }
}

// An item of the size tree as the properties view sees it.
struct SampleItem final : ui::ISelectableItem
{
    QString Path;
    std::int64_t Size = 0;
    std::optional<std::int64_t> Count; // present: a folder

    QString Name() const override { return Path.section(QLatin1Char('/'), -1); }
    std::string FullPath() const override { return Path.toStdString(); }
    QString DisplayPath() const override { return Path; }
    std::int64_t SizeBytes() const override { return Size; }
    bool IsDirectory() const override { return Count.has_value(); }
    std::optional<std::int64_t> ItemCount() const override { return Count; }
};

// The properties of an item, modified 2023-11-14T22:13:20Z, plain attributes.
inline ui::PropertiesViewModel SampleProperties(const QString& path, std::int64_t size,
                                                std::optional<std::int64_t> count)
{
    SampleItem item;
    item.Path = path;
    item.Size = size;
    item.Count = count;
    const core::FileAttributesResolver::Result entry{1'700'000'000LL * 10'000'000,
                                                     core::FileAttributesResolver::Normal};
    return ui::PropertiesViewModel::FromItem(item, entry);
}

inline core::MountInfo SampleMount(std::string path, bool network = false,
                                   std::optional<std::int64_t> freeBytes = std::nullopt)
{
    core::MountInfo mount;
    mount.Path = std::move(path);
    mount.FilesystemType = network ? "nfs4" : "ext4";
    mount.SizeBytes = std::int64_t(500) << 30;
    mount.IsNetworkMount = network;
    mount.FreeBytes = freeBytes;
    return mount;
}

} // namespace harkel::test
