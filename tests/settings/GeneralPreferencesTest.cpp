// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneralPreferences.h"

#include "PreferenceFile.h"
#include "WindowSettings.h"

#include <QFile>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// Shorthand for the string under which a key is stored.
QString name(const PreferenceKey& key)
{
    return preferenceKeyName(key);
}

// Each test starts without a general preference file, whatever ran before in this process.
class GeneralPreferencesFile : public ::testing::Test {
protected:
    // The file is removed at the path that save and load use, so no test sees what an earlier test
    // wrote.
    void SetUp() override
    {
        QFile::remove(PreferenceFilePath(QString::fromLatin1(kGeneralPreferenceFile)));
    }

    static bool save(const QVariantMap& dictionary)
    {
        return SavePreferenceFile(dictionary, QString::fromLatin1(kGeneralPreferenceFile));
    }
    static std::optional<QVariantMap> load()
    {
        return LoadPreferenceFile(QString::fromLatin1(kGeneralPreferenceFile));
    }
    // Writes bytes straight to the preference file, without SavePreferenceFile, to set up files
    // that it would never write.
    static void writeRaw(const QByteArray& bytes)
    {
        QFile file(PreferenceFilePath(QString::fromLatin1(kGeneralPreferenceFile)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
};

class RecordingAlertHost : public AlertHost {
public:
    // The answer returned from every alert. It defaults to the second button, which the overwrite
    // test treats as confirming.
    explicit RecordingAlertHost(int answer = kAlertSecondButton)
        : m_answer(answer)
    {
    }
    // Keeps a copy of every alert, so tests can check how many were shown and what they said.
    int showAlert(const SettingsAlert& alert) override
    {
        alerts.push_back(alert);
        return m_answer;
    }
    std::vector<SettingsAlert> alerts;

private:
    int m_answer;
};

} // namespace

// The key names are those of files already on users' disks, misspellings included, and each
// has the documented default.
TEST(GeneralPreferenceKeys, NamesTypesAndDefaults)
{
    // An empty defaultValue means a missing value reads as absent. For check boxes, 1 is on and 0
    // is off.
    struct Expected {
        const char* name;
        PreferenceValueType type;
        std::optional<int> defaultValue;
    };
    const Expected expected[] = {
        { "PresetIndex", PreferenceValueType::Integer, 0 },
        { "NameType", PreferenceValueType::Integer, 0 },
        { "Prefix", PreferenceValueType::String, {} },
        { "Suffix", PreferenceValueType::String, {} },
        { "NumberType", PreferenceValueType::Integer, {} },
        { "Lead0", PreferenceValueType::String, {} },
        { "StartFrom", PreferenceValueType::String, {} },
        { "ImageQuality", PreferenceValueType::Real, {} },
        { "ImageType", PreferenceValueType::Integer, 0 },
        { "OutputFormat", PreferenceValueType::Integer, 0 },
        { "AddRecusrsively", PreferenceValueType::CheckBox, 1 },
        { "MaintainDirectory", PreferenceValueType::CheckBox, 1 },
        { "OverWriteFile", PreferenceValueType::CheckBox, 0 },
        { "MetaData", PreferenceValueType::CheckBox, 1 },
        { "MetaDataPrivacy", PreferenceValueType::CheckBox, 0 },
        { "PrsereveCreationDate", PreferenceValueType::CheckBox, 0 },
        { "PrsereveModificaionDate", PreferenceValueType::CheckBox, 1 },
        { "UseAsDestinationFolder", PreferenceValueType::CheckBox, 1 },
        { "DoNotShowAlert", PreferenceValueType::CheckBox, 0 },
        { "DestinationURL", PreferenceValueType::Data, {} },
        { "OptimizationType", PreferenceValueType::Integer, 1 },
        { "DoNotShowPNGOptimizationAlert", PreferenceValueType::Boolean, {} },
        { "RatingLookupService", PreferenceValueType::String, {} },
        { "RatingPage", PreferenceValueType::String, {} },
        { "WindowGeometry", PreferenceValueType::Data, {} },
        { "WindowSplitterSizes", PreferenceValueType::Dictionary, {} },
        { "ImageListColumnWidths", PreferenceValueType::Array, {} },
        { "SkipUnchanged", PreferenceValueType::CheckBox, 0 },
        { "NeverLarger", PreferenceValueType::CheckBox, 0 },
        { "MaxFileSize", PreferenceValueType::String, {} },
        { "ShrinkToFit", PreferenceValueType::CheckBox, 0 },
    };
    // The counts must match and entries are compared by position, so a key that is added or moved
    // in the table must be added or moved here too.
    ASSERT_EQ(std::size(expected), kGeneralPreferenceKeys.size());
    for (size_t i = 0; i < kGeneralPreferenceKeys.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(kGeneralPreferenceKeys[i].name, expected[i].name);
        EXPECT_EQ(kGeneralPreferenceKeys[i].type, expected[i].type);
        EXPECT_EQ(kGeneralPreferenceKeys[i].defaultValue, expected[i].defaultValue);
    }
}

TEST_F(GeneralPreferencesFile, NoFileGivesTheDefaultOfEveryKey)
{
    const std::optional<QVariantMap> stored = load();
    // Without a file, load gives no map at all, not an empty one.
    ASSERT_FALSE(stored.has_value());

    GeneralOptions expected;
    expected.addRecursively = true;
    expected.maintainDirectory = true;
    expected.overwriteFile = false;
    expected.metaData = true;
    expected.preserveCreationDate = false;
    expected.preserveModificationDate = true;
    expected.useAsDestinationFolder = true;
    expected.doNotShowAlert = false;
    EXPECT_TRUE(ReadGeneralOptions(stored) == expected);

    // A file without any of the keys reads the same as no file.
    const QVariantMap empty;
    // A map that lacks every key reads the same as no map.
    EXPECT_TRUE(ReadGeneralOptions(empty) == expected);
    EXPECT_EQ(readInteger(empty, kPresetIndexKey), 0);
    EXPECT_EQ(readInteger(empty, kNameTypeKey), 0);
    EXPECT_EQ(readInteger(empty, kImageTypeKey), 0);
    // OptimizationType is the integer key whose default is 1. NumberType has no default and reads
    // as absent.
    EXPECT_EQ(readInteger(empty, kOptimizationTypeKey), 1);
    EXPECT_EQ(readInteger(empty, kNumberTypeKey), std::nullopt);
    for (const PreferenceKey& key : { kPrefixKey, kSuffixKey, kLead0Key, kStartFromKey }) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(readString(empty, key), std::nullopt);
    }
    EXPECT_EQ(readImageQuality(empty), std::nullopt);
    EXPECT_EQ(readDestinationURL(empty), std::nullopt);

    // The boxes of the sheet at first launch: the modification date is on but disabled.
    RecordingAlertHost host;
    // Applying no stored map sets every box to its default. The modification box is disabled
    // because the creation box is off, and no alert is shown.
    GeneralPreferences boxes(host);
    const StoredDestinationPreferences destination = boxes.SetGeneralPrefOptions(stored);
    EXPECT_TRUE(boxes.mAddRecursiveCheckBoxButton.checked);
    EXPECT_TRUE(boxes.maintainDirectoryCheckButton.checked);
    EXPECT_FALSE(boxes.overwriteExistingCheckButton.checked);
    EXPECT_TRUE(boxes.preserveMetadataCheckButton.checked);
    EXPECT_FALSE(boxes.preserveCreatedDateCheckButton.checked);
    EXPECT_TRUE(boxes.preserveModifiedDateCheckButton.checked);
    EXPECT_FALSE(boxes.preserveModifiedDateCheckButton.enabled);
    EXPECT_FALSE(boxes.doNotShowAlertCheckBox.checked);
    EXPECT_TRUE(destination.useAsDestinationFolder);
    // Without a map no bookmark data is handed on, while useAsDestinationFolder takes its default
    // of on.
    EXPECT_FALSE(destination.destinationURLData.has_value());
    EXPECT_TRUE(host.alerts.empty());
}

TEST_F(GeneralPreferencesFile, EveryKeyRoundTripsThroughTheFile)
{
    // Values that differ from the defaults, so that a key read back under the wrong name shows.
    GeneralOptions options;
    options.addRecursively = false;
    options.maintainDirectory = false;
    options.overwriteFile = true;
    options.metaData = false;
    options.preserveCreationDate = true;
    options.preserveModificationDate = false;
    options.useAsDestinationFolder = false;
    options.doNotShowAlert = true;
    options.skipUnchanged = true;
    options.neverLarger = true;
    options.maxFileSize = QStringLiteral("1.5MB");
    options.shrinkToFit = true;

    // Binary data with a NUL and a byte that is not UTF-8.
    const QByteArray bookmark = QByteArray("\x00\x01\xff", 3) + "bookmark";

    QVariantMap dictionary;
    // StoreGeneralOptions writes the fields of GeneralOptions. The other keys are inserted by
    // hand, as the rest of the program would.
    StoreGeneralOptions(options, dictionary);
    dictionary.insert(name(kPresetIndexKey), qlonglong(12));
    dictionary.insert(name(kNameTypeKey), qlonglong(2));
    // Non-ASCII letters, quotes and XML special characters check that the file's escaping
    // round-trips.
    dictionary.insert(name(kPrefixKey), QStringLiteral("Holiday ÄÖ \"<&>\""));
    dictionary.insert(name(kSuffixKey), QStringLiteral("_small"));
    dictionary.insert(name(kNumberTypeKey), qlonglong(1));
    dictionary.insert(name(kLead0Key), QStringLiteral("3"));
    dictionary.insert(name(kStartFromKey), QStringLiteral("17"));
    dictionary.insert(name(kImageQualityKey), 0.35);
    dictionary.insert(name(kImageTypeKey), qlonglong(7));
    // The NUL and the non-UTF-8 byte must come back byte for byte after save and load.
    dictionary.insert(name(kDestinationURLKey), bookmark);
    dictionary.insert(name(kOptimizationTypeKey), qlonglong(3));
    ASSERT_TRUE(save(dictionary));

    // Check boxes are written as integers 0 and 1.
    for (const PreferenceKey& key : kGeneralPreferenceKeys) {
        if (key.type != PreferenceValueType::CheckBox)
            continue;
        SCOPED_TRACE(key.name);
        EXPECT_EQ(dictionary.value(name(key)).typeId(), QMetaType::LongLong);
    }

    const std::optional<QVariantMap> stored = load();
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(ReadGeneralOptions(stored) == options);
    EXPECT_EQ(readInteger(*stored, kPresetIndexKey), 12);
    EXPECT_EQ(readInteger(*stored, kNameTypeKey), 2);
    EXPECT_EQ(readString(*stored, kPrefixKey), QStringLiteral("Holiday ÄÖ \"<&>\""));
    EXPECT_EQ(readString(*stored, kSuffixKey), QStringLiteral("_small"));
    EXPECT_EQ(readInteger(*stored, kNumberTypeKey), 1);
    EXPECT_EQ(readString(*stored, kLead0Key), QStringLiteral("3"));
    EXPECT_EQ(readString(*stored, kStartFromKey), QStringLiteral("17"));
    // 0.35 is compared exactly, so the written real must read back as the same double.
    EXPECT_EQ(readImageQuality(*stored), 0.35);
    EXPECT_EQ(readInteger(*stored, kImageTypeKey), 7);
    EXPECT_EQ(readDestinationURL(*stored), bookmark);
    EXPECT_EQ(readInteger(*stored, kOptimizationTypeKey), 3);

    // The opposite states too, so that no box is stuck at one value.
    const GeneralOptions defaults;
    // This stores into the dictionary that still holds the opposite values, so any key that kept
    // its earlier value would show up in the comparison.
    StoreGeneralOptions(defaults, dictionary);
    ASSERT_TRUE(save(dictionary));
    EXPECT_TRUE(ReadGeneralOptions(load()) == defaults);
}

// Files written by hand or by other programs: a value of the wrong type, or out of range, counts
// as absent for its own key only.
TEST(GeneralPreferenceReaders, WrongTypesAndJunkFallBackPerKey)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct CheckBoxCase {
        const char* what;
        PreferenceKey key;
        QVariant value;
        bool expected;
    };
    // Non-zero numbers count as on and booleans as themselves; an unsigned value with every bit
    // set is still non-zero. Anything else, including the strings "1" and "0", NaN, data, arrays
    // and dictionaries, falls back to the key's default. That is why the same kind of junk gives
    // off for OverWriteFile and on for MetaData.
    const CheckBoxCase checkBoxes[] = {
        { "2 is on", kOverWriteFileKey, qlonglong(2), true },
        { "-1 is on", kOverWriteFileKey, qlonglong(-1), true },
        { "true is on", kOverWriteFileKey, true, true },
        { "0.5 is on", kOverWriteFileKey, 0.5, true },
        { "false is off", kMetaDataKey, false, false },
        { "0.0 is off", kMetaDataKey, 0.0, false },
        { "string 1 is not a number", kOverWriteFileKey, QStringLiteral("1"), false },
        { "string 0 is not a number", kMetaDataKey, QStringLiteral("0"), true },
        { "NaN", kMetaDataKey, nan, true },
        { "data", kAddRecursivelyKey, QByteArray("\x00", 1), true },
        { "array", kDoNotShowAlertKey, QVariantList { qlonglong(1) }, false },
        { "dictionary", kUseAsDestinationFolderKey, QVariantMap {}, true },
        { "huge unsigned", kDoNotShowAlertKey, QVariant::fromValue(~qulonglong(0)), true },
    };
    for (const CheckBoxCase& c : checkBoxes) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readCheckBox(QVariantMap { { name(c.key), c.value } }, c.key), c.expected);
    }

    struct IntegerCase {
        const char* what;
        PreferenceKey key;
        QVariant value;
        std::optional<int> expected;
    };
    // Whole reals and booleans convert. Fractions, values outside int such as 2^40 or 1e300,
    // infinity, NaN and strings fall back to the default: 0 for most keys, 1 for OptimizationType
    // and nothing for NumberType.
    const IntegerCase integers[] = {
        { "negative", kPresetIndexKey, qlonglong(-3), -3 },
        { "whole real", kPresetIndexKey, 2.0, 2 },
        { "boolean", kNameTypeKey, true, 1 },
        { "fraction", kPresetIndexKey, 2.5, 0 },
        { "beyond int", kPresetIndexKey, qlonglong(1) << 40, 0 },
        { "huge real", kImageTypeKey, 1e300, 0 },
        { "infinity", kImageTypeKey, inf, 0 },
        { "NaN", kNameTypeKey, nan, 0 },
        { "string", kPresetIndexKey, QStringLiteral("3"), 0 },
        { "no default", kNumberTypeKey, QByteArray("1"), std::nullopt },
        { "legacy default", kOptimizationTypeKey, QStringLiteral("x"), 1 },
    };
    for (const IntegerCase& c : integers) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readInteger(QVariantMap { { name(c.key), c.value } }, c.key), c.expected);
    }

    struct StringCase {
        const char* what;
        QVariant value;
        std::optional<QString> expected;
    };
    // Numbers become text: whole reals are written without exponent or fraction, even past 2^31 as
    // 3e9 shows, while 1e300 keeps its exponent form. An empty string stays a string, and
    // booleans, infinity, data and arrays read as absent.
    const StringCase strings[] = {
        { "string", QStringLiteral("007"), QStringLiteral("007") },
        { "empty string", QString(), QString() },
        { "integer typed by hand", qlonglong(12), QStringLiteral("12") },
        { "negative", qlonglong(-4), QStringLiteral("-4") },
        { "real", 2.5, QStringLiteral("2.5") },
        { "whole real, in full", 20240101.0, QStringLiteral("20240101") },
        { "whole real past 2^31", 3e9, QStringLiteral("3000000000") },
        { "negative whole real", -7.0, QStringLiteral("-7") },
        { "huge real", 1e300, QStringLiteral("1e+300") },
        { "boolean", true, std::nullopt },
        { "infinity", inf, std::nullopt },
        { "data", QByteArray("12"), std::nullopt },
        { "array", QVariantList { QStringLiteral("a") }, std::nullopt },
    };
    for (const StringCase& c : strings) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readString(QVariantMap { { name(kStartFromKey), c.value } }, kStartFromKey),
            c.expected);
    }

    struct QualityCase {
        const char* what;
        QVariant value;
        std::optional<double> expected;
    };
    // Integers and reals are accepted and clamped to 0..1, so 7.5 reads as 1 and -0.25 as 0. NaN,
    // infinities, strings and booleans read as absent.
    const QualityCase qualities[] = {
        { "real", 0.6, 0.6 },
        { "integer", qlonglong(1), 1.0 },
        { "integer zero", qlonglong(0), 0.0 },
        { "above the slider", 7.5, 1.0 },
        { "below the slider", -0.25, 0.0 },
        { "NaN", nan, std::nullopt },
        { "infinity", -inf, std::nullopt },
        { "string", QStringLiteral("0.8"), std::nullopt },
        { "boolean", true, std::nullopt },
    };
    for (const QualityCase& c : qualities) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            readImageQuality(QVariantMap { { name(kImageQualityKey), c.value } }), c.expected);
    }

    // A string where bookmark data belongs is not turned into data.
    EXPECT_EQ(readDestinationURL({ { name(kDestinationURLKey), QStringLiteral("/home") } }),
        std::nullopt);
}

