// SPDX-License-Identifier: GPL-3.0-or-later
// The command line in the user's language: its help, its usage errors and its failure reasons
// translated, numbers read and written the locale's way where people read them, and never where
// programs do (JSON, journals, preference files).
#include "CommandLine.h"
#include "FailureReason.h"
#include "PreferenceFile.h"
#include "PrivateTrash.h"
#include "PseudoTranslation.h"
#include "ReasonTexts.h"
#include "RunJournal.h"
#include "RunUndo.h"
#include "ShellCommand.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <array>
#include <chrono>
#include <clocale>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips8>

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::string trimmed(const std::string& line)
{
    const size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first);
}

// The example and usage lines of the help: commands, not prose.
bool isCommandLine(const std::string& line)
{
    const std::string text = trimmed(line);
    return text.rfind("kestrane-resize ", 0) == 0 || text.rfind("--sharpen -o", 0) == 0;
}

// The options a help names, such as "--max-size".
std::set<std::string> optionsIn(const std::string& help)
{
    std::set<std::string> options;
    const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*[a-z]"));
    auto it = option.globalMatch(QString::fromStdString(help));
    while (it.hasNext())
        options.insert(it.next().captured().toStdString());
    return options;
}

// The prose of the English help, in pieces that any translation changes: each option's
// description line, and every line of the headings and paragraphs.
std::vector<std::string> englishProse(const std::string& english)
{
    std::vector<std::string> prose;
    for (const std::string& line : linesOf(english)) {
        if (line.empty() || isCommandLine(line) || line.rfind("Usage:", 0) == 0)
            continue;
        const std::string text = line.rfind("  -", 0) == 0 && line.size() > 21 ? line.substr(21)
            : line.rfind("  -", 0) == 0                                        ? std::string()
                                                                               : trimmed(line);
        // Lists of option values read the same in every language.
        if (text.size() > 12 && text.find("fit-width, fit-height") == std::string::npos
            && text.find("cover-crop") != 0)
            prose.push_back(text);
    }
    return prose;
}

// A help in another language than `english`: every option the English one names, no English prose,
// no text id, no line over 80 columns but the examples, and each option's description in the
// column.
void expectTranslatedHelp(const std::string& help, const std::string& english)
{
    EXPECT_EQ(optionsIn(help), optionsIn(english));
    for (const std::string& prose : englishProse(english))
        EXPECT_EQ(help.find(prose), std::string::npos) << "English left: " << prose;
    EXPECT_FALSE(QString::fromStdString(help).contains(QRegularExpression("Cli[A-Z][A-Za-z]+")))
        << help;
    for (const std::string& line : linesOf(help)) {
        SCOPED_TRACE(line);
        if (!isCommandLine(line)) {
            EXPECT_LE(QString::fromStdString(line).size(), 80);
        }
        if (line.rfind("  -", 0) == 0 && QString::fromStdString(line).size() > 21) {
            const QString text = QString::fromStdString(line);
            EXPECT_EQ(text[20], QLatin1Char(' '));
            EXPECT_NE(text[21], QLatin1Char(' '));
        }
    }
}

// The German or French texts of the command line, compiled from their translation file, and the
// language's numbers, for as long as it lives.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const std::string& language)
    {
        const std::filesystem::path qm = m_folder / ("cli_" + language + ".qm");
        const std::string command = std::string(KESTRANE_LRELEASE) + " -silent -idbased '"
            + KESTRANE_SOURCE_DIR + "/translations/cli_" + language + ".ts' -qm '" + qm.string()
            + "'";
        m_loaded = std::system(command.c_str()) == 0
            && m_translator.load(QString::fromStdString(qm.string()));
        QCoreApplication::installTranslator(&m_translator);
        QLocale::setDefault(QLocale(QString::fromStdString(language)));
    }
    ~ScopedLanguage()
    {
        QCoreApplication::removeTranslator(&m_translator);
        QLocale::setDefault(QLocale::c());
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

    bool loaded() const { return m_loaded; }

private:
    ScratchFolder m_folder;
    QTranslator m_translator;
    bool m_loaded = false;
};

using ProgramRun = ShellRun;

std::string quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

