// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferenceFile.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <clocale>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Points the preference folder at a scratch folder for one test.
class PreferenceFolder {
public:
    // Saves the variable's current value before replacing it, so that the destructor can put it
    // back for the tests that follow.
    PreferenceFolder()
        : m_previous(qgetenv("KESTRANE_CONFIG_DIR"))
    {
        // The "config" folder inside the scratch folder is not created here, which lets a test
        // check that loading creates nothing.
        qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString((m_folder / "config").string()));
    }
    ~PreferenceFolder() { qputenv("KESTRANE_CONFIG_DIR", m_previous); }
    std::filesystem::path path() const { return m_folder / "config"; }
    QString file(const char* name) const
    {
        return QString::fromStdString((path() / name).string());
    }

private:
    // Declared before m_previous, so the scratch folder exists by the time the constructor body
    // builds a path inside it.
    ScratchFolder m_folder;
    QByteArray m_previous;
};

// Creates the parent folders first, since PreferenceFolder leaves the config folder uncreated; a
// failed ASSERT here ends only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reads a fixture from the test data folder and gives an empty array when it cannot be opened.
QByteArray readData(const char* name)
{
    QFile file(QString::fromStdString(
        (std::filesystem::path(KESTRANE_SETTINGS_TEST_DATA) / name).string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PreferenceFile, EveryValueTypeSurvivesARoundTrip)
{
    PreferenceFolder folder;
    QVariantMap entry { { "Width", "800" }, { "Resample", true } };
    // One entry per kind of value: integer, negative integer, real, a string with XML markup
    // characters and non-ASCII text, a null string, data, a boolean, a UTC date, nested arrays and
    // a nested dictionary. The data length 13 covers the twelve written bytes plus the literal's
    // terminating NUL, so it also ends in a zero byte.
    const QVariantMap dictionary {
        { "PresetIndex", qlonglong(3) },
        { "Negative", qlonglong(-2) },
        { "ImageQuality", 0.8 },
        { "Prefix", QString::fromUtf8("Größe & <50%> \"x\" %@ 日本") },
        { "Empty", QString() },
        { "DestinationURL", QByteArray("\x00\x01\xff bookmark", 13) },
        { "Flag", false },
        { "When", QDateTime(QDate(2026, 12, 16), QTime(9, 30, 15), QTimeZone::utc()) },
        { "List", QVariantList { qlonglong(1), "two", QVariantList { 3.5 } } },
        { "800 x 600 (pixels)", entry },
    };
    ASSERT_TRUE(SavePreferenceFile(dictionary, kPresetsPreferenceFile));
    // kPresetsPreferenceFile names this file inside the folder set by KESTRANE_CONFIG_DIR.
    EXPECT_TRUE(QFile::exists(folder.file("org.kestrane.resize-ResizePref.plist")));
    const auto loaded = LoadPreferenceFile(kPresetsPreferenceFile);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, dictionary);
    // Checked apart from the map comparison, because QVariant equality compares numbers across
    // types and would accept an int or a double here.
    EXPECT_EQ(loaded->value("PresetIndex").typeId(), QMetaType::LongLong);
    EXPECT_EQ(loaded->value("ImageQuality").typeId(), QMetaType::Double);

    // Written as XML, and replacing the file leaves no temporary file behind.
    ASSERT_TRUE(SavePreferenceFile({ { "NameType", qlonglong(1) } }, kPresetsPreferenceFile));
    QFile file(folder.file("org.kestrane.resize-ResizePref.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<key>NameType</key>"));
    // Exactly one file after a second save means that writing through a temporary file and
    // replacing the old one left nothing behind.
    EXPECT_EQ(
        QDir(QString::fromStdString(folder.path().string())).entryList(QDir::Files).size(), 1);
}

// Strings and keys holding what XML 1.0 cannot hold are written without it, so that every XML
// reader reads the file; what XML allows comes back as it was.
TEST(PreferenceFile, HostileStringsStillMakeWellFormedXml)
{
    PreferenceFolder folder;
    struct Case {
        const char* what;
        QString stored;
        QString readBack;
    };
    // Builds a string from raw UTF-16 units, so that NUL and lone surrogates, which a literal
    // cannot carry cleanly, can be stored.
    const auto units = [](std::initializer_list<char16_t> list) {
        return QString(reinterpret_cast<const QChar*>(std::data(list)), qsizetype(list.size()));
    };
    // Each case pairs what is saved with what must come back. Example: a, U+0001, b comes back as
    // "ab". Tab, line feed, carriage return, DEL and C1 controls are legal XML 1.0 characters and
    // stay; U+FFFE, U+FFFF and unpaired surrogates are dropped, while a proper pair stays.
    const Case cases[] = {
        { "start of heading", units({ u'a', 0x01, u'b' }), "ab" },
        { "NUL inside", units({ u'a', 0x00, u'b' }), "ab" },
        { "NUL first", units({ 0x00, u'a' }), "a" },
        { "escape sequence", QStringLiteral("\x1b[31mred"), "[31mred" },
        { "every C0 control", units({ 0x02, 0x08, 0x0b, 0x0c, 0x0e, 0x1f, u'x' }), "x" },
        { "tab and line feed stay", QStringLiteral("a\tb\nc"), QStringLiteral("a\tb\nc") },
        { "carriage return stays", QStringLiteral("a\rb\r\nc"), QStringLiteral("a\rb\r\nc") },
        { "DEL and C1 stay", units({ 0x7f, 0x85, 0x9f }), units({ 0x7f, 0x85, 0x9f }) },
        { "non-characters", units({ u'a', 0xfffe, 0xffff, u'b' }), "ab" },
        { "lone high surrogate", units({ u'a', 0xd800, u'b' }), "ab" },
        { "lone low surrogate", units({ 0xdc00, u'b' }), "b" },
        { "surrogates the wrong way round", units({ 0xdc00, 0xd800 }), "" },
        { "high surrogate last", units({ u'a', 0xdbff }), "a" },
        { "a pair stays", units({ 0xd83d, 0xde00 }), units({ 0xd83d, 0xde00 }) },
        { "markup", QStringLiteral("]]></string><key>x</key>&amp;"),
            QStringLiteral("]]></string><key>x</key>&amp;") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same text goes into a key as well, so that key escaping is tested along with string
        // values.
        const QString key = QStringLiteral("Key") + c.stored;
        ASSERT_TRUE(SavePreferenceFile(
            { { "Prefix", c.stored }, { key, qlonglong(1) } }, kGeneralPreferenceFile));
        QFile file(folder.file("org.kestrane.resize-Pref.plist"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // An independent reader takes the whole file without an error.
        QXmlStreamReader reader(bytes);
        QStringList strings;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement
                && (reader.name() == u"string" || reader.name() == u"key"))
                strings << reader.readElementText();
        }
        // The error is checked only once the loop has ended, because readNext stops at the first
        // error and atEnd then turns true.
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n"
                                        << bytes.toStdString();
        EXPECT_TRUE(strings.contains(c.readBack));
        // For "surrogates the wrong way round" the expected text is empty, so the key must come
        // back as "Key" alone.
        EXPECT_TRUE(strings.contains(QStringLiteral("Key") + c.readBack));
        const auto loaded = LoadPreferenceFile(kGeneralPreferenceFile);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->value("Prefix").toString(), c.readBack);
        EXPECT_TRUE(loaded->contains(QStringLiteral("Key") + c.readBack));
    }
}

// Sets the C library's locale (as QCoreApplication does from the environment) and Qt's default
// locale for one scope.
class ScopedLocale {
public:
    // The previous locale is copied into a std::string, because the pointer setlocale returns may
    // be overwritten by the next setlocale call.
    explicit ScopedLocale(const char* name)
        : m_previous(setlocale(LC_ALL, nullptr))
    {
        // setlocale gives null when the locale is not installed; set() reports this so that the
        // test fails with a reason rather than testing the C locale twice.
        m_set = setlocale(LC_ALL, name) != nullptr;
        // Qt's locale takes the name without its encoding, e.g. "de_DE.UTF-8" becomes "de_DE".
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
    }
    ~ScopedLocale()
    {
        setlocale(LC_ALL, m_previous.c_str());
        QLocale::setDefault(QLocale::c());
    }
    bool set() const { return m_set; }

private:
    std::string m_previous;
    bool m_set = false;
};

// A file written where the decimal separator is a comma reads back the same anywhere, and the
// other way round: what is written never depends on the locale.
TEST(PreferenceFile, NumbersDoNotDependOnTheLocale)
{
    PreferenceFolder folder;
    // 0.85 and -1234567.25 would use a comma in German or French, 1.5e-7 tests an exponent, and
    // "12.5" must stay a string and not be read as a number.
    const QVariantMap dictionary {
        { "ImageQuality", 0.85 },
        { "Tiny", 1.5e-7 },
        { "Huge", -1234567.25 },
        { "PresetIndex", qlonglong(1234567) },
        { "Width", QStringLiteral("12.5") },
        { "When", QDateTime(QDate(2026, 12, 16), QTime(9, 30, 15), QTimeZone::utc()) },
    };
    const auto roundTrip = [&](const char* writer, const char* reader) {
        SCOPED_TRACE(std::string(writer) + " to " + reader);
        QByteArray written;
        {
            ScopedLocale locale(writer);
            ASSERT_TRUE(locale.set()) << writer << " is not installed";
            ASSERT_TRUE(SavePreferenceFile(dictionary, kPresetsPreferenceFile));
            written = SerializePropertyList(dictionary);
        }
        EXPECT_TRUE(written.contains("<real>0.")) << written.constData();
        // Any comma between <real> and the next tag would mean the number was formatted in the
        // writer's locale.
        EXPECT_FALSE(
            QString::fromUtf8(written).contains(QRegularExpression(QStringLiteral("<real>[^<]*,"))))
            << written.constData();
        ScopedLocale locale(reader);
        ASSERT_TRUE(locale.set()) << reader << " is not installed";
        const auto loaded = LoadPreferenceFile(kPresetsPreferenceFile);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, dictionary);
    };
    // Covers both directions: a comma locale writing for the C locale, and the C locale writing
    // for a comma locale.
    roundTrip("de_DE.UTF-8", "C.UTF-8");
    roundTrip("C.UTF-8", "fr_FR.UTF-8");
}

