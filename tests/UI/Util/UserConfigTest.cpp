/*
 * Pins the settings file from end to end: the exact bytes a save writes, what a load takes or
 * refuses, and what both do to things already on disk. Load tests go through real temporary files,
 * while checks of the text form call the serializer directly. A load answers a fault with the
 * complete defaults, so many cases name the Light theme, which differs from the default Dark, to
 * show whether the file was taken. A save reports no failure to its caller, so it is judged by
 * what lies on disk afterwards.
 */
#include "UI/Util/UserConfig.h"

#include "Core/Platform/AtomicFileWriter.h"
#include "Support/EnvGuard.h"
#include "Support/PeakMemory.h"
#include "Support/TempDir.h"
#include "UI/Util/JsonReader.h"
#include "UI/Util/UserConfigJsonContext.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace harkel::ui {

// GoogleTest finds this overload through the namespace of the argument, so it has to stay in
// harkel::ui itself and not move into the unnamed namespace below. Failed comparisons then print
// the members instead of raw bytes.
void PrintTo(const UserConfig& config, std::ostream* out)
{
    *out << config.ToString().toStdString();
}

namespace {

using harkel::test::EnvGuard;
using harkel::test::PeakMemory;
using harkel::test::TempDir;

QString ToQString(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// The byte-for-byte text of a saved default record: indents of two spaces, null for absent values
// and no line break after the closing brace. A change to a default or to the order of the members
// has to be made here too.
constexpr char DefaultFile[] = R"({
  "TreePaneVisible": false,
  "MiddlePaneVisible": true,
  "ListPaneVisible": false,
  "TreePaneWidth": 240,
  "ListPaneWidth": 320,
  "ThemeName": "Dark",
  "ListSortColumn": null,
  "ListSortDescending": true,
  "WorkerCountOverride": null,
  "FollowSymlinks": false,
  "CrossFilesystemBoundaries": true,
  "DensityPreset": "Comfortable",
  "FreeSpaceVisible": true
})";

TEST(UserConfigTest, SavingTheDefaultsWritesTheExactFileIntoNewFolders)
{
    TempDir dir;
    const auto path = dir.Path() / "config" / "Harkel" / "settings.json";
    UserConfig::Save(UserConfig::Default(), ToQString(path));

    EXPECT_EQ(test::ReadWholeFile(path), DefaultFile);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1)
        << "a temporary file is left";
    EXPECT_EQ(UserConfig::Load(ToQString(path)), UserConfig::Default());
}

TEST(UserConfigTest, EveryMemberSurvivesASaveAndLoad)
{
    // Each member differs from its default, so one that the save or the load drops shows as a
    // mismatch. The theme name carries quotes, a backslash, control characters and an emoji to
    // send the escapes through both directions.
    const UserConfig changed{
        .TreePaneVisible = true,
        .MiddlePaneVisible = false,
        .ListPaneVisible = true,
        .TreePaneWidth = 312.5,
        .ListPaneWidth = 1.5e-7,
        .ThemeName = QStringLiteral("Sol \"dark\" <&'+`> \\ \t\n\r\b\f \x7f é 😀 /"),
        .ListSortColumn = QStringLiteral("SizeBytes"),
        .ListSortDescending = false,
        .WorkerCountOverride = 7,
        .FollowSymlinks = true,
        .CrossFilesystemBoundaries = false,
        .DensityPreset = std::nullopt,
        .FreeSpaceVisible = false,
    };
    TempDir dir;
    const QString path = ToQString(dir.Path() / "settings.json");
    UserConfig::Save(UserConfig::Default(), path);
    UserConfig::Save(changed, path); // replaces the earlier file
    EXPECT_EQ(UserConfig::Load(path), changed);
}