// The program run in `locale` (as LANG, with nothing overriding it), as `user` when given.
ProgramRun runIn(
    const std::string& locale, const std::string& arguments, const std::string& user = {})
{
    return RunShell("env -u LC_ALL -u LC_MESSAGES -u LC_NUMERIC -u LANGUAGE LANG=" + locale + " "
        + (user.empty() ? "" : user + " ") + KESTRANE_CLI + " " + arguments);
}

// Whether the program carries its German and French translations.
bool translationsBuiltIn()
{
    return QFile::exists(QStringLiteral(":/texts/kestrane_de.qm"))
        && QFile::exists(QStringLiteral(":/texts/kestrane_fr.qm"));
}

// Every prose line of the help went through the translation: under the pseudo-language each
// line is marked, or lies inside a marked text wrapped over several lines, or is a command
// (usage, examples). The English help keeps its layout.
TEST(TranslatedCommandLine, EveryTextOfTheHelpIsTranslated)
{
    const std::string english = CommandLineUsage();
    for (const std::string& line : linesOf(english)) {
        SCOPED_TRACE(line);
        if (!isCommandLine(line)) {
            EXPECT_LE(line.size(), 80u);
        }
    }
    EXPECT_EQ(english.rfind("Usage: kestrane-resize [OPTIONS] -o DIR PATH...\n"
                            "       kestrane-resize --undo [JOURNAL]\n",
                  0),
        0u);
    EXPECT_NE(english.find("\nSize:\n  --preset NAME      start from"), std::string::npos);
    EXPECT_NE(english.find("\n  --strip gps        keep the metadata"), std::string::npos);
    EXPECT_NE(english.find("\n  --strip=gps        "), std::string::npos);
    EXPECT_NE(english.find("\nExit status: 0 when"), std::string::npos);
    EXPECT_NE(english.find("\nExamples:\n  kestrane-resize "), std::string::npos);

    const ScopedPseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    const std::string help = CommandLineUsage();
    EXPECT_EQ(optionsIn(help), optionsIn(english));
    const std::string open = kPseudoOpen.toStdString();
    const std::string close = kPseudoClose.toStdString();
    bool inside = false;
    for (const std::string& line : linesOf(help)) {
        SCOPED_TRACE(line);
        const bool marked = inside || line.find(open) != std::string::npos;
        if (!marked && !line.empty()) {
            // A command: nothing but the command's words, no column of prose beside it.
            EXPECT_TRUE(isCommandLine(line));
            EXPECT_EQ(trimmed(line).find("  "), std::string::npos);
        }
        if (line.rfind(open) != std::string::npos)
            inside = line.rfind(open) > line.rfind(close) || line.rfind(close) == std::string::npos;
        else if (line.rfind(close) != std::string::npos)
            inside = false;
    }
}

// The help in German and in French: all its prose translated, the options and their column as
// in English.
TEST(TranslatedCommandLine, HelpInGermanAndFrench)
{
    const std::string english = CommandLineUsage();
    for (const std::string language : { "de_DE", "fr_FR" }) {
        SCOPED_TRACE(language);
        const ScopedLanguage translated(language.substr(0, 2));
        ASSERT_TRUE(translated.loaded());
        const std::string help = CommandLineUsage();
        expectTranslatedHelp(help, english);
        EXPECT_NE(help.find(language == "de_DE" ? "\nGröße:\n" : "\nTaille :\n"), std::string::npos)
            << help;
    }
}

// kestrane-resize --help run under LANG=de_DE.UTF-8 and fr_FR.UTF-8 speaks the language.
TEST(TranslatedCommandLine, ProgramHelpFollowsLang)
{
    ASSERT_TRUE(translationsBuiltIn()) << "the program carries no German and French translations";
    for (const char* locale : { "de_DE.UTF-8", "fr_FR.UTF-8" }) {
        SCOPED_TRACE(locale);
        const ProgramRun help = runIn(locale, "--help");
        EXPECT_EQ(help.status, 0);
        expectTranslatedHelp(help.out, CommandLineUsage());
    }
    EXPECT_EQ(runIn("C", "--help").out, CommandLineUsage());
}

