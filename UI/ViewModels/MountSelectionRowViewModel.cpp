/*
 * Presents one mount as display text plus a check state, and ties the check states of nested
 * mounts together. The text is built from the stored mount on each call, while LinkNested connects
 * rows pairwise through their change signals.
 */
#include "UI/ViewModels/MountSelectionRowViewModel.h"

#include "UI/Util/DisplayFormat.h"

namespace harkel::ui {

MountSelectionRowViewModel::MountSelectionRowViewModel(core::MountInfo mount, QObject* parent)
    : ViewModelBase(parent), m_mount(std::move(mount))
{}

void MountSelectionRowViewModel::SetIsChecked(bool value)
{
    SetField(m_isChecked, value, IsCheckedProperty);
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
    // A label that is present but empty counts as none here, although Label() still returns it as
    // an empty string.
    return m_mount.Label && !m_mount.Label->empty();
}

QString MountSelectionRowViewModel::MetaLabel() const
{
    return QLatin1Char('[') + QString::fromStdString(m_mount.FilesystemType) +
           QStringLiteral(", ") + DisplayFormat::Bytes(m_mount.SizeBytes) + QLatin1Char(']');
}

void MountSelectionRowViewModel::LinkNested(const std::vector<MountSelectionRowViewModel*>& rows)
{
    const auto inside = [](const std::string& path, const std::string& outer) {
        // The strict size test keeps a path from being inside itself and makes the index valid.
        // "/mnt/a" holds "/mnt/a/b" but not "/mnt/ab"; "/" already ends in the separator.
        return path.size() > outer.size() && path.starts_with(outer) &&
               (outer.ends_with('/') || path[outer.size()] == '/');
    };
    for (MountSelectionRowViewModel* outer : rows) {
        for (MountSelectionRowViewModel* inner : rows) {
            if (!inside(inner->Mount().Path, outer->Mount().Path))
                continue;
            const QString checked = IsCheckedProperty;
            connect(outer, &ViewModelBase::PropertyChanged, inner,
                    [outer, inner, checked](const QString& name) {
                        // Unchecking only travels inward and checking only outward, so the two
                        // handlers cannot undo each other.
                        if (name == checked && !outer->IsChecked())
                            inner->SetIsChecked(false);
                    });
            connect(inner, &ViewModelBase::PropertyChanged, outer,
                    [outer, inner, checked](const QString& name) {
                        if (name == checked && inner->IsChecked())
                            outer->SetIsChecked(true);
                    });
            // The handlers react only to later changes, so states set before linking are aligned
            // here.
            if (!outer->IsChecked())
                inner->SetIsChecked(false);
        }
    }
}

} // namespace harkel::ui
