/*
 * Checks the parser that turns the XML text of a theme into a ResourceDictionary. Theme wraps
 * entries in a valid root element, and the tests either parse the result and look values up or
 * pass it to FailureOf and compare the error message. A table of named cases covers faults in
 * single entries. The later tests deal with the document as a whole: malformed XML, entities and
 * the limits on their expansion, and references to external files.
 */
#include "UI/Theming/ThemeDictionaryParser.h"

#include "Support/Qt/QtPrinting.h"
#include "Support/TempDir.h"
#include "UI/Theming/ThemeException.h"

#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

QString Theme(const QString& entries, const QString& doctype = {})
{
    return doctype +
           QStringLiteral("<ResourceDictionary xmlns=\"urn:harkel:theme\" "
                          "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\">") +
           entries + QStringLiteral("</ResourceDictionary>");
}

// The message of the failure Parse reports; empty when it succeeds.
QString FailureOf(const QString& text)
{
    // Only ThemeException counts as a reported failure; any other exception ends the test as an
    // error.
    try {
        ThemeDictionaryParser::Parse(text);
    } catch (const ThemeException& e) {
        return e.Message();
    }
    return {};
}

// One row of the table below. The name also becomes part of the test's name, so it has to be
// unique and made of letters and digits.
struct FailureCase
{
    const char* name;
    QString text;
    QString message;
};

// How listings and failure messages show a case: by its name, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class ThemeDictionaryParserFailureTest : public testing::TestWithParam<FailureCase>
{
};

TEST_P(ThemeDictionaryParserFailureTest, FailsWithTheMessageThatNamesTheFault)
{
    EXPECT_EQ(FailureOf(GetParam().text), GetParam().message);
}

// The end of the message for an unsupported element, kept apart because of its length.
const QString Supported = QStringLiteral("Themes may contain: Color, SolidColorBrush, FontFamily, "
                                         "Thickness, CornerRadius, x:Double, x:String.");