TEST(UserConfigTest, WritesStringsAsAsciiWithTheEscapesOfTheFile)
{
    struct Case
    {
        QString text;
        const char* json;
    };
    const Case cases[] = {
        {QStringLiteral("Light"), R"("Light")"},
        {QStringLiteral("a\\b\nc\rd\te\bf\fg/"), R"("a\\b\nc\rd\te\bf\fg/")"},
        {QStringLiteral("\"&'+<>`"), R"("\u0022\u0026\u0027\u002B\u003C\u003E\u0060")"},
        {QString(QChar(0x01)) + QChar(0x7F) + QChar(0xE9), R"("\u0001\u007F\u00E9")"},
        {QStringLiteral("😀"), R"("\uD83D\uDE00")"},
        {QString(QChar(0xD800)) + u'x', R"("\uFFFDx")"}, // a lone half cannot be read back
    };
    for (const auto& c : cases) {
        const QByteArray file = UserConfigJsonContext::Serialize(UserConfig{.ThemeName = c.text});
        // The line break and indent in front and the comma behind tie the match to one complete
        // member line, so a value with extra text around it cannot pass.
        EXPECT_TRUE(file.contains(QByteArray("\n  \"ThemeName\": ") + c.json + ",\n"))
            << c.json << "\n"
            << file.toStdString();
    }
}

TEST(UserConfigTest, WritesWidthsInTheirShortestRoundTripForm)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        double width;
        const char* json;
    };
    // The notation depends on the magnitude: 123456789012345 stays plain but 1e15 becomes 1E+15,
    // and 0.0001 stays plain but 1e-5 becomes 1E-05. The exponent carries a sign and at least two
    // digits.
    const Case cases[] = {
        {240, "240"},
        {312.5, "312.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {1.25e20, "1.25E+20"},
        {0.0001, "0.0001"},
        {1e-5, "1E-05"},
        {-2.5e-300, "-2.5E-300"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},
        {-0.0, "-0"},
        {infinity, "240"}, // JSON has no infinity: the default takes its place
        {nan, "240"},
    };
    for (const auto& c : cases) {
        const QByteArray file =
            UserConfigJsonContext::Serialize(UserConfig{.TreePaneWidth = c.width});
        EXPECT_TRUE(file.contains(QByteArray("\"TreePaneWidth\": ") + c.json + ",\n"))
            << c.json << "\n"
            << file.toStdString();
        // Infinities and NaN were replaced by 240 in the text, so only finite widths can be
        // expected to come back.
        if (std::isfinite(c.width)) {
            const auto read = UserConfigJsonContext::Deserialize(file);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->TreePaneWidth, c.width) << c.json;
            // -0.0 and 0.0 compare equal, so a lost minus sign would slip through the comparison
            // above.
            EXPECT_EQ(std::signbit(read->TreePaneWidth), std::signbit(c.width)) << c.json;
        }
    }
}

// Nested(3) gives [[[]]]. Callers put the result inside an object, so the document is one level
// deeper than the argument.
std::string Nested(int arrays)
{
    return std::string(static_cast<size_t>(arrays), '[') +
           std::string(static_cast<size_t>(arrays), ']');
}

