#pragma once

#include "Core/Model/ScanIssue.h"

#include <QList>
#include <QString>
#include <vector>

namespace harkel::ui {

// One unreadable path of the scan-issues dialog.
class ScanIssueRowViewModel
{
public:
    ScanIssueRowViewModel(QString path, QString kindLabel)
        : m_path(std::move(path)), m_kindLabel(std::move(kindLabel))
    {}

    // The path as shown.
    const QString& Path() const { return m_path; }
    // "Permission denied" or "I/O error".
    const QString& KindLabel() const { return m_kindLabel; }

    bool operator==(const ScanIssueRowViewModel&) const = default;

private:
    QString m_path;
    QString m_kindLabel;
};

// What the scan-issues dialog lists: one row per issue of the scan, sorted by path ignoring
// case (equal paths keep their order), fixed at construction. A plain value: copies are cheap.
//
// UI thread only.
class ScanIssuesViewModel
{
public:
    explicit ScanIssuesViewModel(const std::vector<core::ScanIssue>& issues);

    const QList<ScanIssueRowViewModel>& Rows() const { return m_rows; }

    // "1 item couldn't be read during the scan.", "1,234 items couldn't …" (the count grouped
    // in the current locale).
    QString HeaderText() const;

    // One line per row, "<path>\t<kind>", joined by "\n" with none after the last; empty
    // without rows.
    QString BuildCopyText() const;

private:
    QList<ScanIssueRowViewModel> m_rows;
};

} // namespace harkel::ui
