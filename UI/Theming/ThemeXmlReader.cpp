#include "UI/Theming/ThemeXmlReader.h"

#include "UI/Theming/ThemeException.h"

#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>

namespace harkel::ui {
namespace {

const QString XamlLanguageNamespace =
    QStringLiteral("http://schemas.microsoft.com/winfx/2006/xaml");

// Whether a '&' or '%' at i starts a named reference. Deliberately loose (anything but a
// character reference or a blank), so that no name the reader accepts is overlooked.
bool StartsNamedReference(QStringView text, qsizetype i)
{
    return i + 1 < text.size() && text[i + 1] != QLatin1Char('#') && !text[i + 1].isSpace();
}

qsizetype SkipPast(QStringView text, qsizetype from, QStringView terminator)
{
    const qsizetype at = text.indexOf(terminator, from);
    return at < 0 ? text.size() : at + terminator.size();
}

// The reader expands entity references in attribute defaults and parameter entities while it
// reads the DTD, before the document can be checked. Both are refused up front: the internal
// subset may declare entities but not use them. Empty when the text passes; else the message.
QString CheckInternalSubset(QStringView text)
{
    qsizetype i = 0;
    if (text.startsWith(QChar(0xFEFF)))
        ++i;
    for (;;) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        if (text.mid(i).startsWith(u"<?"))
            i = SkipPast(text, i + 2, u"?>");
        else if (text.mid(i).startsWith(u"<!--"))
            i = SkipPast(text, i + 4, u"-->");
        else
            break;
    }
    if (!text.mid(i).startsWith(u"<!DOCTYPE"))
        return {};
    // Up to the internal subset, past the external id's literals.
    QChar quote;
    for (i += 9; i < text.size(); ++i) {
        if (!quote.isNull()) {
            if (text[i] == quote)
                quote = QChar();
        } else if (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\'')) {
            quote = text[i];
        } else if (text[i] == QLatin1Char('>')) {
            return {};
        } else if (text[i] == QLatin1Char('[')) {
            break;
        }
    }
    bool inDeclaration = false;
    bool inAttributeList = false;
    for (++i; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool nameFollows = StartsNamedReference(text, i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else if (c == QLatin1Char('&') && inAttributeList && nameFollows)
                return QStringLiteral("Entity references in attribute defaults are not supported.");
        } else if (inDeclaration && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
            quote = c;
        } else if (c == QLatin1Char('%') && nameFollows) {
            return QStringLiteral("Parameter entity references are not supported.");
        } else if (inDeclaration && c == QLatin1Char('>')) {
            inDeclaration = inAttributeList = false;
        } else if (inDeclaration) {
            continue;
        } else if (text.mid(i).startsWith(u"<!--")) {
            i = SkipPast(text, i + 4, u"-->") - 1;
        } else if (text.mid(i).startsWith(u"<?")) {
            i = SkipPast(text, i + 2, u"?>") - 1;
        } else if (text.mid(i).startsWith(u"<!")) {
            inDeclaration = true;
            inAttributeList = text.mid(i).startsWith(u"<!ATTLIST");
        } else if (c == QLatin1Char(']')) {
            break;
        }
    }
    return {};
}

// QXmlStreamReader caps each top-level entity reference on its own, so a document that refers
// to one big entity many times would still expand without bound. EntityBudget adds up, before
// any reference in the document is expanded, how far they all can expand.
//
// The sizes are upper bounds: a reference the declarations do not explain counts with its own
// length, and a name declared twice (or both as a general and a parameter entity, which the
// reader does not tell apart) counts with its largest value. References nested deeper than
// MaxEntityNesting are refused, which also bounds the recursion here.
class EntityBudget
{
public:
    static constexpr qint64 Exceeded = ThemeXmlReader::MaxEntityCharacters + 1;

    // Whether an entity's value nests references deeper than MaxEntityNesting.
    bool NestsTooDeeply() const { return m_tooDeep; }

    explicit EntityBudget(const QXmlStreamEntityDeclarations& declarations)
    {
        for (const QXmlStreamEntityDeclaration& declaration : declarations)
            m_values[declaration.name().toString()].append(declaration.value().toString());
    }