TEST(UserConfigTest, LoadAcceptsTheFilesOfTheFormat)
{
    const UserConfig d = UserConfig::Default();
    const UserConfig light = d.WithThemeName(QStringLiteral("Light"));
    struct Case
    {
        const char* name;
        std::string text;
        UserConfig expected;
    };
    // A number out of range is corrected on its own and the rest of the file still counts: widths
    // of 0 and -5 become 240 and 320 and a worker count of -3 becomes absent, yet the Light theme
    // is kept. A value of the wrong JSON type costs the whole file instead, as the next test
    // shows.
    const Case cases[] = {
        {"one key", R"({"ThemeName": "Light"})", light},
        {"empty object", "{}", d},
        {"null document", " null ", d},
        {"byte-order mark and free white space",
         "\xEF\xBB\xBF \r\n{ \"ThemeName\"\t:\n\"Light\" \r\n}\n ", light},
        {"every member",
         R"({"TreePaneVisible": true, "MiddlePaneVisible": false, "ListPaneVisible": true,
             "TreePaneWidth": 100, "ListPaneWidth": 2.5E2, "ThemeName": "Light",
             "ListSortColumn": "Name", "ListSortDescending": false, "WorkerCountOverride": 3,
             "FollowSymlinks": true, "CrossFilesystemBoundaries": false,
             "DensityPreset": "Compact", "FreeSpaceVisible": false})",
         UserConfig{true, false, true, 100, 250, QStringLiteral("Light"), QStringLiteral("Name"),
                    false, 3, true, false, QStringLiteral("Compact"), false}},
        {"widths of 0 and -5 take their defaults",
         R"({"TreePaneWidth": 0, "ListPaneWidth": -5, "ThemeName": "Light"})", light},
        {"widths beyond a double read as infinities and take their defaults",
         R"({"TreePaneWidth": 1e400, "ListPaneWidth": -1e400, "ThemeName": "Light"})", light},
        {"small widths stay", R"({"TreePaneWidth": 0.5, "ListPaneWidth": 1e-300})",
         d.WithTreePaneWidth(0.5).WithListPaneWidth(1e-300)},
        {"worker count of 0 or less is automatic",
         R"({"WorkerCountOverride": -3, "ThemeName": "Light"})", light},
        {"worker count -0", R"({"WorkerCountOverride": -0})", d},
        {"worker count at the 32-bit limit", R"({"WorkerCountOverride": 2147483647})",
         d.WithWorkerCountOverride(2147483647)},
        {"worker count null", R"({"WorkerCountOverride": null})", d},
        {"null texts are absent", R"({"ThemeName": null, "DensityPreset": null})",
         d.WithThemeName(std::nullopt).WithDensityPreset(std::nullopt)},
        {"keys are case-sensitive", R"({"treepanewidth": 100, "themeName": "Light"})", d},
        {"unknown keys are skipped whatever their value",
         R"({"Extra": {"a": [1, {"b": null}], "c": "\u0041"}, "More": [true, false, -1.5e-3],
             "Also": "x", "ThemeName": "Light", "Last": null})",
         light},
        {"string escapes", R"({"ThemeName": "\u004cight\n\/\"\\\ud83d\ude00"})",
         d.WithThemeName(QStringLiteral("Light\n/\"\\😀"))},
        {"a repeated key keeps its last value", R"({"ThemeName": "Dark", "ThemeName": "Light"})",
         light},
        {"64 levels of nesting", "{\"X\": " + Nested(63) + ", \"ThemeName\": \"Light\"}", light},
    };
    TempDir dir;
    const auto path = dir.Path() / "settings.json";
    for (const auto& c : cases) {
        dir.WriteFile("settings.json", c.text);
        EXPECT_EQ(UserConfig::Load(ToQString(path)), c.expected) << c.name;
    }
}