// Usage errors in the user's language: under the pseudo-language every message is one whole
// translated text; in German the words and the quotes are German, the option names are not.
TEST(TranslatedCommandLine, UsageErrorsAreTranslated)
{
    const std::vector<std::vector<std::string>> refused = {
        { "--width", "800", "-o", "out", "a.jpg" },
        { "--width", "0", "--height", "5", "-o", "out", "a.jpg" },
        { "--width", "wide", "--height", "5", "-o", "o", "a" },
        { "--width", "5", "--height", "5", "--dpi", "3001", "-o", "o", "a" },
        { "--width", "5", "--height", "5", "--quality", "101", "-o", "o", "a" },
        { "--width", "5", "--height", "5", "--jobs", "0", "-o", "o", "a" },
        { "--scale", "zoom", "--width", "5", "--height", "5", "-o", "o", "a" },
        { "--unit", "furlong", "--width", "5", "--height", "5", "-o", "o", "a" },
        { "--format", "gif", "--width", "5", "--height", "5", "-o", "o", "a" },
        { "--width", "5", "--height", "5", "-o", "o", "a", "--format" },
        { "--help=yes" },
        { "--frobnicate", "-o", "o", "a" },
        { "--width", "5", "--height", "5", "a" },
        { "--width", "5", "--height", "5", "-o", "o" },
        { "--width", "5", "--height", "5", "--strip=exif", "-o", "o", "a" },
        { "--width", "5", "--height", "5", "--max-size", "big", "-o", "o", "a" },
        { "--width", "5", "--height", "5", "--shrink-to-fit", "-o", "o", "a" },
        { "--width", "5", "--height", "5", "--number", "middle", "-o", "o", "a" },
        { "--width", "5", "--height", "5", "--name", "x", "--prefix", "y", "-o", "o", "a" },
        { "--width", "5", "--height", "5", "--name", ".x", "-o", "o", "a" },
        { "--width", "5", "--height", "5", "--name", "", "--number", "none", "-o", "o", "a" },
        { "--size", "0x5", "-o", "o", "a" },
        { "--size", "5:color=red", "-o", "o", "a" },
        { "--size", "5", "--size", "6:folder=../up", "-o", "o", "a" },
        { "--preset", "no such preset", "-o", "o", "a" },
        { "--undo", "a", "b" },
    };
    {
        const ScopedPseudoTranslation pseudo;
        ASSERT_TRUE(pseudo.loaded());
        for (const auto& arguments : refused) {
            CommandLineOptions options;
            std::string message;
            EXPECT_FALSE(ParseCommandLine(arguments, options, message));
            const QString text = QString::fromStdString(message);
            EXPECT_TRUE(text.startsWith(kPseudoOpen) && text.endsWith(kPseudoClose)) << message;
        }
    }
    const ScopedLanguage german("de");
    ASSERT_TRUE(german.loaded());
    CommandLineOptions options;
    std::string message;
    EXPECT_FALSE(
        ParseCommandLine({ "--width", "wide", "--height", "5", "-o", "o", "a" }, options, message));
    EXPECT_EQ(message, "--width braucht eine Zahl, nicht „wide“");
    EXPECT_FALSE(ParseCommandLine(
        { "--width", "5", "--height", "5", "--jobs", "1000", "-o", "o", "a" }, options, message));
    EXPECT_EQ(message, "--jobs muss eine ganze Zahl von 1 bis 64 sein, nicht „1000“");
    EXPECT_FALSE(ParseCommandLine(
        { "--width", "5", "--height", "5", "--start", "-1", "-o", "o", "a" }, options, message));
    EXPECT_EQ(message, "--start muss eine ganze Zahl von 0 bis 2.147.483.647 sein, nicht „-1“");
}

