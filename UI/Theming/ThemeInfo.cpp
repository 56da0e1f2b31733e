/*
 * Derives the name shown for a theme, and a one-line text of its members in which an unset
 * optional appears as empty.
 */
#include "UI/Theming/ThemeInfo.h"

namespace harkel::ui {
namespace {

QString OrEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

} // namespace

QString ThemeInfo::DisplayName() const
{
    // Trimming serves only the blank test; the text is returned as it stands.
    if (ExplicitDisplayName && !ExplicitDisplayName->trimmed().isEmpty())
        return *ExplicitDisplayName;
    QString spaced;
    spaced.reserve(Name.size() + 4);
    for (qsizetype i = 0; i < Name.size(); ++i) {
        // A run of capitals stays together: "MyHTMLTheme" becomes "My HTMLTheme".
        if (i > 0 && Name[i].isUpper() && Name[i - 1].isLower())
            spaced.append(QLatin1Char(' '));
        spaced.append(Name[i]);
    }
    return spaced;
}

QString ThemeInfo::ToString() const
{
    return QStringLiteral("ThemeInfo { Name = %1, IsBundled = %2, BundledResourceName = %3, "
                          "FilePath = %4, ExplicitDisplayName = %5, DisplayName = %6 }")
        .arg(Name, IsBundled ? QStringLiteral("true") : QStringLiteral("false"),
             OrEmpty(BundledResourceName), OrEmpty(FilePath), OrEmpty(ExplicitDisplayName),
             DisplayName());
}

} // namespace harkel::ui
