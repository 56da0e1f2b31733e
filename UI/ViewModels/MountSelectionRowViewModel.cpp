#include "UI/ViewModels/MountSelectionRowViewModel.h"

#include "UI/Util/DisplayFormat.h"

namespace harkel::ui {

MountSelectionRowViewModel::MountSelectionRowViewModel(core::MountInfo mount, QObject* parent)
    : ViewModelBase(parent), m_mount(std::move(mount))
{}

void MountSelectionRowViewModel::SetIsChecked(bool value)
{
    SetField(m_isChecked, value, QStringLiteral("IsChecked"));
}

QString MountSelectionRowViewModel::Path() const
{
    return DisplayFormat::FileName(m_mount.Path);
}

std::optional<QString> MountSelectionRowViewModel::Label() const
{
    if (!m_mount.Label)
        return std::nullopt;
    return QString::fromStdString(*m_mount.Label);
}

bool MountSelectionRowViewModel::HasLabel() const
{
    return m_mount.Label && !m_mount.Label->empty();
}

QString MountSelectionRowViewModel::MetaLabel() const
{
    return QLatin1Char('[') + QString::fromStdString(m_mount.FilesystemType) +
           QStringLiteral(", ") + DisplayFormat::Bytes(m_mount.SizeBytes) + QLatin1Char(']');
}

} // namespace harkel::ui
