// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile property lists: nesting past any stack, binary files whose shared references expand
// without bound, reference cycles, and markup that hides its nesting. Each is refused as a
// damaged file is, before libplist reads it, so that the window and the command line start with
// the defaults.
#include "PropertyListLimits.h"

#include "HostilePropertyLists.h"
#include "PreferenceFile.h"
#include "TestSupport.h"
#include "WindowSettings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace {

// How many arrays are nested under "k".
int nestedArrays(const QVariantMap& dictionary)
{
    int arrays = 0;
    for (QVariant value = dictionary.value("k"); value.typeId() == QMetaType::QVariantList;
         value = value.toList().value(0))
        ++arrays;
    return arrays;
}

TEST(PropertyListLimits, NestingIsBoundedInEveryForm)
{
    // The top dictionary is the first level.
    const int deepest = kMaxPropertyListDepth - 1;
    struct Form {
        const char* name;
        QByteArray (*encode)(int arrays);
    };
    const Form forms[] = {
        { "XML", [](int arrays) { return nestedXml(arrays); } },
        { "XML left open", [](int arrays) { return nestedXml(arrays, false); } },
        { "UTF-16LE XML", [](int arrays) { return utf16(nestedXml(arrays), true); } },
        { "UTF-16BE XML", [](int arrays) { return utf16(nestedXml(arrays), false); } },
        { "binary", nestedBinary },
    };
    for (const Form& form : forms) {
        for (const int arrays : { deepest, deepest + 1, 200000 }) {
            SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(arrays) + " arrays");
            const std::optional<QVariantMap> parsed = ParsePropertyList(form.encode(arrays));
            if (arrays == deepest && std::string(form.name) != "XML left open") {
                ASSERT_TRUE(parsed);
                EXPECT_EQ(nestedArrays(*parsed), deepest);
            } else {
                EXPECT_FALSE(parsed);
            }
        }
    }
}

TEST(PropertyListLimits, SharedReferencesCountAsCopies)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool accepted;
    };
    std::vector<Case> cases;
    // Forty levels of arrays each referring ten times to the one below: 10^40 copies in 2 KB.
    cases.push_back({ "ten references a level, forty levels", sharedReferences(40, 10), false });
    // One array of 100 integers referred to n times: the top dictionary, its key, the outer
    // array and n copies of 101 objects.
    const auto copies = [](int n) {
        BinaryPlist plist;
        std::vector<int> integers(100, plist.integer(5));
        const int shared = plist.array(integers);
        return topDictionary(plist, plist.array(std::vector<int>(size_t(n), shared)));
    };
    const int fitting = static_cast<int>((kMaxPropertyListObjects - 3) / 101);
    cases.push_back({ "copies up to the budget", copies(fitting), true });
    cases.push_back({ "one copy past the budget", copies(fitting + 1), false });
    // One string of 1 MiB referred to n times.
    const auto bigStrings = [](int n) {
        BinaryPlist plist;
        const int text = plist.string(QByteArray(1024 * 1024, 'x'));
        return topDictionary(plist, plist.array(std::vector<int>(size_t(n), text)));
    };
    const int strings = static_cast<int>(kMaxPropertyListPayload / (1024 * 1024)) - 1;
    cases.push_back({ "text copies within the budget", bigStrings(strings), true });
    // The key "k" is one byte more.
    cases.push_back({ "text copies past the budget", bigStrings(strings + 1), false });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QVariantMap> parsed = ParsePropertyList(c.bytes);
        EXPECT_EQ(parsed.has_value(), c.accepted);
    }
    // What is accepted is read in full, every copy included.
    const std::optional<QVariantMap> parsed = ParsePropertyList(copies(3));
    ASSERT_TRUE(parsed);
    const QVariantList outer = parsed->value("k").toList();
    ASSERT_EQ(outer.size(), 3);
    for (const QVariant& copy : outer)
        EXPECT_EQ(copy.toList().size(), 100);
}