    // The characters that the entity references in the document after its DTD expand into.
    // Comments, CDATA sections and processing instructions hold none.
    qint64 ExpansionOf(QStringView text)
    {
        qint64 total = 0;
        qsizetype i = 0;
        while (i < text.size() && total < Exceeded) {
            const QStringView rest = text.mid(i);
            if (rest.startsWith(u"<!--")) {
                i = SkipPast(text, i + 4, u"-->");
            } else if (rest.startsWith(u"<![CDATA[")) {
                i = SkipPast(text, i + 9, u"]]>");
            } else if (rest.startsWith(u"<?")) {
                i = SkipPast(text, i + 2, u"?>");
            } else if (const qsizetype end = ReferenceEnd(text, i); end >= 0) {
                const QString name = text.mid(i + 1, end - i - 1).toString();
                if (m_values.contains(name))
                    total = Add(total, SizeOf(name, 1));
                i = end + 1;
            } else {
                ++i;
            }
        }
        return total;
    }

private:
    static qint64 Add(qint64 a, qint64 b) { return std::min(a + b, Exceeded); }

    // The index of the ';' that ends a named reference starting at i, or -1.
    static qsizetype ReferenceEnd(QStringView text, qsizetype i)
    {
        if (text[i] != QLatin1Char('&') || !StartsNamedReference(text, i))
            return -1;
        for (qsizetype j = i + 2; j < text.size(); ++j) {
            if (text[j] == QLatin1Char(';'))
                return j;
            if (text[j].isSpace() || text[j] == QLatin1Char('&') || text[j] == QLatin1Char('<'))
                return -1;
        }
        return -1;
    }

    qint64 SizeOf(const QString& name, int depth)
    {
        if (const auto known = m_sizes.constFind(name); known != m_sizes.constEnd())
            return *known;
        if (depth > ThemeXmlReader::MaxEntityNesting) {
            m_tooDeep = true;
            return Exceeded;
        }
        // A cycle never ends; the reader reports it, the budget just refuses it.
        m_sizes.insert(name, Exceeded);
        qint64 size = 0;
        for (const QString& value : m_values.value(name))
            size = std::max(size, ValueSize(value, depth));
        m_sizes.insert(name, size);
        return size;
    }

    qint64 ValueSize(QStringView value, int depth)
    {
        qint64 size = 0;
        qsizetype i = 0;
        while (i < value.size() && size < Exceeded) {
            const qsizetype end = ReferenceEnd(value, i);
            if (end < 0) {
                size = Add(size, 1);
                ++i;
                continue;
            }
            const QString name = value.mid(i + 1, end - i - 1).toString();
            size = Add(size, m_values.contains(name) ? SizeOf(name, depth + 1) : end - i + 1);
            i = end + 1;
        }
        return size;
    }

    QHash<QString, QStringList> m_values;
    QHash<QString, qint64> m_sizes;
    bool m_tooDeep = false;
};

bool IsXamlKey(const QXmlStreamAttribute& attribute)
{
    return attribute.namespaceUri() == XamlLanguageNamespace && attribute.name() == u"Key";
}

ThemeXmlEntry MakeEntry(const QXmlStreamReader& reader)
{
    ThemeXmlEntry entry;
    entry.LocalName = reader.name().toString();
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        if (IsXamlKey(attribute) && !entry.Key)
            entry.Key = attribute.value().toString();
        else if (attribute.namespaceUri().isEmpty() && attribute.name() == u"Color")
            entry.ColorAttribute = attribute.value().toString();
    }
    return entry;
}

} // namespace

ThemeXmlDocument ThemeXmlReader::Read(const QString& text)
{
    if (const QString refused = CheckInternalSubset(text); !refused.isEmpty())
        throw ThemeException(refused);

    QXmlStreamReader reader(text);
    reader.setEntityExpansionLimit(int(MaxEntityCharacters));
    ThemeXmlDocument document;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD: {
            EntityBudget budget(reader.entityDeclarations());
            const qint64 expansion =
                budget.ExpansionOf(QStringView(text).mid(reader.characterOffset()));
            if (budget.NestsTooDeeply())
                reader.raiseError(QStringLiteral("Entity references nest more than %1 levels deep.")
                                      .arg(MaxEntityNesting));
            else if (expansion > MaxEntityCharacters)
                reader.raiseError(
                    QStringLiteral("Entity references expand to more than %1 characters.")
                        .arg(MaxEntityCharacters));
            break;
        }
        case QXmlStreamReader::StartElement:
            if (++depth == 1)
                document.RootLocalName = reader.name().toString();
            else if (depth == 2)
                document.Entries.append(MakeEntry(reader));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (depth >= 2 && (reader.isCDATA() || !reader.isWhitespace()))
                document.Entries.last().Text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        throw ThemeException(reader.errorString() + QStringLiteral(" Line %1, position %2.")
                                                        .arg(reader.lineNumber())
                                                        .arg(reader.columnNumber()));
    }
    return document;
}

} // namespace harkel::ui