// With KESTRANE_CONFIG_DIR set, it is used as the folder; without it, an absolute XDG_CONFIG_HOME
// gives "<XDG>/kestrane", and a relative one is ignored in favour of ~/.config/kestrane.
TEST(PreferenceFile, TheFolderFollowsTheEnvironment)
{
    const QByteArray config = qgetenv("KESTRANE_CONFIG_DIR");
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("KESTRANE_CONFIG_DIR", "/somewhere/else");
    EXPECT_EQ(PreferenceFilePath(kGeneralPreferenceFile),
        "/somewhere/else/org.kestrane.resize-Pref.plist");
    qunsetenv("KESTRANE_CONFIG_DIR");
    qputenv("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(PreferencesFolderPath(), "/xdg/kestrane");
    qputenv("XDG_CONFIG_HOME", "relative/path");
    EXPECT_EQ(PreferencesFolderPath(), QDir::homePath() + "/.config/kestrane");
    qputenv("KESTRANE_CONFIG_DIR", config);
    qputenv("XDG_CONFIG_HOME", xdg);
}

TEST(PreferenceFile, ReadsBinaryAndUtf16Files)
{
    PreferenceFolder folder;
    const QString path = folder.file("org.kestrane.resize-Pref.plist");
    writeFile(path, readData("binary-general.plist"));
    auto loaded = LoadPreferenceFile(kGeneralPreferenceFile);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->value("PresetIndex").toLongLong(), -3);
    EXPECT_EQ(loaded->value("ImageQuality").toDouble(), 0.8);
    EXPECT_EQ(loaded->value("Prefix").toString(), QString::fromUtf8("Größe & 50%"));
    EXPECT_EQ(loaded->value("DestinationURL").toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(loaded->value("AddRecusrsively"), QVariant(true));

    // The declaration is rewritten to name UTF-16, so that it matches the byte encoding built
    // below.
    const QString xml = QString::fromUtf8(
        SerializePropertyList({ { "Prefix",
            "Été" } })).replace("UTF-8", "UTF-16");
    for (const bool littleEndian : { true, false }) {
        SCOPED_TRACE(littleEndian ? "UTF-16LE" : "UTF-16BE");
        // The byte order mark comes first: FF FE for little-endian, FE FF for big-endian.
        QByteArray bytes = littleEndian ? QByteArray("\xff\xfe") : QByteArray("\xfe\xff");
        for (const QChar c : xml) {
            // Each UTF-16 unit is split into two bytes; e.g. É (U+00C9) becomes C9 00 in
            // little-endian and 00 C9 in big-endian.
            const char high = static_cast<char>(c.unicode() >> 8);
            const char low = static_cast<char>(c.unicode() & 0xff);
            bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
        }
        writeFile(path, bytes);
        loaded = LoadPreferenceFile(kGeneralPreferenceFile);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->value("Prefix").toString(), QString::fromUtf8("Été"));
    }
}