TEST(PropertyListLimits, ReferenceCyclesAreRefused)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    {
        BinaryPlist plist;
        const int self = plist.add({});
        plist.replace(self, BinaryPlist::arrayOf(self, 1));
        cases.push_back({ "an array holding itself", topDictionary(plist, self) });
    }
    {
        BinaryPlist plist;
        const int a = plist.add({});
        const int b = plist.array({ a });
        plist.replace(a, BinaryPlist::arrayOf(b, 1));
        cases.push_back({ "two arrays holding each other", topDictionary(plist, a) });
    }
    {
        // The top dictionary is a value of its own.
        BinaryPlist plist;
        const int key = plist.string("again");
        const int top = plist.add({});
        plist.replace(top,
            BinaryPlist::counted(0xd0, 1) + BinaryPlist::bigEndian(quint32(key))
                + BinaryPlist::bigEndian(quint32(top)));
        cases.push_back({ "the top dictionary inside itself", plist.build(top) });
    }
    {
        // Far down a long chain, after shared branches that are fine.
        BinaryPlist plist;
        const int leaf = plist.integer(1);
        const int shared = plist.array({ leaf, leaf });
        const int back = plist.add({});
        int inner = back;
        for (int i = 0; i < 20; ++i)
            inner = plist.array({ shared, inner, shared });
        plist.replace(back, BinaryPlist::arrayOf(inner, 1));
        cases.push_back({ "a cycle twenty levels down", topDictionary(plist, inner) });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ParsePropertyList(c.bytes));
    }
}

// Markup read otherwise than by tags alone: what it hides must not hide nesting, and what the
// parser would take as markup is counted as such.
TEST(PropertyListLimits, MarkupCannotHideNesting)
{
    const int levels = kMaxPropertyListDepth + 1;
    const QByteArray head = "<plist version=\"1.0\"><dict><key>k</key>";
    struct Case {
        const char* name;
        QByteArray xml;
        bool accepted;
    };
    const Case cases[] = {
        { "a settings file as other programs write it",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<!-- written by hand -->\n<plist version=\"1.0\">\n<dict>\n\t<key>Prefix</key>\n"
            "\t<string>a<!-- note --><![CDATA[<b>]]></string>\n\t<key>List</key>\n"
            "\t<array><true/><false /><integer>2</integer><array/><dict/></array>\n"
            "</dict>\n</plist>\n",
            true },
        { "closing tags inside comments",
            head + QByteArray("<array><!-- </array> -->").repeated(levels), false },
        { "closing tags inside text",
            head + QByteArray("<array><string><![CDATA[</array>]]></string>").repeated(levels),
            false },
        { "an empty first container takes what follows",
            "<plist><array/>" + QByteArray("<array>").repeated(kMaxPropertyListDepth), false },
        { "a quoted run holding '>'", "<plist version=\"1>0\"><dict/></plist>", false },
        { "an internal document type subset",
            "<!DOCTYPE plist [<!ENTITY a \"b\">]><plist><dict/></plist>", false },
        { "a plist inside a plist", head + QByteArray("<plist>").repeated(levels) + "<true/>",
            false },
        { "an unknown element", "<plist><dict><key>k</key><x/></dict></plist>", false },
        { "an unfinished comment", head + "<!-- <array>", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlPropertyListWithinLimits(c.xml), c.accepted);
        EXPECT_EQ(ParsePropertyList(c.xml).has_value(), c.accepted);
    }
}

TEST(PropertyListLimits, ElementsAreBounded)
{
    // <plist>, <dict>, <key>, <array> and the elements of the array.
    const auto flat = [](qint64 elements) {
        return "<plist><dict><key>k</key><array>" + QByteArray("<true/>").repeated(elements - 4)
            + "</array></dict></plist>";
    };
    EXPECT_TRUE(ParsePropertyList(flat(kMaxPropertyListObjects + 1)));
    EXPECT_FALSE(ParsePropertyList(flat(kMaxPropertyListObjects + 2)));
    // Binary files may not declare more objects than that either.
    BinaryPlist plist;
    const int value = plist.integer(1);
    for (qint64 i = 0; i < kMaxPropertyListObjects; ++i)
        plist.integer(2);
    EXPECT_FALSE(ParsePropertyList(topDictionary(plist, value)));
}

