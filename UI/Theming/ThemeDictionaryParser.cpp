/*
 * Builds a dictionary from theme text in two passes. ThemeXmlReader first splits the text into
 * entries; the first pass checks each entry's key, picks a value parser by element name and stores
 * the result, while brushes that name a colour are put aside. The second pass fills those in from
 * the finished dictionary. The dictionary is local and faults leave by exception, so a caller
 * receives either a complete result or none.
 */
#include "UI/Theming/ThemeDictionaryParser.h"

#include "UI/Theming/ResourceValueParser.h"
#include "UI/Theming/ThemeException.h"
#include "UI/Theming/ThemeXmlReader.h"

#include <optional>

namespace harkel::ui {
namespace {

QString Quoted(const QString& key)
{
    return QLatin1Char('"') + ThemeException::Excerpt(key) + QLatin1Char('"');
}

// The entry's text, trimmed; fails when nothing is left.
QString Text(const ThemeXmlEntry& entry, const QString& key)
{
    QString text = entry.Text.trimmed();
    if (text.isEmpty()) {
        throw ThemeException(QLatin1Char('<') + ThemeException::Excerpt(entry.LocalName) +
                             QStringLiteral(" x:Key=") + Quoted(key) +
                             QStringLiteral("> has an empty value."));
    }
    return text;
}

// "{StaticResource Name}" (one blank after the extension's name, blanks around allowed): the name.
std::optional<QString> TryParseStaticResourceRef(const QString& attribute)
{
    // For "{StaticResource Accent}", 23 characters less the 16 of the prefix and the closing brace
    // leave the 6 of "Accent". Text that does not fit this form gives null, and the caller then
    // tries it as a literal colour.
    static const QString prefix = QStringLiteral("{StaticResource ");
    const QString trimmed = attribute.trimmed();
    if (!trimmed.startsWith(prefix) || !trimmed.endsWith(QLatin1Char('}')))
        return std::nullopt;
    QString name = trimmed.mid(prefix.size(), trimmed.size() - prefix.size() - 1).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// A brush still waiting for its colour: Key is the brush's own key, Name the key of the Color
// entry it refers to.
struct PendingReference
{
    QString Key;
    QString Name;
};

} // namespace

ResourceDictionary ThemeDictionaryParser::Parse(const QString& text)
{
    const ThemeXmlDocument document = ThemeXmlReader::Read(text);
    if (document.RootLocalName != u"ResourceDictionary")
        throw ThemeException(
            QStringLiteral("A theme file's root element must be <ResourceDictionary>."));

    ResourceDictionary dictionary;
    QList<PendingReference> pending;
    for (const ThemeXmlEntry& entry : document.Entries) {
        if (!entry.Key) {
            throw ThemeException(QLatin1Char('<') + ThemeException::Excerpt(entry.LocalName) +
                                 QStringLiteral("> is missing its x:Key attribute."));
        }
        const QString& key = *entry.Key;
        // Set would silently replace an earlier value, so duplicates have to be caught before it.
        // Keys are compared with case, so "Accent" and "accent" may both occur.
        if (dictionary.Contains(key))
            throw ThemeException(QStringLiteral("Duplicate x:Key '") +
                                 ThemeException::Excerpt(key) + QStringLiteral("'."));

        const QString& kind = entry.LocalName;
        if (kind == u"Color") {
            dictionary.Set(key, ResourceValueParser::ParseColor(Text(entry, key)));
        } else if (kind == u"Double") {
            dictionary.Set(key, ResourceValueParser::ParseNumber(Text(entry, key)));
        } else if (kind == u"String") {
            // Takes the text untrimmed and without going through Text, so blanks are kept and an
            // empty string is a valid value, unlike for the other element kinds.
            dictionary.Set(key, entry.Text);
        } else if (kind == u"Thickness") {
            dictionary.Set(key, ResourceValueParser::ParseThickness(Text(entry, key)));
        } else if (kind == u"CornerRadius") {
            dictionary.Set(key, ResourceValueParser::ParseCornerRadius(Text(entry, key)));
        } else if (kind == u"FontFamily") {
            dictionary.Set(key, ResourceValueParser::ParseFontFamily(Text(entry, key)));
        } else if (kind == u"SolidColorBrush") {
            if (!entry.ColorAttribute) {
                throw ThemeException(QStringLiteral("<SolidColorBrush x:Key=") + Quoted(key) +
                                     QStringLiteral("> is missing its Color attribute."));
            }
            // Setting the entry at once also reserves the key, so a later entry with the same key
            // is still reported as a duplicate.
            if (std::optional<QString> name = TryParseStaticResourceRef(*entry.ColorAttribute)) {
                dictionary.Set(key, SolidColorBrush{}); // placeholder until the file is read
                pending.append({key, *name});
            } else {
                // The attribute is passed on untrimmed, so " #fff" is refused here although the
                // same text inside a <Color> element is accepted.
                dictionary.Set(
                    key, SolidColorBrush{ResourceValueParser::ParseColor(*entry.ColorAttribute)});
            }
        } else {
            throw ThemeException(
                QStringLiteral("Unsupported element <") + ThemeException::Excerpt(kind) +
                QStringLiteral(">. Themes may contain: Color, SolidColorBrush, FontFamily, "
                               "Thickness, CornerRadius, x:Double, x:String."));
        }
    }

    // FindAs accepts only a Color entry, so a brush cannot refer to another brush; chains and
    // cycles cannot arise, and the order of the pending list does not matter.
    for (const PendingReference& reference : pending) {
        const QColor* color = dictionary.FindAs<QColor>(reference.Name);
        if (!color) {
            throw ThemeException(
                QStringLiteral("<SolidColorBrush x:Key=") + Quoted(reference.Key) +
                QStringLiteral("> references '") + ThemeException::Excerpt(reference.Name) +
                QStringLiteral("', which is not a Color defined in this theme file."));
        }
        // The new brush is built from a copy of the colour before Set changes the dictionary, so
        // the pointer is not used after the change.
        dictionary.Set(reference.Key, SolidColorBrush{*color});
    }
    return dictionary;
}

} // namespace harkel::ui
