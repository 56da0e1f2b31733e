#pragma once

#include "Core/Scanning/MountInfo.h"

#include <QString>
#include <optional>

namespace harkel::ui {

// One disk of the pick-disk dialog: its mount point, label, a line of facts and how full it is.
// A plain copy of the mount; every member is computed when read, and nothing is announced.
//
// UI thread only. The dialog's answer is Mount().Path, the mount point's exact bytes; Path()
// is for showing only.
class DiskOptionViewModel
{
public:
    explicit DiskOptionViewModel(core::MountInfo mount);

    const core::MountInfo& Mount() const { return m_mount; }
    QString Path() const;
    std::optional<QString> Label() const;
    // A label that is present and not empty.
    bool HasLabel() const;
    // "[ext4, SSD, 300.0 GB used / 500.0 GB]", or "[nfs4, 1.0 TB] (network)" for a network mount
    // without free-space figures.
    QString MetaLabel() const;
    // Free-space figures exist and the size is above 0.
    bool HasCapacity() const;
    // The used share in percent (0 to 100; free space above the size counts as none used);
    // 0 without capacity.
    double UsedPercent() const;

    // "HDD", "SSD", "NVMe", or empty for an unknown medium.
    static QString MediaTag(core::MediaKind kind);

private:
    core::MountInfo m_mount;
};

} // namespace harkel::ui