// Numbers are read as scripts write them everywhere, and with a decimal comma where the user's
// language writes one; a comma is never a decimal point where the language does not use it.
TEST(TranslatedCommandLine, DecimalCommaWhereTheLanguageWritesOne)
{
    const std::vector<std::string> base = { "--unit", "cm", "-o", "o", "a.jpg" };
    const auto parse = [&base](std::vector<std::string> arguments, CommandLineOptions& options) {
        arguments.insert(arguments.end(), base.begin(), base.end());
        std::string message;
        return ParseCommandLine(arguments, options, message);
    };
    const std::vector<std::string> comma
        = { "--width", "12,5", "--height", "7,25", "--quality", "72,5", "--max-size", "1,5MB" };
    const std::vector<std::string> point
        = { "--width", "12.5", "--height", "7.25", "--quality", "72.5", "--max-size", "1.5MB" };
    for (const char* language : { "C", "de", "fr", "en_US" }) {
        SCOPED_TRACE(language);
        QLocale::setDefault(QLocale(QString::fromLatin1(language)));
        const bool decimalComma = QLocale().decimalPoint() == QStringLiteral(",");
        for (const auto* arguments : { &point, &comma }) {
            CommandLineOptions options;
            const bool ok = parse(*arguments, options);
            EXPECT_EQ(ok, arguments == &point || decimalComma);
            if (!ok)
                continue;
            EXPECT_EQ(options.request.resize.width, 12.5);
            EXPECT_EQ(options.request.resize.height, 7.25);
            EXPECT_DOUBLE_EQ(options.request.options.quality, 0.725);
            EXPECT_EQ(options.request.options.maxFileBytes, 1500000u);
        }
        // Thousands are never read into a number, whatever the language groups them with.
        CommandLineOptions options;
        EXPECT_FALSE(parse({ "--width", "1.250,5", "--height", "5" }, options));
        EXPECT_FALSE(parse({ "--width", "1,250,5", "--height", "5" }, options));
        EXPECT_TRUE(parse({ "--size", "12,5x8", "--height", "5" }, options) == decimalComma);
    }
    QLocale::setDefault(QLocale::c());
}

// The failure reasons and the undo's lines in German, numbers included.
TEST(TranslatedCommandLine, ReasonsInGerman)
{
    const ScopedLanguage german("de");
    ASSERT_TRUE(german.loaded());
    EXPECT_EQ(
        ReasonText(ExplainFailure("VipsJpeg: Premature end of input file").reason).toStdString(),
        "die Datei ist beschädigt oder unvollständig");
    EXPECT_EQ(ReasonText("even at the lowest quality the output is 1.5 MB, over the 1 MB limit")
                  .toStdString(),
        "selbst bei der niedrigsten Qualität ist die Ausgabe 1,5 MB groß, über der Grenze von "
        "1 MB");
    EXPECT_EQ(ReasonText("could not be written: the file it would replace cannot be moved to the "
                         "Trash (/out/a.jpg is no longer in the Trash)")
                  .toStdString(),
        "konnte nicht geschrieben werden: die zu ersetzende Datei kann nicht in den Papierkorb "
        "verschoben werden (/out/a.jpg ist nicht mehr im Papierkorb)");
    UndoSummary summary;
    summary.outputs = summary.removed = 1200;
    EXPECT_EQ(UndoTexts(summary).join("\n").toStdString(),
        "entfernte Ausgaben: 1.200 von 1.200, zurückgelegte ersetzte Dateien: 0 von 0");
}

// A failing run under LANG=de_DE.UTF-8 says why in German: a damaged file, a folder in the way
// of an output, and a destination that cannot be written.
TEST(TranslatedCommandLine, FailingRunInGerman)
{
    ASSERT_TRUE(translationsBuiltIn()) << "the program carries no German and French translations";
    ScratchFolder folder;
    const std::filesystem::path out = folder / "out";
    std::filesystem::create_directories(out / "rgb.png");
    const ProgramRun run = runIn("de_DE.UTF-8",
        "--width 20 --height 20 --overwrite -o " + quoted(out) + " "
            + quoted(testData("corrupt/png-broken.png")) + " "
            + quoted(testData("formats/png/rgb.png")));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("png-broken.png: die Datei ist beschädigt oder unvollständig\n"),
        std::string::npos)
        << run.errors;
    EXPECT_NE(
        run.errors.find("rgb.png: konnte nicht geschrieben werden: ein Ordner steht im Weg\n"),
        std::string::npos)
        << run.errors;

    // Root writes whatever the permission bits say: run as nobody then.
    const std::filesystem::path locked = folder / "locked";
    std::filesystem::create_directories(locked);
    ::chmod(folder.path().c_str(), 0755);
    ::chmod(locked.c_str(), 0555);
    const bool root = ::geteuid() == 0;
    if (root && std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true") != 0)
        GTEST_SKIP() << "cannot run as an unprivileged user (setpriv) to check permissions";
    const ProgramRun refused = runIn("de_DE.UTF-8",
        "--width 20 --height 20 -o " + quoted(locked) + " "
            + quoted(testData("formats/png/rgb.png")),
        root ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "");
    // Refused once, before any image is read.
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.errors.find("kestrane-resize: der Zielordner " + locked.string()
                  + " kann nicht verwendet werden: "),
        0u)
        << refused.errors;
    EXPECT_EQ(refused.errors.find("rgb.png"), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.errors.find("cannot"), std::string::npos) << refused.errors;
}

