/*
 * Copies one item into a plain value and turns its fields into dialog text. The one-argument
 * FromItem reads the file system and passes the result to the two-argument form, which only
 * copies. Time and attributes come from the same read, so they are present or absent together. The
 * text methods format the stored copies anew on each call.
 */
#include "UI/ViewModels/PropertiesViewModel.h"

#include "UI/Util/DisplayFormat.h"
#include "UI/ViewModels/ISelectableItem.h"

#include <QLocale>
#include <QStringList>

namespace harkel::ui {
namespace {

using Resolver = core::FileAttributesResolver;

QString Dash()
{
    return QStringLiteral("\u2014");
}

// The locale's short date format with the year in four digits: the short format of many
// locales writes two ("M/d/yy"), which leaves the century to guessing. Day, month and year keep
// the locale's order; quoted literal text is left alone.
QString ShortDateFormatWithFullYear(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        // A doubled quote flips the state twice, so it leaves the mode as it was while both
        // characters are copied.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        if (quoted || c != QLatin1Char('y')) {
            result += c;
            ++i;
            continue;
        }
        // The run is measured whole so that exactly two letters are widened: "M/d/yy" becomes
        // "M/d/yyyy", while "yyyy" passes through unchanged.
        qsizetype run = 0;
        while (i + run < format.size() && format[i + run] == QLatin1Char('y'))
            ++run;
        result += run == 2 ? QStringLiteral("yyyy") : QString(run, QLatin1Char('y'));
        i += run;
    }
    return result;
}

QDateTime FromTicks(core::Ticks ticks)
{
    // Whole milliseconds, rounded down also before the epoch.
    constexpr core::Ticks TicksPerMs = 10'000;
    // Division truncates toward zero, so a negative remainder needs one step down: -1 tick gives
    // 0, then -1 ms, while -10,000 ticks give -1 ms with no remainder and stay there.
    core::Ticks ms = ticks / TicksPerMs;
    if (ticks % TicksPerMs < 0)
        --ms;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

PropertiesViewModel PropertiesViewModel::FromItem(const ISelectableItem& item)
{
    return FromItem(item, Resolver::Resolve(item.FullPath(), item.IsDirectory()));
}

PropertiesViewModel
PropertiesViewModel::FromItem(const ISelectableItem& item,
                              const std::optional<core::FileAttributesResolver::Result>& entry)
{
    PropertiesViewModel vm;
    vm.m_name = item.Name();
    vm.m_fullPath = item.FullPath();
    vm.m_path = item.DisplayPath();
    vm.m_sizeBytes = item.SizeBytes();
    vm.m_isDirectory = item.IsDirectory();
    vm.m_itemCount = item.ItemCount();
    if (entry) {
        vm.m_lastModified = FromTicks(entry->LastWriteTime);
        vm.m_attributes = entry->Attributes;
    }
    return vm;
}

QString PropertiesViewModel::KindLabel() const
{
    return m_isDirectory ? QStringLiteral("Folder") : QStringLiteral("File");
}

QString PropertiesViewModel::SizeFormatted() const
{
    return DisplayFormat::Bytes(m_sizeBytes) + QStringLiteral(" (") +
           DisplayFormat::Count(m_sizeBytes) + QStringLiteral(" bytes)");
}

QString PropertiesViewModel::ItemCountFormatted() const
{
    if (!m_itemCount)
        return {};
    return DisplayFormat::Count(*m_itemCount) + QStringLiteral(" items");
}

QString PropertiesViewModel::LastModifiedFormatted() const
{
    if (!m_lastModified)
        return Dash();
    // Converted before it is split into date and time, since the local day can differ from the UTC
    // day.
    const QDateTime local = m_lastModified->toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), ShortDateFormatWithFullYear(locale)) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QString PropertiesViewModel::AttributesFormatted() const
{
    if (!m_attributes)
        return Dash();
    // The order of this table is the order of the names in the text. Bits without a row here are
    // ignored, so an entry that has only such bits shows the same dash as one that could not be
    // read.
    static const struct
    {
        std::uint32_t flag;
        const char* name;
    } shown[] = {{Resolver::ReadOnly, "ReadOnly"},
                 {Resolver::Hidden, "Hidden"},
                 {Resolver::ReparsePoint, "ReparsePoint"}};
    QStringList names;
    for (const auto& entry : shown) {
        if (*m_attributes & entry.flag)
            names.append(QLatin1String(entry.name));
    }
    return names.isEmpty() ? Dash() : names.join(QStringLiteral(", "));
}

} // namespace harkel::ui
