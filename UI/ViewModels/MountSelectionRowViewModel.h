#pragma once

#include "Core/Scanning/MountInfo.h"
#include "UI/ViewModels/ViewModelBase.h"

#include <optional>
#include <vector>

namespace harkel::ui {

// One mount below the scan folder in the select-mounts dialog: whether the scan may enter it
// (IsChecked, the only thing that changes, announced as IsCheckedProperty) and what to show
// about it.
// Unchecked at construction; the dialog sets the start value.
//
// UI thread only. Mount().Path is the mount point's exact bytes (what the dialog answers);
// Path() is for showing only.
class MountSelectionRowViewModel final : public ViewModelBase
{
    Q_OBJECT

public:
    static inline const QString IsCheckedProperty = QStringLiteral("IsChecked");

    QStringList AnnouncedProperties() const override { return {IsCheckedProperty}; }

    explicit MountSelectionRowViewModel(core::MountInfo mount, QObject* parent = nullptr);

    const core::MountInfo& Mount() const { return m_mount; }
    bool IsChecked() const { return m_isChecked; }
    void SetIsChecked(bool value);

    QString Path() const;
    std::optional<QString> Label() const;
    bool HasLabel() const;
    // "[ext4, 2.0 GB]": the file-system type and the size.
    QString MetaLabel() const;

    // Keeps the rows of one dialog from offering a choice the scan would ignore: a mount inside
    // another is reached only through it, so unchecking a row unchecks the rows inside it and
    // checking a row checks the rows it lies in, from now on and at once (a row inside an
    // unchecked one starts unchecked). The rows must outlive the links (same parent).
    static void LinkNested(const std::vector<MountSelectionRowViewModel*>& rows);

private:
    core::MountInfo m_mount;
    bool m_isChecked = false;
};

} // namespace harkel::ui