// A plan's share, a plan that cannot be used and merged reports say why in the user's language,
// reasons within reasons and line numbers included.
TEST(TranslatedCommandLine, FailingPlanInGermanAndFrench)
{
    ASSERT_TRUE(translationsBuiltIn()) << "the program carries no German and French translations";
    ScratchFolder folder;
    for (const char* name : { "a.png", "b.png" }) {
        std::filesystem::create_directories(folder / "in");
        std::filesystem::copy_file(testData("formats/png/rgb.png"), folder / "in" / name);
    }
    const std::filesystem::path plan = folder / "p.plan";
    ASSERT_EQ(runIn("C",
                  "--width 10 --height 10 -o " + quoted(folder / "out") + " --plan-out "
                      + quoted(plan) + " " + quoted(folder / "in"))
                  .status,
        0);
    std::filesystem::last_write_time(folder / "in" / "b.png",
        std::filesystem::last_write_time(folder / "in" / "b.png") - std::chrono::seconds(5));
    const std::filesystem::path badPlan = folder / "bad.plan";
    {
        std::ofstream(badPlan) << "{\"written\": []}\n";
        std::ofstream(folder / "bad.json") << "[]";
        std::ofstream(folder / "good.json")
            << "{\"written\": [], \"failed\": [{\"source\": \"x.png\", \"reason\": \"changed since "
               "the plan was made\"}], \"skipped\": [], \"cancelled\": false}";
    }
    const struct {
        const char* locale;
        std::string colon; // between a file and its reason
        std::string changed;
        std::string notAPlan;
        std::string notAReport;
    } cases[] = {
        { "de_DE.UTF-8", ": ", "seit der Erstellung des Plans geändert\n",
            "der Plan " + badPlan.string()
                + " kann nicht verwendet werden: Zeile 1: die Datei ist kein Plan (ihre erste "
                  "Zeile ist nicht die Kopfzeile eines Plans)\n",
            "bad.json kann nicht gelesen werden: er ist keine --json-Zusammenfassung von "
            "kestrane-resize\n" },
        { "fr_FR.UTF-8", "\u00a0: ", "modifié depuis la création du plan\n",
            "le plan " + badPlan.string()
                + " est inutilisable\u00a0: ligne 1\u00a0: ce n’est pas un plan (sa première "
                  "ligne n’est pas l’en-tête d’un plan)\n",
            "bad.json\u00a0: ce n’est pas un résumé --json de kestrane-resize\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const ProgramRun share = runIn(c.locale, "--plan " + quoted(plan));
        EXPECT_EQ(share.status, 1);
        EXPECT_NE(share.errors.find("b.png" + c.colon + c.changed), std::string::npos)
            << share.errors;
        const ProgramRun bad = runIn(c.locale, "--plan " + quoted(badPlan));
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.errors.find(c.notAPlan), std::string::npos) << bad.errors;
        const ProgramRun merged = runIn(c.locale,
            "--merge-reports " + quoted(folder / "good.json") + " " + quoted(folder / "bad.json"));
        EXPECT_EQ(merged.status, 2);
        EXPECT_NE(merged.errors.find(c.notAReport), std::string::npos) << merged.errors;
        const ProgramRun good = runIn(c.locale, "--merge-reports " + quoted(folder / "good.json"));
        EXPECT_EQ(good.status, 1);
        EXPECT_NE(good.errors.find("x.png" + c.colon + c.changed), std::string::npos)
            << good.errors;
        for (const ProgramRun* run : { &share, &bad, &merged, &good })
            EXPECT_EQ(run->errors.find("plan was made"), std::string::npos) << run->errors;
    }
}