TEST(PreferenceFile, DamagedFilesGiveNothing)
{
    PreferenceFolder folder;
    const QString path = folder.file("org.kestrane.resize-Pref.plist");
    EXPECT_FALSE(LoadPreferenceFile(kGeneralPreferenceFile)); // no file yet
    // Loading a missing file must not create the configuration folder along the way.
    EXPECT_FALSE(std::filesystem::exists(folder.path())); // reading creates nothing

    const QByteArray whole = SerializePropertyList({ { "NameType", qlonglong(2) } });
    // Empty, cut in half, a top-level array or string instead of a dictionary, a binary header
    // followed by garbage, zeros, plain text, and a valid list preceded by 17 MiB of spaces. Each
    // must be refused.
    const QByteArray cases[] = {
        QByteArray(),
        whole.left(whole.size() / 2),
        "<?xml version=\"1.0\"?><plist><array><integer>1</integer></array></plist>",
        "<plist><string>only a string</string></plist>",
        "bplist00\xff\xff\xff\xff",
        QByteArray(64, '\0'),
        "not a property list at all",
        QByteArray(17 * 1024 * 1024, ' ') + whole,
        // NUL characters in strings or keys, which the property list library cannot hand out.
        QByteArray(whole).replace("<key>NameType", QByteArray("<key>Name\0Type", 14)),
        QByteArray(whole).replace("<key>NameType", "<key>Name&#0;Type"),
        QByteArray(whole).replace("<key>NameType", "<key>Name&#x000;Type"),
        "<plist><dict><key>Prefix</key><string>a" + QByteArray(1, '\0')
            + "b</string></dict></plist>",
        readData("nul-in-key.plist"),
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        writeFile(path, bytes);
        EXPECT_FALSE(LoadPreferenceFile(kGeneralPreferenceFile));
    }
}

