#pragma once

#include "UI/ViewModels/ViewModelBase.h"

#include <cstdint>
#include <optional>

namespace harkel::core {
struct ScanProgress;
}

namespace harkel::ui {

// What the status bar shows about the scan: the status text and a thin progress bar. Takes
// the current scan's progress reports (handed to the UI thread by the main view model).
//
// UI thread only. Counts in the texts use the current locale (QLocale()), always grouped;
// sizes come from ByteFormatter, whose decimal separator the program sets from the same
// locale.
class ScanProgressViewModel final : public ViewModelBase
{
    Q_OBJECT

public:
    // The names this view model announces its properties by.
    static inline const QString StatusTextProperty = QStringLiteral("StatusText");
    static inline const QString TotalBytesProperty = QStringLiteral("TotalBytes");
    static inline const QString TotalBytesFormattedProperty = QStringLiteral("TotalBytesFormatted");
    static inline const QString ProgressProperty = QStringLiteral("Progress");
    static inline const QString TotalItemsProperty = QStringLiteral("TotalItems");
    static inline const QString IssueCountProperty = QStringLiteral("IssueCount");
    static inline const QString IsScanningProperty = QStringLiteral("IsScanning");
    static inline const QString ExpectedTotalBytesProperty = QStringLiteral("ExpectedTotalBytes");
    static inline const QString HasProgressProperty = QStringLiteral("HasProgress");

    QStringList AnnouncedProperties() const override
    {
        return {StatusTextProperty, TotalBytesProperty,         TotalBytesFormattedProperty,
                ProgressProperty,   TotalItemsProperty,         IssueCountProperty,
                IsScanningProperty, ExpectedTotalBytesProperty, HasProgressProperty};
    }

    explicit ScanProgressViewModel(QObject* parent = nullptr);

    const QString& StatusText() const { return m_statusText; }
    void SetStatusText(const QString& value);

    // Announced as "TotalBytes", then "TotalBytesFormatted" and "Progress".
    std::int64_t TotalBytes() const { return m_totalBytes; }
    void SetTotalBytes(std::int64_t value);
    QString TotalBytesFormatted() const;

    std::int64_t TotalItems() const { return m_totalItems; }
    std::int32_t IssueCount() const { return m_issueCount; }
    bool IsScanning() const { return m_isScanning; }

    // The byte count at which the bar is full; announced as "ExpectedTotalBytes", then
    // "Progress" and "HasProgress".
    std::optional<std::int64_t> ExpectedTotalBytes() const { return m_expectedTotalBytes; }
    void SetExpectedTotalBytes(std::optional<std::int64_t> value);
    // An expected total above 0 exists: the bar is shown only then.
    bool HasProgress() const;
    // TotalBytes / ExpectedTotalBytes, at most 1; 0 without HasProgress.
    double Progress() const;

    // The scanned file system's free and total bytes, for the finished text; not announced.
    std::optional<std::int64_t> DriveFreeBytes() const { return m_driveFreeBytes; }
    void SetDriveFreeBytes(std::optional<std::int64_t> value) { m_driveFreeBytes = value; }
    std::optional<std::int64_t> DriveTotalBytes() const { return m_driveTotalBytes; }
    void SetDriveTotalBytes(std::optional<std::int64_t> value) { m_driveTotalBytes = value; }

    // One report of the current scan: "Scanning… 1.5 GB across 12,345 items" while work
    // remains, else "Done · …" with the unreadable and free parts.
    void NotifyProgress(const core::ScanProgress& report);
    // The run ended: no longer scanning, and a bar that counted less than expected ends full.
    // A run whose last report still had work was stopped: "Stopped · 1.5 GB across 12,345
    // items", with the unreadable part, and the bar left as it was.
    void NotifyCompleted();
    // Back to "Idle" and zero counts; the expected total and drive figures are left alone.
    void NotifyIdle();
    // Items were deleted from the finished scan's tree: its "Done · " or "Stopped · " line
    // counts what is left, and a full bar stays full. While scanning (the next report counts
    // them) or idle, nothing changes.
    void NotifyTotalsChanged(std::int64_t totalBytes, std::int64_t totalItems);

private:
    // "1.5 GB across 12,345 items", then " · 3 unreadable" when there are any.
    QString CountedText() const;
    // "Done · " and the counted part, then " · 20.0 GB free of 100.0 GB" when the drive is known.
    QString DoneText() const;
    QString StoppedText() const;
    // A bar that counted less than expected ends full.
    void FillBar();
    void SetTotalItems(std::int64_t value);
    void SetIssueCount(std::int32_t value);
    void SetIsScanning(bool value);

    QString m_statusText;
    // What the status line says of the last run: still going (or idle), done, or stopped.
    enum class Outcome
    {
        None,
        Done,
        Stopped
    } m_outcome = Outcome::None;
    std::int64_t m_totalBytes = 0;
    std::int64_t m_totalItems = 0;
    std::int32_t m_issueCount = 0;
    bool m_isScanning = false;
    std::optional<std::int64_t> m_expectedTotalBytes;
    std::optional<std::int64_t> m_driveFreeBytes;
    std::optional<std::int64_t> m_driveTotalBytes;
};

} // namespace harkel::ui