// What programs read is the same in every locale: a run under LANG=de_DE.UTF-8 (where the C
// library writes and reads "12,5") writes the same pixels, the same JSON and the same journal as
// under C, and its undo takes it back.
TEST(TranslatedCommandLine, OutputsForProgramsDoNotDependOnTheLocale)
{
    ScratchFolder folder;
    const std::filesystem::path source = testData("formats/png/rgb.png");
    struct Outcome {
        ProgramRun run;
        std::filesystem::path out;
        std::vector<JournalRecord> records;
    };
    const auto resize = [&](const std::string& locale) {
        Outcome outcome;
        outcome.out = folder / ("out-" + locale);
        std::filesystem::create_directories(outcome.out);
        std::ofstream(outcome.out / "rgb.jpg") << "the older rgb.jpg";
        const std::filesystem::path journals = folder / ("journals-" + locale);
        ::setenv("KESTRANE_STATE_DIR", journals.c_str(), 1);
        outcome.run = runIn(locale,
            "--width 1.5 --height 1.5 --unit cm --dpi 300 --upscale --format jpeg "
            "--max-size 4.5k --overwrite --json -o "
                + quoted(outcome.out) + " " + quoted(source));
        const std::vector<std::filesystem::path> written = ListJournals(journals);
        JournalContents contents;
        if (written.size() == 1 && ReadJournal(written.front(), contents, nullptr))
            outcome.records = contents.records;
        return outcome;
    };
    const Outcome c = resize("C");
    const Outcome german = resize("de_DE.UTF-8");
    ASSERT_EQ(c.run.status, 0) << c.run.errors;
    ASSERT_EQ(german.run.status, 0) << german.run.errors;

    // 1.5 cm at 300 dpi: 177 pixels, never 1 cm or 100 pixels; 4.5k is 4608 bytes, never 4096.
    const vips::VImage image = vips::VImage::new_from_file((c.out / "rgb.jpg").c_str());
    EXPECT_EQ(image.width(), 177);
    const vips::VImage germanImage = vips::VImage::new_from_file((german.out / "rgb.jpg").c_str());
    EXPECT_EQ(germanImage.width(), 177);
    EXPECT_EQ(germanImage.xres(), image.xres());
    std::string json = c.run.out;
    std::string germanJson = german.run.out;
    for (const auto& [text, out] : { std::pair { &json, c.out }, { &germanJson, german.out } })
        text->replace(text->find(out.string()), out.string().size(), "OUT");
    EXPECT_EQ(germanJson, json);
    const QJsonObject written = QJsonDocument::fromJson(QByteArray::fromStdString(json))
                                    .object()["written"]
                                    .toArray()[0]
                                    .toObject();
    EXPECT_LE(written["bytes"].toInteger(), 4608);
    EXPECT_GT(written["quality"].toInt(), 0);

    ASSERT_EQ(german.records.size(), 1u);
    ASSERT_EQ(c.records.size(), 1u);
    EXPECT_EQ(german.records[0].size, c.records[0].size);
    EXPECT_EQ(german.records[0].sha256, c.records[0].sha256);
    const ProgramRun undo = runIn("de_DE.UTF-8", "--undo");
    EXPECT_EQ(undo.status, 0) << undo.errors;
    std::ifstream older(german.out / "rgb.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "the older rgb.jpg");
    ::setenv("KESTRANE_STATE_DIR", PrivateTrash::instance().journals().c_str(), 1);
}

// A preference file's real numbers are read whole whatever the C library's locale (a Qt program
// sets it from the environment): libplist reads them with it.
TEST(TranslatedCommandLine, PreferenceNumbersDoNotDependOnTheLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the German locale is missing";
    const QByteArray written = SerializePropertyList({ { "Quality", 0.85 }, { "Width", 12.5 } });
    const auto read = ParsePropertyList(written);
    const auto byHand = ParsePropertyList(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Width</key>"
        "<real>12.5</real></dict></plist>");
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_TRUE(written.contains("<real>12.5</real>")) << written.toStdString();
    ASSERT_TRUE(read && byHand);
    EXPECT_EQ(read->value("Quality").toDouble(), 0.85);
    EXPECT_EQ(read->value("Width").toDouble(), 12.5);
    EXPECT_EQ(byHand->value("Width").toDouble(), 12.5);
}

} // namespace