TEST_F(GeneralPreferencesFile, HandWrittenFileKeepsItsGoodKeys)
{
    // A hand-written plist that mixes right and wrong value types, so each key's fallback can be
    // checked on its own.
    writeRaw(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>AddRecusrsively</key><string>no</string>
  <key>MaintainDirectory</key><false/>
  <key>OverWriteFile</key><real>1</real>
  <key>MetaData</key><array><integer>0</integer></array>
  <key>PrsereveCreationDate</key><true/>
  <key>PrsereveModificaionDate</key><integer>0</integer>
  <key>UseAsDestinationFolder</key><data>AA==</data>
  <key>DoNotShowAlert</key><integer>5</integer>
  <key>PresetIndex</key><string>four</string>
  <key>NameType</key><integer>3</integer>
  <key>Lead0</key><integer>2</integer>
  <key>StartFrom</key><dict/>
  <key>ImageQuality</key><integer>1</integer>
  <key>DestinationURL</key><string>/tmp</string>
</dict>
</plist>
)");
    const std::optional<QVariantMap> stored = load();
    ASSERT_TRUE(stored.has_value());

    GeneralOptions expected;
    expected.addRecursively = true; // junk: default
    expected.maintainDirectory = false;
    // A real 1 counts as on.
    expected.overwriteFile = true;
    expected.metaData = true; // junk: default
    expected.preserveCreationDate = true;
    // The integer 0 is off.
    expected.preserveModificationDate = false;
    expected.useAsDestinationFolder = true; // junk: default
    // The integer 5 counts as on.
    expected.doNotShowAlert = true;
    EXPECT_TRUE(ReadGeneralOptions(stored) == expected);
    // "four" is a string, so PresetIndex falls back to 0.
    EXPECT_EQ(readInteger(*stored, kPresetIndexKey), 0);
    EXPECT_EQ(readInteger(*stored, kNameTypeKey), 3);
    // An integer in a string key reads as its digits.
    EXPECT_EQ(readString(*stored, kLead0Key), QStringLiteral("2"));
    EXPECT_EQ(readString(*stored, kStartFromKey), std::nullopt);
    EXPECT_EQ(readImageQuality(*stored), 1.0);

    // Applying it: overwrite comes back on without a question, and the string in
    // "DestinationURL" is no bookmark.
    RecordingAlertHost host;
    GeneralPreferences boxes(host);
    const StoredDestinationPreferences destination = boxes.SetGeneralPrefOptions(stored);
    EXPECT_TRUE(boxes.overwriteExistingCheckButton.checked);
    // Loading stored options asks nothing; the overwrite question comes only from
    // changeOverwriteExistingFile.
    EXPECT_TRUE(host.alerts.empty());
    // Enabled because the file turns the creation date on.
    EXPECT_TRUE(boxes.preserveModifiedDateCheckButton.enabled);
    EXPECT_FALSE(boxes.preserveModifiedDateCheckButton.checked);
    EXPECT_FALSE(destination.destinationURLData.has_value());
    EXPECT_TRUE(destination.useAsDestinationFolder);
}