// The cases fix the order in which an entry is judged: missing key, duplicate key, unsupported
// element, empty value, then the value itself. LongKeyIsQuotedShortened relies on it: both its
// entries have the same key, but the first already fails for its empty value. The quoting limit
// counts characters of the value, so a # and 100,000 ones are shown as the # and 79 ones followed
// by an ellipsis, while a value of exactly 80 characters gets none.
INSTANTIATE_TEST_SUITE_P(
    Messages, ThemeDictionaryParserFailureTest,
    testing::Values(
        FailureCase{"RootIsNotAResourceDictionary", "<Styles xmlns=\"urn:x\"><Style/></Styles>",
                    "A theme file's root element must be <ResourceDictionary>."},
        FailureCase{"KeyIsExaminedBeforeTheElement", Theme("<Style/>"),
                    "<Style> is missing its x:Key attribute."},
        FailureCase{"KeyWithoutTheXamlNamespaceIsMissing", Theme("<Color Key=\"a\">#fff</Color>"),
                    "<Color> is missing its x:Key attribute."},
        FailureCase{"UnsupportedElement", Theme("<Style x:Key=\"s\"/>"),
                    "Unsupported element <Style>. " + Supported},
        // A value, a key or a name from the file is quoted by its first 80 characters only.
        FailureCase{"LongValueIsQuotedShortened",
                    Theme("<Color x:Key=\"c\">#" + QString(100000, QLatin1Char('1')) + "</Color>"),
                    "'#" + QString(79, QLatin1Char('1')) + "\u2026' is not a valid color."},
        FailureCase{"LongKeyIsQuotedShortened",
                    Theme("<Color x:Key=\"" + QString(200, QLatin1Char('k')) +
                          "\"/><Color x:Key=\"" + QString(200, QLatin1Char('k')) + "\"/>"),
                    "<Color x:Key=\"" + QString(80, QLatin1Char('k')) +
                        "\u2026\"> has an empty value."},
        FailureCase{"ValueOfEightyCharactersIsQuotedWhole",
                    Theme("<x:Double x:Key=\"d\">" + QString(80, QLatin1Char('x')) + "</x:Double>"),
                    "'" + QString(80, QLatin1Char('x')) + "' is not a valid number."},
        FailureCase{"DuplicateKey",
                    Theme("<Color x:Key=\"a\">#fff</Color><x:Double x:Key=\"a\">1</x:Double>"),
                    "Duplicate x:Key 'a'."},
        FailureCase{"DuplicateIsFoundBeforeTheUnsupportedElement",
                    Theme("<Color x:Key=\"a\">#fff</Color><Style x:Key=\"a\"/>"),
                    "Duplicate x:Key 'a'."},
        FailureCase{"PendingBrushCountsAsExisting",
                    Theme("<SolidColorBrush x:Key=\"a\" Color=\"{StaticResource c}\"/>"
                          "<Color x:Key=\"a\">#fff</Color><Color x:Key=\"c\">#000</Color>"),
                    "Duplicate x:Key 'a'."},
        FailureCase{"BlankColor", Theme("<Color x:Key=\"c\">  \n </Color>"),
                    "<Color x:Key=\"c\"> has an empty value."},
        FailureCase{"EmptyNumberNamesTheLocalName", Theme("<x:Double x:Key=\"d\"/>"),
                    "<Double x:Key=\"d\"> has an empty value."},
        FailureCase{"EmptyThickness", Theme("<Thickness x:Key=\"t\"></Thickness>"),
                    "<Thickness x:Key=\"t\"> has an empty value."},
        FailureCase{"BrushWithoutColor", Theme("<SolidColorBrush x:Key=\"b\"/>"),
                    "<SolidColorBrush x:Key=\"b\"> is missing its Color attribute."},
        FailureCase{"BrushReferencesABrush",
                    Theme("<SolidColorBrush x:Key=\"a\" Color=\"#fff\"/>"
                          "<SolidColorBrush x:Key=\"b\" Color=\"{StaticResource a}\"/>"),
                    "<SolidColorBrush x:Key=\"b\"> references 'a', which is not a Color defined "
                    "in this theme file."},
        FailureCase{"BrushReferencesAMissingKey",
                    Theme("<SolidColorBrush x:Key=\"b\" Color=\" {StaticResource  Nope } \"/>"),
                    "<SolidColorBrush x:Key=\"b\"> references 'Nope', which is not a Color "
                    "defined in this theme file."},
        FailureCase{"ExtensionWithoutBlankIsAColor",
                    Theme("<SolidColorBrush x:Key=\"b\" Color=\"{StaticResource}\"/>"),
                    "'{StaticResource}' is not a valid color."},
        FailureCase{"BrushColorIsNotTrimmed",
                    Theme("<SolidColorBrush x:Key=\"b\" Color=\" #fff\"/>"),
                    "' #fff' is not a valid color."},
        FailureCase{"ColorParserMessage", Theme("<Color x:Key=\"c\"> #12345 </Color>"),
                    "'#12345' is not a valid color."},
        FailureCase{"FirstFaultWins", Theme("<Style/><Color x:Key=\"c\"></Color>"),
                    "<Style> is missing its x:Key attribute."}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

TEST(ThemeDictionaryParserTest, ReadsEveryKindOfValue)
{
    // Forward refers to a colour that is defined after it, so references can only be settled once
    // the entries have been read. Accent and accent are two keys, as letter case counts. Double is
    // accepted without its prefix too.
    const ResourceDictionary d = ThemeDictionaryParser::Parse(Theme(R"(
        <!-- a comment --><?pi ignored?>
        stray text in the root is ignored
        <SolidColorBrush x:Key="Forward" Color="{StaticResource Accent}" />
        <Color x:Key="Accent"> #63106f </Color>
        <Color x:Key="accent">#80FF0000</Color>
        <SolidColorBrush x:Key="Own" Color="Red" />
        <x:Double x:Key="Grouped">1,000.5</x:Double>
        <Double x:Key="DecimalComma">0,5</Double>
        <x:String x:Key="Spaced">  two words  </x:String>
        <x:String x:Key="Blank">   </x:String>
        <x:String x:Key="Nested">a<b>c<!-- x --></b>d</x:String>
        <Thickness x:Key="Two">10,4</Thickness>
        <CornerRadius x:Key="Radius">4</CornerRadius>
        <FontFamily x:Key="Font">fonts:Inter#Inter, DejaVu Sans</FontFamily>
    )"));

    // Twelve entries: the comment, the processing instruction and the stray text add none.
    EXPECT_EQ(d.Count(), 12);
    EXPECT_EQ(*d.FindAs<SolidColorBrush>("Forward"), SolidColorBrush{QColor(0x63, 0x10, 0x6f)});
    EXPECT_EQ(*d.FindAs<QColor>("accent"), QColor(255, 0, 0, 0x80));
    EXPECT_EQ(d.FindAs<SolidColorBrush>("Own")->Color, QColor(255, 0, 0));
    EXPECT_EQ(*d.FindAs<double>("Grouped"), 1000.5);
    EXPECT_EQ(*d.FindAs<double>("DecimalComma"), 5.0);
    EXPECT_EQ(*d.FindAs<QString>("Spaced"), "  two words  ");
    // A string of nothing but blanks becomes empty, although blanks around other text are kept, as
    // in Spaced.
    EXPECT_EQ(*d.FindAs<QString>("Blank"), "");
    // The text of a child element is included and its comment left out: a, then c from inside <b>,
    // then d.
    EXPECT_EQ(*d.FindAs<QString>("Nested"), "acd");
    EXPECT_EQ(*d.FindAs<Thickness>("Two"), (Thickness{10, 4, 10, 4}));
    EXPECT_EQ(*d.FindAs<CornerRadius>("Radius"), (CornerRadius{4, 4, 4, 4}));
    EXPECT_EQ(d.FindAs<FontFamily>("Font")->Names, (QStringList{"Inter", "DejaVu Sans"}));
}

TEST(ThemeDictionaryParserTest, NotWellFormedXmlFailsWithTheReadersMessageBeforeAnyEntryIsJudged)
{
    // Empty text has no root element, so it fails in the XML reader and not in the check of the
    // root's name.
    EXPECT_TRUE(FailureOf("").startsWith("Premature end of document."))
        << FailureOf("").toStdString();
    // The entry fault comes first in the file, but the document as a whole is not XML.
    const QString message = FailureOf(Theme("<Style/><Color x:Key=\"c\">#fff</Colour>"));
    // The closing tag </Colour> does not match <Color>. The message must be about that, with its
    // position, and not about the missing key of <Style/>, which shows that the whole text is read
    // as XML first.
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.contains("x:Key")) << message.toStdString();
    EXPECT_TRUE(message.contains("Line 1, position")) << message.toStdString();
}

TEST(ThemeDictionaryParserTest, ExpandsInternalEntities)
{
    // The entity twice refers to accent two times, so references inside an entity's value are
    // expanded as well: two times 7 characters give 14.
    const ResourceDictionary d = ThemeDictionaryParser::Parse(
        Theme("<Color x:Key=\"c\">&accent;</Color><x:String x:Key=\"s\">&twice;</x:String>",
              "<!DOCTYPE ResourceDictionary [<!ENTITY accent \"#63106f\">"
              "<!ENTITY twice \"&accent;&accent;\">]>"));
    EXPECT_EQ(*d.FindAs<QColor>("c"), QColor(0x63, 0x10, 0x6f));
    EXPECT_EQ(*d.FindAs<QString>("s"), "#63106f#63106f");
}

// Entity expansion is capped at 10,000,000 characters for the whole document, however the
// references are spread.
TEST(ThemeDictionaryParserTest, EntityExpansionStopsAtTenMillionCharactersInAll)
{
    // A long entity lets a short document reach the limit: ten references to 1,000,000 characters
    // make exactly 10,000,000.
    const QString million = QString(1'000'000, QLatin1Char('x'));
    const QString doctype = "<!DOCTYPE ResourceDictionary [<!ENTITY m \"" + million + "\">]>";
    const QString tenReferences = QString("&m;").repeated(10);

    const ResourceDictionary atLimit = ThemeDictionaryParser::Parse(
        Theme("<x:String x:Key=\"s\">" + tenReferences + "</x:String>", doctype));
    // The limit itself is still allowed; only going past it fails.
    EXPECT_EQ(atLimit.FindAs<QString>("s")->size(), 10'000'000);

    // Each reference alone is small; one more character anywhere in the document is too much.
    EXPECT_TRUE(FailureOf(Theme("<x:String x:Key=\"s\">" + tenReferences +
                                    "</x:String>"
                                    "<x:String x:Key=\"t\">&one;</x:String>",
                                "<!DOCTYPE ResourceDictionary [<!ENTITY m \"" + million +
                                    "\"><!ENTITY one \"1\">]>"))
                    .startsWith("Entity references expand to more than 10000000 characters."));
    // References in attribute values count too.
    EXPECT_TRUE(FailureOf(Theme("<SolidColorBrush x:Key=\"b\" Color=\"" + tenReferences + "&m;\"/>",
                                doctype))
                    .startsWith("Entity references expand"));
}

// The reader would expand these while it reads the DTD, before the budget can be checked.
TEST(ThemeDictionaryParserTest, RefusesEntityUseInsideTheDtd)
{
    // Expanded, the twenty references would make 20,000,000 characters, twice the limit.
    const QString big = "<!ENTITY m \"" + QString(1'000'000, QLatin1Char('x')) + "\">";
    const QString references = QString("&m;").repeated(20);
    // The brush has no Color attribute, so the default from the DTD would be filled in for it. The
    // message shows that the declaration itself was refused and that no expansion was counted.
    EXPECT_EQ(
        FailureOf(Theme("<SolidColorBrush x:Key=\"b\"/>",
                        "<!DOCTYPE ResourceDictionary [" + big +
                            "<!ATTLIST SolidColorBrush Color CDATA \"" + references + "\">]>")),
        "Entity references in attribute defaults are not supported.");
    // Here the references sit in an entity declaration that only comes into being when %p; is
    // expanded. The use of %p; is what gets refused.
    EXPECT_EQ(FailureOf(Theme("<x:String x:Key=\"s\">&e;</x:String>",
                              "<!DOCTYPE ResourceDictionary [<!ENTITY % p \"<!ENTITY e '" +
                                  references + "'>\">" + big + " %p; ]>")),
              "Parameter entity references are not supported.");
    // Declaring a parameter entity, or an attribute default with a character reference, is fine.
    EXPECT_EQ(FailureOf(Theme("<SolidColorBrush x:Key=\"b\"/>",
                              "<!-- c --><!DOCTYPE ResourceDictionary [<!ENTITY % p \"x\">"
                              "<!ATTLIST SolidColorBrush Color CDATA \"&#35;fff\">]>")),
              "");
}

TEST(ThemeDictionaryParserTest, BillionLaughsFailsQuickly)
{
    // Each level refers ten times to the one below: l1 stands for 10 times "lol", l2 for 100
    // times, and l9 for 1,000,000,000 times, which is 3,000,000,000 characters. The document
    // itself stays tiny, so the limit has to apply to the expanded length and not to the length of
    // the text.
    QString doctype = "<!DOCTYPE ResourceDictionary [<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        // For level 1 this writes the entity l1 with ten references to l0. The level is reduced by
        // one only in the part that is repeated.
        doctype += QString("<!ENTITY l%1 \"").arg(level) +
                   QString("&l%1;").arg(level - 1).repeated(10) + "\">";
    }
    doctype += "]>";
    const QString message = FailureOf(Theme("<x:String x:Key=\"s\">&l9;</x:String>", doctype));
    EXPECT_TRUE(message.startsWith("Entity references expand")) << message.toStdString();
}

// A chain of entities, each referring to the next: 64 levels are read, more are refused
// before anything expands (40,000 once overflowed the stack).
TEST(ThemeDictionaryParserTest, EntityChainsNestAtMostSixtyFourLevels)
{
    // Builds a document with entities e1 to eN, where N is levels. The loop makes each one refer
    // to the next and stops before the last, which holds the 7 itself. chain(3) gives e1 referring
    // to e2, e2 to e3, and e3 as "7".
    const auto chain = [](int levels) {
        QString doctype = "<!DOCTYPE ResourceDictionary [";
        for (int level = 1; level < levels; ++level)
            doctype += QString("<!ENTITY e%1 \"&e%2;\">").arg(level).arg(level + 1);
        doctype += QString("<!ENTITY e%1 \"7\">]>").arg(levels);
        return Theme("<x:Double x:Key=\"n\">&e1;</x:Double>", doctype);
    };
    // Exactly at the limit the 7 still comes through all 64 entities and is read as a number.
    EXPECT_EQ(*ThemeDictionaryParser::Parse(chain(64)).FindAs<double>("n"), 7);
    // 65 is the first depth that is refused. The expanded text is a single character in both
    // cases, so the limit on expanded length would not catch them.
    for (const int levels : {65, 40'000}) {
        const QString message = FailureOf(chain(levels));
        EXPECT_TRUE(message.startsWith("Entity references nest more than 64 levels deep."))
            << levels << ": " << message.toStdString();
    }
}

// A theme file must not be able to pull a local file into the program.
TEST(ThemeDictionaryParserTest, NeverReadsExternalEntitiesOrDtds)
{
    // The files really exist while the documents are parsed, so a parser that followed one of the
    // references would find the text. The folder object has to live until the loop is done.
    test::TempDir dir;
    const QString secret =
        QString::fromStdString(dir.WriteFile("secret.txt", "TOPSECRET").string());
    // This DTD declares the entity leak itself, pointing at the secret file. The last two
    // documents name only the DTD, so their text could appear only if both files were read in
    // turn.
    const QString dtd =
        QString::fromStdString(dir.WriteFile("evil.dtd", "<!ENTITY leak SYSTEM \"file://" +
                                                             dir.PathString() + "/secret.txt\">")
                                   .string());
    const QString body = "<x:String x:Key=\"s\">[&leak;]</x:String>";
    // Four ways to name an outside file: an entity with a file URL, an entity with a plain path,
    // an external DTD, and a parameter entity that would pull the DTD in.
    const QStringList doctypes = {
        "<!DOCTYPE ResourceDictionary [<!ENTITY leak SYSTEM \"file://" + secret + "\">]>",
        "<!DOCTYPE ResourceDictionary [<!ENTITY leak SYSTEM \"" + secret + "\">]>",
        "<!DOCTYPE ResourceDictionary SYSTEM \"file://" + dtd + "\">",
        "<!DOCTYPE ResourceDictionary [<!ENTITY % ext SYSTEM \"file://" + dtd + "\"> %ext;]>",
    };
    for (const QString& doctype : doctypes) {
        SCOPED_TRACE(doctype.toStdString());
        // Holds the parsed string or, if parsing fails, the error message. Either outcome is
        // accepted, but the content of the file must not show up in either, since a message can
        // quote values too.
        QString value;
        try {
            value = *ThemeDictionaryParser::Parse(Theme(body, doctype)).FindAs<QString>("s");
        } catch (const ThemeException& e) {
            value = e.Message();
        }
        EXPECT_FALSE(value.contains("TOPSECRET")) << value.toStdString();
    }
}

} // namespace
} // namespace harkel::ui
