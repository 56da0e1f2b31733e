/*
 * Turns scan reports, and later changes of the totals, into a status line and a bar position.
 * NotifyProgress stores each report, NotifyCompleted judges from the last one whether the run
 * finished or was stopped, and NotifyTotalsChanged corrects the figures of an ended run. The texts
 * are built from the stored counts, so the counts have to be set before the text. m_outcome
 * remembers which ending to write again.
 */
#include "UI/ViewModels/ScanProgressViewModel.h"

#include "Core/Model/ScanProgress.h"
#include "Core/Platform/ByteFormatter.h"

#include <QLocale>
#include <algorithm>

namespace harkel::ui {
namespace {

QString FormatBytes(std::int64_t bytes)
{
    return QString::fromStdString(core::ByteFormatter::Format(bytes));
}

// A count in grouped thousands, also where the locale would leave grouping out ("C").
QString FormatCount(std::int64_t count)
{
    QLocale locale;
    // Changes this local copy only; the other number options are kept.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<qlonglong>(count));
}

QString IdleText()
{
    return QStringLiteral("Idle");
}

} // namespace

ScanProgressViewModel::ScanProgressViewModel(QObject* parent)
    : ViewModelBase(parent), m_statusText(IdleText())
{}

void ScanProgressViewModel::SetStatusText(const QString& value)
{
    SetField(m_statusText, value, StatusTextProperty);
}

void ScanProgressViewModel::SetTotalBytes(std::int64_t value)
{
    // The formatted size and the progress derive from this field, so they are announced with it.
    // HasProgress depends on the expected total alone.
    if (SetField(m_totalBytes, value, TotalBytesProperty)) {
        OnPropertyChanged(TotalBytesFormattedProperty);
        OnPropertyChanged(ProgressProperty);
    }
}

QString ScanProgressViewModel::TotalBytesFormatted() const
{
    return FormatBytes(m_totalBytes);
}

void ScanProgressViewModel::SetExpectedTotalBytes(std::optional<std::int64_t> value)
{
    if (SetField(m_expectedTotalBytes, value, ExpectedTotalBytesProperty)) {
        OnPropertyChanged(ProgressProperty);
        OnPropertyChanged(HasProgressProperty);
    }
}

bool ScanProgressViewModel::HasProgress() const
{
    // Excluding 0 also keeps Progress from dividing by it.
    return m_expectedTotalBytes && *m_expectedTotalBytes > 0;
}

double ScanProgressViewModel::Progress() const
{
    if (!HasProgress())
        return 0.0;
    // A scan may count more than expected: 25 of 100 gives 0.25, 150 of 100 is held at 1.
    return std::min(1.0,
                    static_cast<double>(m_totalBytes) / static_cast<double>(*m_expectedTotalBytes));
}

void ScanProgressViewModel::SetTotalItems(std::int64_t value)
{
    SetField(m_totalItems, value, TotalItemsProperty);
}

void ScanProgressViewModel::SetIssueCount(std::int32_t value)
{
    SetField(m_issueCount, value, IssueCountProperty);
}

void ScanProgressViewModel::SetIsScanning(bool value)
{
    SetField(m_isScanning, value, IsScanningProperty);
}

void ScanProgressViewModel::NotifyProgress(const core::ScanProgress& report)
{
    SetTotalBytes(report.TotalBytes);
    SetTotalItems(report.TotalItems);
    // Either sign means work remains: the last directories may still be in a worker's hands when
    // none is pending.
    SetIsScanning(report.WorkersBusy > 0 || report.DirectoriesPending > 0);
    SetIssueCount(report.IssueCount);

    m_outcome = m_isScanning ? Outcome::None : Outcome::Done;
    SetStatusText(m_isScanning ? QStringLiteral("Scanning\u2026 ") + CountedText() : DoneText());
}

QString ScanProgressViewModel::DoneText() const
{
    QString free;
    if (m_driveFreeBytes && m_driveTotalBytes)
        free = QStringLiteral(" \u00b7 ") + FormatBytes(*m_driveFreeBytes) +
               QStringLiteral(" free of ") + FormatBytes(*m_driveTotalBytes);
    return QStringLiteral("Done \u00b7 ") + CountedText() + free;
}

QString ScanProgressViewModel::StoppedText() const
{
    return QStringLiteral("Stopped \u00b7 ") + CountedText();
}

QString ScanProgressViewModel::CountedText() const
{
    QString text = FormatBytes(m_totalBytes) + QStringLiteral(" across ") +
                   FormatCount(m_totalItems) + QStringLiteral(" items");
    if (m_issueCount > 0)
        text +=
            QStringLiteral(" \u00b7 ") + FormatCount(m_issueCount) + QStringLiteral(" unreadable");
    return text;
}

void ScanProgressViewModel::NotifyCompleted()
{
    // The last report still had work: the run was stopped before it got through the tree. Its
    // counts are partial, and its bar stays where it was.
    if (m_isScanning) {
        // Cleared so that NotifyTotalsChanged will accept later corrections to this stopped run.
        SetIsScanning(false);
        m_outcome = Outcome::Stopped;
        SetStatusText(StoppedText());
        return;
    }
    FillBar();
}

void ScanProgressViewModel::FillBar()
{
    // Fills the bar by lowering the goal, not by raising the count: 80 of 100 becomes 80 of 80. A
    // count of 0 is left out, as an expected total of 0 would end HasProgress.
    if (m_expectedTotalBytes && m_totalBytes > 0 && m_totalBytes < *m_expectedTotalBytes)
        SetExpectedTotalBytes(m_totalBytes);
}

void ScanProgressViewModel::NotifyIdle()
{
    SetTotalBytes(0);
    SetTotalItems(0);
    SetIsScanning(false);
    SetIssueCount(0);
    // With no outcome, NotifyTotalsChanged ignores calls until another report sets one.
    m_outcome = Outcome::None;
    SetStatusText(IdleText());
}

void ScanProgressViewModel::NotifyTotalsChanged(std::int64_t totalBytes, std::int64_t totalItems)
{
    if (m_isScanning || m_outcome == Outcome::None)
        return;
    // Has to be read before the new total is stored. A bar at 100 of 100 that drops to 60 then
    // becomes 60 of 60; tested afterwards it would look unfinished and stay at 60 of 100. A
    // stopped bar at 50 of 100 keeps its goal.
    const bool full = !m_expectedTotalBytes || m_totalBytes >= *m_expectedTotalBytes;
    SetTotalBytes(totalBytes);
    SetTotalItems(totalItems);
    if (full)
        FillBar();
    SetStatusText(m_outcome == Outcome::Done ? DoneText() : StoppedText());
}

} // namespace harkel::ui