// Malformed binary structure is refused, whatever it points at.
TEST(PropertyListLimits, BinaryStructureIsChecked)
{
    // The integer 3 at 8 (five bytes), the key "k" at 13 (two), the top dictionary at 15 with
    // its key's reference at 16 and its value's at 20, the offset table at 24.
    BinaryPlist plist;
    const QByteArray good = topDictionary(plist, plist.integer(3));
    ASSERT_TRUE(ParsePropertyList(good));
    const qsizetype trailer = good.size() - 32;
    ASSERT_EQ(trailer, 24 + 3 * 4);
    struct Case {
        const char* name;
        qsizetype at;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "another version", 6, "01" },
        { "no offset size", trailer + 6, QByteArray(1, '\0') },
        { "references of nine bytes", trailer + 7, "\x09" },
        { "no objects", trailer + 8, QByteArray(8, '\0') },
        { "the top object past the last", trailer + 16, QByteArray(7, '\0') + '\x09' },
        { "the table inside the header", trailer + 24, QByteArray(8, '\0') },
        { "an object inside the table", 24, BinaryPlist::bigEndian(28) },
        { "a reference past the last object", 20, BinaryPlist::bigEndian(3) },
        { "an unknown object type", 8, "\x70" },
        { "a key that is a number", 16, BinaryPlist::bigEndian(0) },
        { "a string running into the table", 13, "\x5e" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        EXPECT_FALSE(ParsePropertyList(bytes));
    }
}

// The loaders of the window and of the command line, on hostile files at their usual place.
class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = qgetenv("KESTRANE_CONFIG_DIR");
        qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString(m_folder.path().string()));
    }
    void TearDown() override { qputenv("KESTRANE_CONFIG_DIR", m_previous); }

    void write(const char* nameTemplate, const QByteArray& bytes)
    {
        QFile file(PreferenceFilePath(QString::fromLatin1(nameTemplate)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    ScratchFolder m_folder;

private:
    QByteArray m_previous;
};

class NoAlerts : public AlertHost {
public:
    int showAlert(const SettingsAlert&) override
    {
        ADD_FAILURE() << "no alert expected";
        return kAlertFirstButton;
    }
};

TEST_F(HostileFiles, TheWindowStartsWithTheDefaults)
{
    for (const QByteArray& bytes : HostilePropertyLists()) {
        SCOPED_TRACE(bytes.left(60).toStdString());
        write(kGeneralPreferenceFile, bytes);
        write(kPresetsPreferenceFile, bytes);
        NoAlerts alerts;
        WindowSettings settings(alerts);
        settings.launch();
        EXPECT_EQ(settings.resize.currentScaleOption, kScaleFitWidth);
        EXPECT_EQ(settings.resize.widthTextField.text, "100");
        EXPECT_EQ(settings.resize.imageDimentionsPopupOutlet.items.size(), kSizeMenuFixedCount);
        EXPECT_EQ(settings.rename.renameOptionMatrixOutlet.selectedTag, NameTypeKeep);
        EXPECT_TRUE(ResizePresetNames().isEmpty());
        ResizeControls controls;
        EXPECT_FALSE(ApplyResizePreset(controls, "k"));
    }
}

// Only a regular file is read: a named pipe would block the opening, a device never ends.
TEST_F(HostileFiles, OnlyRegularFilesAreRead)
{
    const QString path = PreferenceFilePath(QString::fromLatin1(kGeneralPreferenceFile));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_FALSE(LoadPreferenceFile(kGeneralPreferenceFile));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link("/dev/zero", path));
    EXPECT_FALSE(LoadPreferenceFile(kGeneralPreferenceFile));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(LoadPreferenceFile(kGeneralPreferenceFile));
}

} // namespace
