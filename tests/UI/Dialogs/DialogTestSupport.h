#pragma once

// Test helpers (header only) for driving the program's dialogs as a user does.

#include "Core/Scanning/MountInfo.h"
#include "UI/ViewModels/ISelectableItem.h"
#include "UI/ViewModels/PropertiesViewModel.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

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