TEST(GeneralPreferencesModel, OverwriteConfirmation)
{
    struct Case {
        const char* what;
        int answer;
        bool staysOn;
    };
    // The first button declines and turns the box back off; the second keeps it on.
    const Case cases[] = {
        { "first button declines", kAlertFirstButton, false },
        { "second button confirms", kAlertSecondButton, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingAlertHost host(c.answer);
        GeneralPreferences boxes(host);
        boxes.overwriteExistingCheckButton.checked = true;
        boxes.changeOverwriteExistingFile();
        EXPECT_EQ(boxes.overwriteExistingCheckButton.checked, c.staysOn);
        ASSERT_EQ(host.alerts.size(), 1u);
        const SettingsAlert& alert = host.alerts.front();
        // The title key is compared as written, spelling included.
        EXPECT_EQ(alert.titleKey, QStringLiteral("overwriteExistinFileConfirmTitle"));
        // The English texts are installed: a text id shown as such would be a missing text.
        EXPECT_FALSE(alert.title.isEmpty());
        EXPECT_NE(alert.title, alert.titleKey);
        EXPECT_FALSE(alert.message.isEmpty());
        EXPECT_NE(alert.message, QStringLiteral("overwriteExistinFileConfirmMsg"));
        ASSERT_EQ(alert.buttons.size(), 2);
        EXPECT_NE(alert.buttons[0], QStringLiteral("DiscardButtonTitle1"));
        // Both buttons show text rather than their ids.
        EXPECT_NE(alert.buttons[1], QStringLiteral("OkButtonString"));

        // The state written at close follows the answer.
        QVariantMap dictionary;
        // options(true) is what StoreGeneralOptions receives at close, and the stored integer
        // follows the box after the answer.
        StoreGeneralOptions(boxes.options(true), dictionary);
        EXPECT_EQ(dictionary.value(name(kOverWriteFileKey)), QVariant(qlonglong(c.staysOn)));
    }

    // A host that would decline, to show that turning the box off raises no alert at all.
    RecordingAlertHost host(kAlertFirstButton);
    GeneralPreferences boxes(host);
    boxes.overwriteExistingCheckButton.checked = true;
    boxes.changeOverwriteExistingFile();
    // The alert raised by turning the box on is cleared, so only later alerts count.
    host.alerts.clear();
    boxes.overwriteExistingCheckButton.checked = false;
    boxes.changeOverwriteExistingFile();
    EXPECT_TRUE(host.alerts.empty()) << "turning the box off asks nothing";
    EXPECT_FALSE(boxes.overwriteExistingCheckButton.checked);
}

TEST(GeneralPreferencesModel, CreationDateEnablesModificationDateAndKeepsItsState)
{
    RecordingAlertHost host;
    GeneralPreferences boxes(host);
    // Creation runs true, false, true, so the modification box must come back enabled after being
    // disabled.
    for (bool creation : { true, false, true }) {
        for (bool modification : { false, true }) {
            SCOPED_TRACE(
                testing::Message() << "creation " << creation << ", modification " << modification);
            // Modification is set before the action, so the test sees that the action leaves it as
            // it was.
            boxes.preserveModifiedDateCheckButton.checked = modification;
            boxes.preserveCreatedDateCheckButton.checked = creation;
            boxes.PreserveCreationDateAction();
            EXPECT_EQ(boxes.preserveModifiedDateCheckButton.enabled, creation);
            EXPECT_EQ(boxes.preserveModifiedDateCheckButton.checked, modification);

            // The same rule when the states come from a file.
            GeneralOptions stored;
            stored.preserveCreationDate = creation;
            stored.preserveModificationDate = modification;
            QVariantMap dictionary;
            StoreGeneralOptions(stored, dictionary);
            // A fresh model for each dictionary, so no state from earlier passes carries over.
            GeneralPreferences restored(host);
            restored.SetGeneralPrefOptions(dictionary);
            EXPECT_EQ(restored.preserveModifiedDateCheckButton.enabled, creation);
            EXPECT_EQ(restored.preserveModifiedDateCheckButton.checked, modification);
        }
    }
    EXPECT_TRUE(host.alerts.empty());
}

TEST(GeneralPreferencesModel, AppliedBoxesAndDestinationHandOver)
{
    GeneralOptions stored;
    stored.addRecursively = false;
    stored.maintainDirectory = false;
    stored.overwriteFile = true;
    stored.metaData = false;
    stored.preserveCreationDate = true;
    stored.preserveModificationDate = true;
    stored.useAsDestinationFolder = false;
    stored.doNotShowAlert = true;
    QVariantMap dictionary;
    StoreGeneralOptions(stored, dictionary);
    dictionary.insert(name(kDestinationURLKey), QByteArray("blob"));

    // The host would decline the overwrite question, so any alert shown during loading would turn
    // overwrite off and break the equality below.
    RecordingAlertHost host(kAlertFirstButton);
    GeneralPreferences boxes(host);
    const StoredDestinationPreferences destination = boxes.SetGeneralPrefOptions(dictionary);
    EXPECT_TRUE(host.alerts.empty());
    // options(false) gives back exactly what was stored.
    EXPECT_TRUE(boxes.options(false) == stored);
    // The bookmark data is handed over as stored; nothing here checks that it resolves.
    EXPECT_EQ(destination.destinationURLData, QByteArray("blob"));
    EXPECT_FALSE(destination.useAsDestinationFolder);

    // Applying no dictionary afterwards brings back the defaults and no destination.
    const StoredDestinationPreferences none = boxes.SetGeneralPrefOptions(std::nullopt);
    EXPECT_TRUE(boxes.options(true) == GeneralOptions {});
    EXPECT_FALSE(none.destinationURLData.has_value());
}

// "MetaData" keeps its meaning for files written before "MetaDataPrivacy" existed, the new key
// counts only with "MetaData" on, and only as 0 or 1: anything else in it is ignored. Read from
// real files, through the model, written back.
TEST_F(GeneralPreferencesFile, MetadataPrivacyKeyKeepsOldFilesMeaning)
{
    struct Case {
        const char* name;
        const char* entries; // plist entries
        bool metaData;
        bool privacy;
    };
    // A missing MetaData reads as on. Privacy counts only when it reads as 1 or true and MetaData
    // is on; 2, -1, a string, an array and 0.5 all give off.
    const Case cases[] = {
        { "old file: keep", "<key>MetaData</key><integer>1</integer>", true, false },
        { "old file: remove all", "<key>MetaData</key><integer>0</integer>", false, false },
        { "no keys: keep", "", true, false },
        { "private",
            "<key>MetaData</key><integer>1</integer>"
            "<key>MetaDataPrivacy</key><integer>1</integer>",
            true, true },
        { "private as boolean", "<key>MetaDataPrivacy</key><true/>", true, true },
        { "privacy without metadata",
            "<key>MetaData</key><integer>0</integer>"
            "<key>MetaDataPrivacy</key><integer>1</integer>",
            false, false },
        { "privacy off", "<key>MetaDataPrivacy</key><integer>0</integer>", true, false },
        { "privacy 2", "<key>MetaDataPrivacy</key><integer>2</integer>", true, false },
        { "privacy -1", "<key>MetaDataPrivacy</key><integer>-1</integer>", true, false },
        { "privacy string", "<key>MetaDataPrivacy</key><string>1</string>", true, false },
        { "privacy array", "<key>MetaDataPrivacy</key><array><integer>1</integer></array>", true,
            false },
        { "privacy real", "<key>MetaDataPrivacy</key><real>0.5</real>", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>)")
            + c.entries + "<key>AddRecusrsively</key><integer>1</integer></dict></plist>\n");
        const std::optional<QVariantMap> stored = load();
        ASSERT_TRUE(stored.has_value());
        RecordingAlertHost host;
        GeneralPreferences boxes(host);
        boxes.SetGeneralPrefOptions(stored);
        EXPECT_EQ(boxes.preserveMetadataCheckButton.checked, c.metaData);
        EXPECT_EQ(boxes.removePersonalDataCheckButton.checked, c.privacy);
        const GeneralOptions options = boxes.options(true);
        EXPECT_EQ(options.metaData, c.metaData);
        EXPECT_EQ(options.metaDataPrivacy, c.privacy);

        QVariantMap written;
        StoreGeneralOptions(options, written);
        // MetaDataPrivacy is written as 0 whenever MetaData is off, even when the file held 1.
        EXPECT_EQ(written.value(name(kMetaDataKey)), QVariant(qlonglong(c.metaData)));
        EXPECT_EQ(written.value(name(kMetaDataPrivacyKey)), QVariant(qlonglong(c.privacy)));
        ASSERT_TRUE(save(written));
        // The written values read back as the same options, so saving does not change their
        // meaning.
        EXPECT_TRUE(ReadGeneralOptions(load()) == options);
    }
}

