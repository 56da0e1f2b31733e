/*
 * Derives what a list row shows from the values stored at construction: names decoded from raw
 * bytes, sizes and percentages as text, and the path built from the parent directory on each call.
 */
#include "UI/ViewModels/ListRowViewModel.h"

#include "Core/Model/DirectoryNode.h"
#include "Core/Platform/ByteFormatter.h"

#include <QFile>
#include <QLocale>
#include <cmath>

namespace harkel::ui {

ListRowViewModel::ListRowViewModel(std::string name, std::shared_ptr<core::DirectoryNode> parent,
                                   std::shared_ptr<core::DirectoryNode> node,
                                   std::int64_t sizeBytes, std::int64_t itemCount,
                                   double percentOfParent, bool isDirectory, bool hasIssues)
    : m_name(std::move(name)), m_parent(std::move(parent)), m_node(std::move(node)),
      m_sizeBytes(sizeBytes), m_itemCount(itemCount), m_percentOfParent(percentOfParent),
      m_isDirectory(isDirectory), m_hasIssues(hasIssues)
{}

QString ListRowViewModel::Name() const
{
    // A null string marks a name not decoded yet. The cache is filled without a lock, so other
    // threads must read NameBytes() instead.
    if (m_displayName.isNull() && !m_name.empty())
        m_displayName = QFile::decodeName(QByteArray::fromStdString(m_name));
    return m_displayName;
}

std::optional<std::int64_t> ListRowViewModel::ItemCount() const
{
    // m_itemCount also holds a number for files, for the list's column; here it is hidden.
    if (!m_isDirectory)
        return std::nullopt;
    return m_itemCount;
}

QString ListRowViewModel::SizeFormatted() const
{
    return QString::fromStdString(core::ByteFormatter::Format(m_sizeBytes));
}

QString ListRowViewModel::PercentFormatted() const
{
    // Rounded here so that a tie goes away from zero (12.5 gives 13) whatever the formatter's
    // own rule.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(std::round(m_percentOfParent), 'f', 0) + QLatin1Char('%');
}

std::string ListRowViewModel::FullPath() const
{
    // "/home" and "a" give "/home/a", while the root "/" and "etc" give "/etc", not "//etc".
    // Without a parent the name stands alone.
    std::string path = m_parent ? m_parent->FullPath() : std::string();
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += m_name;
    return path;
}

QString ListRowViewModel::DisplayPath() const
{
    return QFile::decodeName(QByteArray::fromStdString(FullPath()));
}

} // namespace harkel::ui