TEST(PreferenceFile, AFailedWriteKeepsThePreviousFile)
{
    PreferenceFolder folder;
    ASSERT_TRUE(SavePreferenceFile({ { "NameType", qlonglong(2) } }, kGeneralPreferenceFile));
    // A folder cannot be replaced by the new file.
    std::filesystem::create_directory(folder.path() / "org.kestrane.resize-ResizePref.plist");
    EXPECT_FALSE(SavePreferenceFile({ { "x", 1 } }, kPresetsPreferenceFile));
    // With no write permission on the folder, no new or temporary file can be made there.
    std::filesystem::permissions(
        folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(SavePreferenceFile({ { "NameType", qlonglong(0) } }, kGeneralPreferenceFile));
    }
    // Write permission is restored before reading back, and so the scratch folder can be removed
    // afterwards.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    // The general file still holds 2, so neither failed save touched the earlier contents.
    EXPECT_EQ(LoadPreferenceFile(kGeneralPreferenceFile)->value("NameType").toLongLong(), 2);

    // A configuration folder that is a file cannot hold preferences.
    const QByteArray previous = qgetenv("KESTRANE_CONFIG_DIR");
    // Pointing the configuration folder at a regular file makes both saving and loading fail.
    qputenv("KESTRANE_CONFIG_DIR",
        QByteArray::fromStdString((folder.path() / "org.kestrane.resize-Pref.plist").string()));
    EXPECT_FALSE(SavePreferenceFile({ { "x", 1 } }, kGeneralPreferenceFile));
    EXPECT_FALSE(LoadPreferenceFile(kGeneralPreferenceFile));
    qputenv("KESTRANE_CONFIG_DIR", previous);
}

} // namespace