namespace {

// The largest file size: only a size that can be read is taken, from the file or the field;
// the shrink box goes with a limit; the request receives all four options.
// The window's process runs in the user's locale (QCoreApplication sets it for the C library);
// a size with a decimal point is read the same where the decimal separator is a comma.
TEST(GeneralPreferencesModel, FileSizesDoNotDependOnTheLocale)
{
    // setlocale returns storage that the next call may overwrite, so the old name is copied before
    // switching.
    const std::string previous = setlocale(LC_ALL, nullptr);
    // The test needs this locale installed; without it, the test fails here.
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not installed";
    RecordingAlertHost host;
    GeneralPreferences general(host);
    const bool taken = general.setMaxFileSizeText(QStringLiteral("1.5MB"));
    const uint64_t bytes = general.maxFileBytes();
    // The locale is restored before the checks, so a failing expectation cannot leave later tests
    // in it.
    setlocale(LC_ALL, previous.c_str());
    EXPECT_TRUE(taken);
    // MB is decimal here: 1.5 times 1,000,000.
    EXPECT_EQ(bytes, uint64_t(1'500'000));
}

TEST(GeneralPreferencesModel, FileSizeOptions)
{
    struct Case {
        const char* name;
        QVariant stored;
        QString text;
        uint64_t bytes;
    };
    // Lowercase k is 1024 bytes (500k is 512,000), while kB is 1000 (500,000). Surrounding spaces
    // are trimmed from the shown text, and an integer stored by hand shows as its digits. Junk and
    // zero are dropped, leaving no text and 0 bytes.
    const Case cases[] = {
        { "none", QVariant(), QString(), 0 },
        { "KiB", QStringLiteral("500k"), QStringLiteral("500k"), 512'000 },
        { "kB, with spaces", QStringLiteral(" 500 kB "), QStringLiteral("500 kB"), 500'000 },
        { "a number stored by hand", qlonglong(200000), QStringLiteral("200000"), 200'000 },
        { "junk", QStringLiteral("big"), QString(), 0 },
        { "zero", QStringLiteral("0"), QString(), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap dictionary;
        if (c.stored.isValid())
            dictionary.insert(preferenceKeyName(kMaxFileSizeKey), c.stored);
        // Shrink-to-fit and skip-unchanged are stored on in every case. The shrink box stays
        // enabled only when a size is taken.
        dictionary.insert(preferenceKeyName(kShrinkToFitKey), qlonglong(1));
        dictionary.insert(preferenceKeyName(kSkipUnchangedKey), qlonglong(1));
        RecordingAlertHost host;
        WindowSettings settings(host);
        settings.applyStoredPreferences(dictionary);
        EXPECT_EQ(settings.general.maxFileSizeText, c.text);
        EXPECT_EQ(settings.general.shrinkToFitCheckButton.enabled, c.bytes > 0);
        const ConversionControlsSnapshot controls = settings.conversionControls();
        EXPECT_EQ(controls.maxFileBytes, c.bytes);
        // copyUnchanged follows the stored SkipUnchanged, and neverLarger is off because
        // NeverLarger is absent.
        EXPECT_TRUE(controls.copyUnchanged);
        EXPECT_FALSE(controls.neverLarger);
        // The capture hands them to the request.
        ConversionControlsSnapshot valid = controls;
        // A 100 by 100 fit-rectangle scale lets validation accept the request, so the file size
        // fields can be compared.
        valid.currentScaleOption = kScaleFitRectangle;
        valid.widthValue = valid.heightValue = 100.0;
        ImageConversion request;
        SilentOptionsHost silent;
        ASSERT_TRUE(IsConversionOptionsValid(&request, valid, silent));
        EXPECT_EQ(request.options.maxFileBytes, c.bytes);
        // Shrink-to-fit is requested only with a limit, even though the box was stored on.
        EXPECT_EQ(request.options.shrinkToFitFileBytes, c.bytes > 0);
        EXPECT_TRUE(request.options.copyUnchanged);
    }

    RecordingAlertHost host;
    GeneralPreferences general(host);
    EXPECT_TRUE(general.setMaxFileSizeText(QStringLiteral("2M")));
    // M is binary too: 2 << 20 is 2,097,152.
    EXPECT_EQ(general.maxFileBytes(), 2u << 20);
    // A rejected text returns false and leaves the previous text and limit.
    EXPECT_FALSE(general.setMaxFileSizeText(QStringLiteral("2 parsecs")));
    EXPECT_EQ(general.maxFileSizeText, QStringLiteral("2M"));
    // Empty text is accepted and removes the limit, which disables the shrink box.
    EXPECT_TRUE(general.setMaxFileSizeText(QString()));
    EXPECT_EQ(general.maxFileBytes(), 0u);
    EXPECT_FALSE(general.shrinkToFitCheckButton.enabled);
}

} // namespace
// The presets ticked for several sizes come back through the file; a hand-edited value keeps only
// its usable names.
TEST_F(GeneralPreferencesFile, SizeVariantsRoundTripAndHostileValuesAreIgnored)
{
    QVariantMap dictionary;
    // Non-ASCII letters, quotes and XML special characters round-trip through the file.
    StoreSizeVariants({ QStringLiteral("web"), QStringLiteral("Thümb \"<&>\"") }, dictionary);
    ASSERT_TRUE(save(dictionary));
    EXPECT_EQ(ReadSizeVariants(load().value()),
        (QStringList { QStringLiteral("web"), QStringLiteral("Thümb \"<&>\"") }));
    // An empty list removes the key instead of writing an empty array.
    StoreSizeVariants({}, dictionary);
    EXPECT_FALSE(dictionary.contains(QStringLiteral("SizeVariants")));

    QVariantList many;
    QStringList firstOfMany;
    // 100 names against the kMaxSizeVariants cap; only the first kMaxSizeVariants, in order, are
    // expected back.
    for (int i = 0; i < 100; ++i) {
        many.append(QStringLiteral("p%1").arg(i));
        if (i < kMaxSizeVariants)
            firstOfMany.append(QStringLiteral("p%1").arg(i));
    }
    // Anything but an array reads as no variants. Within an array, non-strings, empty strings, a
    // repeat and a 300-character name are dropped, and the rest keep their order.
    const struct {
        const char* name;
        QVariant value;
        QStringList expected;
    } cases[] = {
        { "a string, not an array", QStringLiteral("web"), {} },
        { "a dictionary", QVariantMap { { "web", 1 } }, {} },
        { "mixed items",
            QVariantList { qlonglong(3), QStringLiteral("web"), QString(), QVariantList {},
                QStringLiteral("web"), QString(300, QLatin1Char('x')), QStringLiteral("thumb") },
            { QStringLiteral("web"), QStringLiteral("thumb") } },
        { "too many", many, firstOfMany },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap hostile;
        hostile.insert(QStringLiteral("SizeVariants"), c.value);
        // Each value goes through a real save and load, not just the in-memory map.
        ASSERT_TRUE(save(hostile));
        EXPECT_EQ(ReadSizeVariants(load().value()), c.expected);
    }
}