// The cases mix known keys whose value has the wrong type or does not fit, text that strict JSON
// forbids, and documents whose top level is neither an object nor null. A worker count has to be
// written as a plain integer: 2.0 and 2e0 are refused although their value is whole. 2147483648 is
// one more than the largest count the test above loads.
TEST(UserConfigTest, LoadRejectsTheWholeFileForAnyFault)
{
    // Each file also names the Light theme, so a partly read file would show.
    const char* const cases[] = {
        R"({"ThemeName": "Light", "TreePaneVisible": "true"})",
        R"({"ThemeName": "Light", "TreePaneVisible": null})",
        R"({"ThemeName": "Light", "TreePaneVisible": 1})",
        R"({"ThemeName": "Light", "TreePaneWidth": null})",
        R"({"ThemeName": "Light", "TreePaneWidth": "240"})",
        R"({"ThemeName": "Light", "WorkerCountOverride": 2.5})",
        R"({"ThemeName": "Light", "WorkerCountOverride": 2e0})",
        R"({"ThemeName": "Light", "WorkerCountOverride": 2.0})",
        R"({"ThemeName": "Light", "WorkerCountOverride": 2147483648})",
        R"({"ThemeName": "Light", "WorkerCountOverride": -2147483649})",
        R"({"ThemeName": "Light", "WorkerCountOverride": "4"})",
        R"({"ThemeName": "Light", "DensityPreset": {}})",
        R"({"ThemeName": "Light", "ListSortColumn": ["Name"]})",
        R"({"ThemeName": "Light", "DensityPreset": 1})",
        R"({"ThemeName": "Light" /* comment */})",
        "// comment\n{\"ThemeName\": \"Light\"}",
        R"({"ThemeName": "Light",})",
        R"({"ThemeName": "Light", "X": [1,]})",
        R"({"ThemeName": "Light"} {})",
        R"({"ThemeName": "Light"} x)",
        R"({"ThemeName": "Light")",
        R"({'ThemeName': 'Light'})",
        R"({ThemeName: "Light"})",
        R"({"ThemeName": "Light", "TreePaneWidth": 0240})",
        R"({"ThemeName": "Light", "TreePaneWidth": +1})",
        R"({"ThemeName": "Light", "TreePaneWidth": .5})",
        R"({"ThemeName": "Light", "TreePaneWidth": 1.})",
        R"({"ThemeName": "Light", "TreePaneWidth": NaN})",
        R"({"ThemeName": "Light", "TreePaneVisible": True})",
        R"({"ThemeName": "Light\ud800"})",
        R"({"ThemeName": "Light\udc00\ud800"})",
        R"({"ThemeName": "Light\x"})",
        "{\"ThemeName\": \"Li\tght\"}",
        "[{\"ThemeName\": \"Light\"}]",
        "\"Light\"",
        "",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF\xEF\xBB\xBF{\"ThemeName\": \"Light\"}", // one mark is allowed, not two
    };
    TempDir dir;
    const auto path = dir.Path() / "settings.json";
    for (const std::string text : cases) {
        dir.WriteFile("settings.json", text);
        EXPECT_EQ(UserConfig::Load(ToQString(path)), UserConfig::Default()) << text;
    }
    // The object is the first level, so 64 arrays inside it make 65, one more than the deepest
    // file that the accepting test loads.
    const std::string tooDeep = "{\"ThemeName\": \"Light\", \"X\": " + Nested(64) + "}";
    dir.WriteFile("settings.json", tooDeep);
    EXPECT_EQ(UserConfig::Load(ToQString(path)), UserConfig::Default()) << "65 levels";
}

TEST(UserConfigTest, MissingOrUnreadableFilesGiveTheDefaultsAndCreateNothing)
{
    TempDir dir;
    EXPECT_EQ(UserConfig::Load(ToQString(dir.Path() / "Harkel" / "settings.json")),
              UserConfig::Default());
    // Covers the folder as well as the file: a load makes neither, while a save creates the
    // folders it needs.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));

    dir.MakeDir("folder.json");
    EXPECT_EQ(UserConfig::Load(ToQString(dir.Path() / "folder.json")), UserConfig::Default());
}

TEST(UserConfigTest, AFailedSaveLeavesTheOldFileAndThrowsNothing)
{
    TempDir dir;
    const UserConfig light = UserConfig::Default().WithThemeName(QStringLiteral("Light"));

    // The folder cannot be made: a file stands where it should be.
    dir.WriteFile("blocked", "x");
    // An exception leaving this call would itself fail the test, so the lines after it need only
    // look at the disk.
    UserConfig::Save(light, ToQString(dir.Path() / "blocked" / "Harkel" / "settings.json"));
    EXPECT_EQ(test::ReadWholeFile(dir.Path() / "blocked"), "x");

    // The temporary file cannot be made (its name would be too long): the file keeps the old
    // text.
    const std::string longest(252, 's');
    // A name of 252 bytes fits the usual Linux limit of 255, but leaves room for only three more,
    // too few for the temporary name. The save therefore has to give up before it touches the
    // target.
    const auto path = dir.WriteFile(longest, DefaultFile);
    UserConfig::Save(light, ToQString(path));
    EXPECT_EQ(test::ReadWholeFile(path), DefaultFile);
}

// A settings file is read only when it is a regular file of at most 1 MiB; anything else is
// unreadable and gives the defaults, at once.
TEST(UserConfigTest, ReadsOnlyARegularFileOfAtMostOneMebibyte)
{
    TempDir dir;
    const UserConfig light = UserConfig::Default().WithThemeName(QStringLiteral("Light"));
    // Valid JSON of exactly the given size, that asks for the Light theme.
    const auto fileOf = [](std::size_t size) {
        const std::string head = R"({"ThemeName": "Light", "Padding": ")";
        // The 2 stands for the closing quote and brace, so head, padding and tail add up to
        // exactly size. The size must be at least head.size() + 2, or the unsigned subtraction
        // wraps round.
        return head + std::string(size - head.size() - 2, 'p') + "\"}";
    };
    dir.WriteFile("limit.json", fileOf(UserConfig::MaxFileBytes));
    dir.WriteFile("over.json", fileOf(UserConfig::MaxFileBytes + 1));
    dir.MakeSymlink("/dev/zero", "zero.json");
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo.json").c_str(), 0600), 0);

    EXPECT_EQ(UserConfig::Load(ToQString(dir.Path() / "limit.json")), light);
    EXPECT_EQ(UserConfig::Load(ToQString(dir.Path() / "over.json")), UserConfig::Default());
    EXPECT_EQ(UserConfig::Load(ToQString(dir.Path() / "zero.json")), UserConfig::Default());

    // A FIFO without a writer would block the read for ever: give it a minute, then release it.
    auto loading = std::async(
        std::launch::async, [&] { return UserConfig::Load(ToQString(dir.Path() / "fifo.json")); });
    const bool answered = loading.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    // Opening the write end lets a reader stuck in its open go on, and closing it at once gives
    // that reader the end of the file. Without this, get below would wait for ever and the failure
    // would never be reported.
    if (!answered)
        ::close(::open((dir.Path() / "fifo.json").c_str(), O_WRONLY | O_NONBLOCK));
    EXPECT_TRUE(answered) << "blocked on the FIFO";
    EXPECT_EQ(loading.get(), UserConfig::Default());
}

