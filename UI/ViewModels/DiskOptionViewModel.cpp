/*
 * Turns a copied mount record into the texts and figures for one disk entry, deriving each on
 * demand from that record, with the text line and the percentage both computing used space as size
 * minus free, floored at zero.
 */
#include "UI/ViewModels/DiskOptionViewModel.h"

#include "UI/Util/DisplayFormat.h"

#include <QStringList>
#include <algorithm>

namespace harkel::ui {

DiskOptionViewModel::DiskOptionViewModel(core::MountInfo mount) : m_mount(std::move(mount)) {}

QString DiskOptionViewModel::Path() const
{
    return DisplayFormat::FileName(m_mount.Path);
}

std::optional<QString> DiskOptionViewModel::Label() const
{
    // An empty label still comes back as a present, empty string; only HasLabel() tells the two
    // apart.
    if (!m_mount.Label)
        return std::nullopt;
    return QString::fromStdString(*m_mount.Label);
}

bool DiskOptionViewModel::HasLabel() const
{
    return m_mount.Label && !m_mount.Label->empty();
}

QString DiskOptionViewModel::MetaLabel() const
{
    QStringList parts{QString::fromStdString(m_mount.FilesystemType)};
    // MediaTag gives an empty string for Unknown, which the join would show as a stray ", , ".
    if (m_mount.Media != core::MediaKind::Unknown)
        parts.append(MediaTag(m_mount.Media));
    if (m_mount.FreeBytes) {
        const std::int64_t used = std::max<std::int64_t>(0, m_mount.SizeBytes - *m_mount.FreeBytes);
        parts.append(DisplayFormat::Bytes(used) + QStringLiteral(" used / ") +
                     DisplayFormat::Bytes(m_mount.SizeBytes));
    } else {
        parts.append(DisplayFormat::Bytes(m_mount.SizeBytes));
    }
    QString text = QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    if (m_mount.IsNetworkMount)
        text += QStringLiteral(" (network)");
    return text;
}

bool DiskOptionViewModel::HasCapacity() const
{
    // Tests that the figure is present, not its value: a full disk with 0 bytes free has capacity
    // and reads 100 percent.
    return m_mount.FreeBytes && m_mount.SizeBytes > 0;
}

double DiskOptionViewModel::UsedPercent() const
{
    // Guards both the dereference of FreeBytes and the division by SizeBytes below.
    if (!HasCapacity())
        return 0.0;
    const std::int64_t used = std::max<std::int64_t>(0, m_mount.SizeBytes - *m_mount.FreeBytes);
    // Converted before multiplying, so the product cannot overflow 64 bits and fractions survive:
    // size 500, free 300 gives 200 * 100.0 / 500 = 40.0.
    return static_cast<double>(used) * 100.0 / static_cast<double>(m_mount.SizeBytes);
}

QString DiskOptionViewModel::MediaTag(core::MediaKind kind)
{
    switch (kind) {
    case core::MediaKind::Hdd:
        return QStringLiteral("HDD");
    case core::MediaKind::Ssd:
        return QStringLiteral("SSD");
    case core::MediaKind::Nvme:
        return QStringLiteral("NVMe");
    default:
        return {};
    }
}

} // namespace harkel::ui
