/*
 * Turns the issues of a scan into sorted display rows, once, in the constructor. The header and
 * the copied text are built from those rows on each call, so both match what is listed.
 */
#include "UI/ViewModels/ScanIssuesViewModel.h"

#include "Core/Scanning/PlanText.h"
#include "UI/Util/DisplayFormat.h"

#include <algorithm>

namespace harkel::ui {

ScanIssuesViewModel::ScanIssuesViewModel(const std::vector<core::ScanIssue>& issues)
{
    // Ordered by the paths' own text, upper-cased code unit by code unit, so "_x" follows "ab".
    std::vector<const core::ScanIssue*> sorted;
    // Pointers are sorted because the input is const; they are used only within this constructor,
    // while the caller's vector is still alive.
    sorted.reserve(issues.size());
    for (const core::ScanIssue& issue : issues)
        sorted.push_back(&issue);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const core::ScanIssue* a, const core::ScanIssue* b) {
                         return core::PlanText::CompareIgnoreCase(a->Path, b->Path) < 0;
                     });
    m_rows.reserve(static_cast<qsizetype>(sorted.size()));
    for (const core::ScanIssue* issue : sorted) {
        // Display text is made only after sorting, so the order rests on the stored path. Any kind
        // other than PermissionDenied gets the I/O label.
        m_rows.append(ScanIssueRowViewModel(DisplayFormat::FileName(issue->Path),
                                            issue->Kind == core::ScanIssueKind::PermissionDenied
                                                ? QStringLiteral("Permission denied")
                                                : QStringLiteral("I/O error")));
    }
}

QString ScanIssuesViewModel::HeaderText() const
{
    const qsizetype count = m_rows.size();
    // Only a count of 1 is singular; 0 gives "0 items".
    return DisplayFormat::Count(count) + QStringLiteral(" item") +
           (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" couldn't be read during the scan.");
}

QString ScanIssuesViewModel::BuildCopyText() const
{
    QStringList lines;
    lines.reserve(m_rows.size());
    for (const ScanIssueRowViewModel& row : m_rows)
        lines.append(row.Path() + QLatin1Char('\t') + row.KindLabel());
    return lines.join(QLatin1Char('\n'));
}

} // namespace harkel::ui