// A value under an unknown key is checked as it is read and dropped at once: a megabyte of
// nested arrays costs no memory to skip, and a fault deep inside still rejects the file.
TEST(UserConfigTest, SkipsUnknownValuesWithoutHoldingThem)
{
    std::string arrays = R"({"Unknown": [)";
    // Each element adds 5 bytes, so the loop ends between 64 and 60 bytes short of the limit. The
    // tail appended next takes 26, which keeps the text within the size a settings file may have.
    while (arrays.size() < UserConfig::MaxFileBytes - 64)
        arrays += "[[]],";
    // The last element has no comma after it, so the list closes validly. The theme name that
    // follows shows that the parser found its place again after the skipped value.
    arrays += R"([]], "ThemeName": "Light"})";
    const QByteArray text = QByteArray::fromStdString(arrays);

    // A peak keeps the highest value reached, so without a reset just before the measured call,
    // memory used by earlier tests could hide what this one takes.
    if (!PeakMemory::Reset())
        GTEST_SKIP() << "the peak resident memory cannot be measured here";
    const long before = PeakMemory::KiB();
    const std::optional<UserConfig> read = UserConfigJsonContext::Deserialize(text);
    const long peak = PeakMemory::KiB();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ThemeName, "Light");
    // The text and its UTF-16 form take 3 MiB; building the arrays would take tens.
    EXPECT_LT(peak - before, 8 * 1024) << "KiB";

    QByteArray broken = text;
    // The replacement has the same length and puts a brace where a bracket should close an inner
    // array, so the text is broken only inside the value that is skipped.
    broken.replace("[[]],[[]]", "[[]],[[}]");
    // Deserialize reports a fault by throwing; it is Load that answers malformed text with the
    // defaults.
    EXPECT_THROW(UserConfigJsonContext::Deserialize(broken), JsonFormatError);
}

