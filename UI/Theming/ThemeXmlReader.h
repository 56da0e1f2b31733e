#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace harkel::ui {

// One direct child of a theme file's root element, as read from the XML.
struct ThemeXmlEntry
{
    QString LocalName;
    std::optional<QString> Key;            // x:Key in the XAML language namespace, verbatim
    std::optional<QString> ColorAttribute; // the attribute Color without a namespace
    QString Text; // all text below the element; text made only of white space is left out
};

struct ThemeXmlDocument
{
    QString RootLocalName;
    QList<ThemeXmlEntry> Entries;
};

// Reads a theme file's XML into its root name and entries, before any meaning is given to them.
// Comments and processing instructions are skipped. A document type declaration may declare
// internal entities; all their references together may expand to at most
// MaxEntityCharacters characters, through at most MaxEntityNesting levels of entities. External
// entities and external DTDs are never read (a reference to an external entity expands to nothing).
// The DTD itself may not use entities: parameter entity references and entity references in
// attribute defaults are refused.
//
// Throws ThemeException with the reader's message, its line and its position when the
// text is not well-formed XML (or expands too far).
class ThemeXmlReader
{
public:
    static constexpr qint64 MaxEntityCharacters = 10'000'000;
    static constexpr int MaxEntityNesting = 64;

    static ThemeXmlDocument Read(const QString& text);
};

} // namespace harkel::ui