// A file at a temporary name (a link here, of another writer's or left over) is neither written
// through nor removed.
TEST(UserConfigTest, SaveNeverWritesThroughALinkAtItsTemporaryFile)
{
    TempDir dir;
    const auto victim = dir.WriteFile("victim", "precious");
    const auto path = dir.Path() / "Harkel" / "settings.json";
    dir.MakeDir("Harkel");
    // The link is planted at the temporary name foretold for the coming save, so no other save
    // should be put between this line and that call.
    const std::filesystem::path link = core::AtomicFileWriter::NextTemporaryPath(path.string());
    std::filesystem::create_symlink(victim, link);

    UserConfig::Save(UserConfig::Default(), ToQString(path));
    EXPECT_EQ(test::ReadWholeFile(victim), "precious");
    // The save still has to succeed, and the target must be a file of its own, not the planted
    // link renamed into place.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(test::ReadWholeFile(path), DefaultFile);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// A file the load gave the defaults for is not lost to the first change: it is moved beside the
// file as "settings.json.rejected" (replacing an older one) for the user to mend. A file the load
// took, the literal null among them, is simply replaced.
TEST(UserConfigTest, ASaveKeepsAFileTheLoadRejected)
{
    const UserConfig saved = UserConfig::Default().WithTreePaneVisible(true);
    const std::string savedText = UserConfigJsonContext::Serialize(saved).toStdString();
    // The first row is valid JSON but for its trailing comma, and would otherwise change three
    // members. The empty file counts as rejected too, so there the older copy gives way to an
    // empty one.
    const struct
    {
        const char* text;
        bool rejected;
    } cases[] = {
        {R"({"DensityPreset": "Spacious", "ThemeName": "Light", "TreePaneVisible": true,})", true},
        {R"({"TreePaneVisible": "true"})", true},
        {"", true},
        {"null", false},
        {R"({"ThemeName": "Light"})", false},
    };
    for (const auto& c : cases) {
        // A fresh folder for each row keeps the rejected file of one row from being taken for that
        // of the next.
        TempDir dir;
        const auto path = dir.WriteFile("settings.json", c.text);
        // With an older copy present from the start, the checks can tell a copy that was replaced
        // from one that was left alone.
        const auto rejected = dir.WriteFile("settings.json.rejected", "an older one");
        // The literal null is taken and yet gives the defaults, so a result equal to the defaults
        // does not by itself mean that the file was rejected.
        ASSERT_EQ(UserConfig::Load(ToQString(path)) == UserConfig::Default(),
                  c.rejected || std::string_view(c.text) == "null")
            << c.text;

        UserConfig::Save(saved, ToQString(path));
        EXPECT_EQ(test::ReadWholeFile(path), savedText) << c.text;
        EXPECT_EQ(test::ReadWholeFile(rejected), c.rejected ? c.text : "an older one") << c.text;
        // The saved file is taken: the next save leaves the rejected one alone.
        UserConfig::Save(UserConfig::Default(), ToQString(path));
        EXPECT_EQ(test::ReadWholeFile(path), DefaultFile) << c.text;
        EXPECT_EQ(test::ReadWholeFile(rejected), c.rejected ? c.text : "an older one") << c.text;
    }

    // Something else than a file in its place: a FIFO is moved aside too, a folder stays (and
    // the save fails).
    TempDir dir;
    const auto fifo = dir.Path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No load of this path comes first, so the save finds out for itself that what stands there is
    // not a readable settings file. It also must not wait for a writer of the FIFO.
    UserConfig::Save(saved, ToQString(fifo));
    EXPECT_EQ(std::filesystem::status(dir.Path() / "fifo.json.rejected").type(),
              std::filesystem::file_type::fifo);
    EXPECT_EQ(test::ReadWholeFile(fifo), savedText);
    const auto folder = dir.MakeDir("folder.json");
    UserConfig::Save(saved, ToQString(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "folder.json.rejected"));
}

TEST(UserConfigTest, EqualityTreatsNaNWidthsAlikeAndTextsCaseSensitively)
{
    // Unlike the built-in comparison, the record's equality takes two NaN widths as the same,
    // whatever their sign. Records that compare equal must hash alike, so the hash needs one value
    // for both NaNs, and likewise one for 0.0 and -0.0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const UserConfig a = UserConfig::Default().WithTreePaneWidth(nan);
    EXPECT_EQ(a, UserConfig::Default().WithTreePaneWidth(-nan));
    EXPECT_EQ(qHash(a), qHash(UserConfig::Default().WithTreePaneWidth(-nan)));
    EXPECT_EQ(qHash(UserConfig::Default().WithListPaneWidth(0.0)),
              qHash(UserConfig::Default().WithListPaneWidth(-0.0)));
    EXPECT_NE(a, UserConfig::Default());
    EXPECT_NE(UserConfig::Default().WithThemeName(QStringLiteral("dark")), UserConfig::Default());
    // An empty text is a value that is present, so it differs from the absent sort column of the
    // defaults.
    EXPECT_NE(UserConfig::Default().WithListSortColumn(QString()), UserConfig::Default());
    // The record keeps the 0 it was given, which differs from an absent count; turning counts of 0
    // or less into absent ones is part of loading.
    EXPECT_NE(UserConfig::Default().WithWorkerCountOverride(0), UserConfig::Default());
}

TEST(UserConfigTest, TextFormListsEveryMemberInOrder)
{
    // Absent values print as nothing after the equals sign. Setting a worker count here shows an
    // optional number that is present beside the sort column that is absent.
    EXPECT_EQ(UserConfig::Default().WithWorkerCountOverride(4).ToString(),
              QStringLiteral("UserConfig { TreePaneVisible = False, MiddlePaneVisible = True, "
                             "ListPaneVisible = False, TreePaneWidth = 240, ListPaneWidth = 320, "
                             "ThemeName = Dark, ListSortColumn = , ListSortDescending = True, "
                             "WorkerCountOverride = 4, FollowSymlinks = False, "
                             "CrossFilesystemBoundaries = True, DensityPreset = Comfortable, "
                             "FreeSpaceVisible = True }"));
}

// The path is computed once per process, so each variant runs in a child started afresh (not a
// fork, which would see a path an earlier test fixed).
void ExpectDefaultConfigPath(const QString& expected)
{
    const QString actual = UserConfig::DefaultConfigPath();
    // The path goes to the error stream because GoogleTest shows that output when a death test
    // fails, so the wrong path can be read there.
    std::fprintf(stderr, "%s", qPrintable(actual));
    // The verdict travels to the parent as the exit code. _Exit ends the child at once, without
    // running destructors or exit handlers, so the temporary folder is not cleaned up from here.
    std::_Exit(actual == expected ? 0 : 1);
}

TEST(UserConfigTest, DefaultConfigPathLiesBelowTheConfigurationFolder)
{
    // A child started afresh runs this test again from the top down to its own EXPECT_EXIT. The
    // folders and variables set up on the way are therefore set in the child too, and each
    // variable has to be set before the check that depends on it.
    EnvGuard guard({"HOME", "XDG_CONFIG_HOME"});
    TempDir dir(TempDir::SharedWithDeathTests{});
    const QString home = ToQString(dir.MakeDir("home"));
    const QString config = ToQString(dir.MakeDir("config"));
    qputenv("HOME", home.toUtf8());

    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    EXPECT_EXIT(ExpectDefaultConfigPath(config + "/Harkel/settings.json"),
                testing::ExitedWithCode(0), "");

    // Ignored; ~/.config, though it does not exist yet (saving makes it), not the working folder.
    qputenv("XDG_CONFIG_HOME", "relative");
    EXPECT_EXIT(ExpectDefaultConfigPath(home + "/.config/Harkel/settings.json"),
                testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace harkel::ui
