// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSettings.h"

#include "ImageTypes.h"
#include "PreferenceFile.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// Records the title key and message of every alert shown, in order, and answers it. Because each
// test keeps one instance that is handed to all of its WindowSettings objects, the records add up
// across instances, and tests count alerts with titles.size().
class CountingAlertHost : public AlertHost {
public:
    // Records first, then answers. When `during` is set, its result is the answer and `answer` is
    // ignored; otherwise `answer` is returned.
    int showAlert(const SettingsAlert& alert) override
    {
        titles.push_back(alert.titleKey);
        messages.push_back(alert.message);
        return during ? during(alert) : answer;
    }
    // Default answer. In the overwrite tests the second button confirms the overwrite box, and the
    // first cancels it.
    int answer = kAlertSecondButton;
    // Title keys in the order shown. The failed-write test compares this whole list with the
    // single key "SettingsNotSavedTitle".
    std::vector<QString> titles;
    std::vector<QString> messages;
    // When set, runs while the alert "shows" and gives the answer.
    std::function<int(const SettingsAlert&)> during;
};

// Runs the event loop until `condition` holds; false if it never does (a generous bound that
// only stops a hang).
bool runEventsUntil(const std::function<bool()>& condition)
{
    // Sixty seconds: far longer than any write delay the tests wait for. It only turns a hang into
    // a failure.
    const QDeadlineTimer deadline(60000);
    // The condition is checked before any events run, so a condition that already holds returns
    // true at once.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Handles pending events for at most 50 ms per pass, so the settings' timers can fire. The
        // short sleep keeps the loop from spinning while nothing is pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

// Each test starts with an empty preference folder of its own.
class WindowSettingsTest : public ::testing::Test {
protected:
    // Saves the folder variable set by the test main and points it at this fixture's own scratch
    // folder. PreferenceFilePath then resolves inside a folder that starts empty.
    void SetUp() override
    {
        m_previous = qgetenv("KESTRANE_CONFIG_DIR");
        qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString(m_folder.path().string()));
    }
    // Restores the saved value, so a test that changed the variable midway does not leave it for
    // the next test.
    void TearDown() override { qputenv("KESTRANE_CONFIG_DIR", m_previous); }

    // The preference folder of this test. Its path, and paths built from it with `/`, serve as the
    // preference folder, a destination folder or a blocking file.
    ScratchFolder m_folder;
    // One alert host for every WindowSettings a test creates, so alert counts span restarts.
    CountingAlertHost m_alerts;

private:
    // The variable as it was before SetUp, restored by TearDown.
    QByteArray m_previous;
};

// A launch with no preference file gives the laid-out defaults and shows no alert. A file cut off
// midway gives the same defaults.
TEST_F(WindowSettingsTest, FirstLaunchGivesTheDefaults)
{
    // Constructed with the alert host; launch() then reads the preference file, which is absent
    // here.
    WindowSettings settings(m_alerts);
    settings.launch();
    const ResizeControls& resize = settings.resize;
    EXPECT_EQ(resize.currentScaleOption, kScaleFitWidth);
    EXPECT_EQ(resize.currentSizeFormatType, kUnitPercent);
    EXPECT_EQ(resize.widthTextField.text, "100");
    EXPECT_TRUE(resize.heightTextField.text.isEmpty());
    // Under fit-width scaling the height is left to the width: the field is empty, disabled and
    // shows "Auto".
    EXPECT_FALSE(resize.heightTextField.enabled);
    EXPECT_EQ(resize.heightTextField.placeholder, "Auto");
    EXPECT_EQ(resize.imageQualitySlider.value, 0.8);
    EXPECT_TRUE(resize.imageQualitySlider.enabled);
    EXPECT_EQ(resize.imageDimentionsPopupOutlet.selectedPosition, 0);

    const GeneralPreferences& general = settings.general;
    EXPECT_TRUE(general.mAddRecursiveCheckBoxButton.checked);
    EXPECT_TRUE(general.maintainDirectoryCheckButton.checked);
    EXPECT_FALSE(general.overwriteExistingCheckButton.checked);
    EXPECT_TRUE(general.preserveMetadataCheckButton.checked);
    EXPECT_FALSE(general.preserveCreatedDateCheckButton.checked);
    EXPECT_TRUE(general.preserveModifiedDateCheckButton.checked);
    // The modified-date box starts checked yet disabled while the created-date box is off. The
    // restart test turns the created-date box on and finds it enabled.
    EXPECT_FALSE(general.preserveModifiedDateCheckButton.enabled);
    EXPECT_FALSE(general.doNotShowAlertCheckBox.checked);
    EXPECT_TRUE(settings.destination.useAsDestinationFolderCheckBox.checked);
    // The destination box stays disabled until a destination folder is set; the restart test finds
    // it enabled once SetDestinationURL has run.
    EXPECT_FALSE(settings.destination.useAsDestinationFolderCheckBox.enabled); // no folder yet
    EXPECT_FALSE(settings.destination.destinationURL());

    EXPECT_EQ(settings.rename.renameOptionMatrixOutlet.selectedTag, NameTypeKeep);
    EXPECT_FALSE(settings.rename.fileNameTextField.enabled);
    EXPECT_FALSE(settings.rename.zeroPaddingNumberField.enabled);
    EXPECT_TRUE(m_alerts.titles.empty());

    // A damaged file behaves as no file.
    QFile file(PreferenceFilePath(kGeneralPreferenceFile));
    // The plist written below stops after a key with no value and has no closing tags, so it
    // cannot be parsed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><plist><dict><key>NameType</key>");
    file.close();
    // A second instance reads the damaged file. It must end with the same defaults as the first
    // one, which had no file.
    WindowSettings damaged(m_alerts);
    damaged.launch();
    EXPECT_EQ(damaged.resize.widthTextField.text, "100");
    EXPECT_TRUE(damaged.general.preserveMetadataCheckButton.checked);
}

// A stored value that is out of range or of the wrong type is dropped on its own. Every other key
// in the same map still applies, and none of this shows an alert.
TEST_F(WindowSettingsTest, StoredValuesApplyKeyByKey)
{
    // `what` labels the trace. `defaultResize` asks for fit-width at 100, and `qualityEnabled` is
    // the expected state of the quality slider.
    struct Case {
        const char* what;
        QVariantMap stored;
        bool defaultResize;
        bool qualityEnabled;
    };
    // In these cases the slider ends enabled exactly where ImageQuality is stored and ImageType is
    // not the integer 7. The strings "9" and "7" are not integers, so they are ignored and leave
    // the slider enabled.
    const Case cases[] = {
        { "size menu position past the end", { { "PresetIndex", qlonglong(11) } }, true, false },
        { "negative size menu position", { { "PresetIndex", qlonglong(-1) } }, true, false },
        { "custom entry", { { "PresetIndex", qlonglong(0) }, { "ImageQuality", 0.5 } }, true,
            true },
        { "PNG output type disables quality",
            { { "ImageType", qlonglong(7) }, { "ImageQuality", 0.5 } }, true, false },
        { "JPEG 2000 keeps it", { { "ImageType", qlonglong(3) }, { "ImageQuality", 0.5 } }, true,
            true },
        { "JPEG keeps it", { { "ImageType", qlonglong(4) }, { "ImageQuality", 0.5 } }, true, true },
        { "wrong types count as absent",
            { { "PresetIndex", "9" }, { "ImageType", "7" }, { "ImageQuality", 0.5 } }, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case also gets rename and overwrite keys, to show that they apply whatever happens
        // to the size and type keys.
        QVariantMap stored = c.stored;
        stored.insert("NameType", qlonglong(NameTypePrefixSuffix));
        stored.insert("Prefix", "web_");
        stored.insert("OverWriteFile", qlonglong(1));
        WindowSettings settings(m_alerts);
        // The size menu is filled before the map is applied, as in every test here that stores a
        // PresetIndex without launch().
        settings.presets.SetResizePresets();
        // Applies the map directly, with no file read and no launch.
        settings.applyStoredPreferences(stored);
        if (c.defaultResize) {
            EXPECT_EQ(settings.resize.currentScaleOption, kScaleFitWidth);
            EXPECT_EQ(settings.resize.widthTextField.text, "100");
        }
        EXPECT_EQ(settings.resize.imageQualitySlider.enabled, c.qualityEnabled);
        // The other keys still apply; the overwrite box is set without asking.
        EXPECT_EQ(settings.rename.fileNameTextField.text, "web_");
        EXPECT_TRUE(settings.rename.suffixTextField.enabled);
        // The stored overwrite flag checks the box without the confirmation the window shows; the
        // titles stay empty below.
        EXPECT_TRUE(settings.general.overwriteExistingCheckButton.checked);
    }
    EXPECT_TRUE(m_alerts.titles.empty());

    // A number position stored with the source's own name (a file edited by hand) leaves the
    // number controls disabled, as the position pop-up is.
    WindowSettings keep(m_alerts);
    // A number position paired with NameTypeKeep is kept in the pop-up, but its number fields stay
    // disabled.
    keep.applyStoredPreferences(QVariantMap {
        { "NameType", qlonglong(NameTypeKeep) }, { "NumberType", qlonglong(NumberTypeBefore) } });
    EXPECT_EQ(keep.rename.addNumberPopupButton.selectedTag, NumberTypeBefore);
    EXPECT_FALSE(keep.rename.zeroPaddingNumberField.enabled);
    EXPECT_FALSE(keep.rename.startDigitStepper.enabled);
}

// After a default launch (NameTypeKeep and no destination), the rename fields and the destination
// are left out of the map that is written.
TEST_F(WindowSettingsTest, DisabledRenameFieldsAreNotWritten)
{
    WindowSettings settings(m_alerts);
    settings.launch();
    // collectGeneralPreferences builds the map that a write stores; the write test checks that the
    // saved file equals it.
    const QVariantMap written = settings.collectGeneralPreferences();
    for (const char* key :
        { "Prefix", "Suffix", "NumberType", "Lead0", "StartFrom", "DestinationURL" })
        EXPECT_FALSE(written.contains(key)) << key;
    // Whole numbers and check boxes go in as qlonglong, with boxes as 0 or 1, and ImageQuality as
    // a double. Key names are used exactly as the file holds them.
    EXPECT_EQ(written.value("NameType"), QVariant(qlonglong(0)));
    EXPECT_EQ(written.value("ImageQuality").typeId(), QMetaType::Double);
    EXPECT_EQ(written.value("AddRecusrsively"), QVariant(qlonglong(1)));
    EXPECT_EQ(written.value("PrsereveModificaionDate"), QVariant(qlonglong(1)));

    // An older file's destination is not carried over when none is remembered now.
    ASSERT_TRUE(SavePreferenceFile(
        { { "DestinationURL", CreateFolderBookmark("/gone/folder/that/is/not/there") } },
        kGeneralPreferenceFile));
    WindowSettings again(m_alerts);
    again.launch();
    ASSERT_TRUE(again.WriteGeneralPrefOptions());
    EXPECT_FALSE(LoadPreferenceFile(kGeneralPreferenceFile)->contains("DestinationURL"));
    // The rename controls keep their laid-out values.
    EXPECT_EQ(again.rename.startDigitNumberField.text,
        WindowSettings(m_alerts).rename.startDigitNumberField.text);
}

// The window's format choice is kept under "OutputFormat". "ImageType", which older versions
// wrote only to enable the quality controls, still does that and no more: their files keep each
// source's format. A code the menu does not offer keeps the source's format.
TEST_F(WindowSettingsTest, TheFormatChoiceIsKeptUnderItsOwnKey)
{
    // An invalid QVariant in imageType or outputFormat means the key is left out. `format` is the
    // tag the menu must select, and `quality` the expected state of the slider.
    struct Case {
        const char* what;
        QVariant imageType;
        QVariant outputFormat;
        int32_t format;
        bool quality;
    };
    // A default QVariant is invalid; the loop below tests isValid() to leave the key out of the
    // map.
    const QVariant none;
    // Only OutputFormat chooses the format. An ImageType alone always gives
    // kImageTypeSameAsSource, and in these cases it only decides the slider. Negative, huge,
    // string, real and unoffered codes fall back to the source's format.
    const Case cases[] = {
        { "neither", none, none, kImageTypeSameAsSource, true },
        { "an older JPEG file", qlonglong(kImageTypeJPEG), none, kImageTypeSameAsSource, true },
        { "an older PNG file", qlonglong(kImageTypePNG), none, kImageTypeSameAsSource, false },
        { "an older TIFF file", qlonglong(kImageTypeTIFF), none, kImageTypeSameAsSource, false },
        { "an older WebP file", qlonglong(kImageTypeWebP), none, kImageTypeSameAsSource, true },
        { "an older file with a code of its own", qlonglong(8), none, kImageTypeSameAsSource,
            false },
        { "AVIF", none, qlonglong(kImageTypeAVIF), kImageTypeAVIF, true },
        { "JPEG XL", none, qlonglong(kImageTypeJPEGXL), kImageTypeJPEGXL, true },
        { "TIFF", none, qlonglong(kImageTypeTIFF), kImageTypeTIFF, false },
        { "WebP beside an older PNG", qlonglong(kImageTypePNG), qlonglong(kImageTypeWebP),
            kImageTypeWebP, true },
        { "the source's beside an older PNG", qlonglong(kImageTypePNG),
            qlonglong(kImageTypeSameAsSource), kImageTypeSameAsSource, false },
        { "a kept format the menu does not offer", none, qlonglong(kImageTypeBMP),
            kImageTypeSameAsSource, true },
        { "no format", none, qlonglong(8), kImageTypeSameAsSource, true },
        { "negative", none, qlonglong(-4), kImageTypeSameAsSource, true },
        { "huge", none, qlonglong(1) << 40, kImageTypeSameAsSource, true },
        { "a string", none, QString("12"), kImageTypeSameAsSource, true },
        { "a real", none, 12.5, kImageTypeSameAsSource, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap stored { { "ImageQuality", 0.5 } };
        if (c.imageType.isValid())
            stored.insert("ImageType", c.imageType);
        if (c.outputFormat.isValid())
            stored.insert("OutputFormat", c.outputFormat);
        WindowSettings settings(m_alerts);
        settings.applyStoredPreferences(stored);
        EXPECT_EQ(settings.resize.destImageTypePopUpButton.selectedTag, c.format);
        EXPECT_EQ(settings.resize.imageQualitySlider.enabled, c.quality);
        // conversionControls() is the snapshot a run reads, and its output type must agree with
        // the menu.
        EXPECT_EQ(settings.conversionControls().outputType, c.format);
        const QVariantMap written = settings.collectGeneralPreferences();
        // OutputFormat is written in every case, even when neither key was stored; the "neither"
        // case writes kImageTypeSameAsSource.
        EXPECT_EQ(written.value("OutputFormat"), QVariant(qlonglong(c.format)));
        // Written back as found, for the older versions that read it.
        EXPECT_EQ(written.value("ImageType"), c.imageType);
    }

    {
        // The block ends this instance after its write, before the restart reads the file.
        WindowSettings settings(m_alerts);
        settings.launch();
        settings.resize.destImageTypePopUpButton.selectedTag = kImageTypeWebP;
        ASSERT_TRUE(settings.WriteGeneralPrefOptions());
    }
    WindowSettings restarted(m_alerts);
    restarted.launch();
    EXPECT_EQ(restarted.resize.destImageTypePopUpButton.selectedTag, kImageTypeWebP);
}

// A preference file as older versions wrote it, byte for byte: its ImageType enables the quality
// controls, and every output keeps its source's format.
TEST_F(WindowSettingsTest, AnOlderFileKeepsEachSourcesFormat)
{
    // Three stored ImageType codes. Only 4 and 12 leave the quality slider enabled (checked
    // below), and all three keep each source's format.
    for (const char* type : { "4", "7", "12" }) {
        SCOPED_TRACE(type);
        // Makes sure the folder exists before the file is opened directly; mkpath also succeeds
        // when the folder is already there.
        QDir().mkpath(QString::fromStdString(m_folder.path().string()));
        QFile file(PreferenceFilePath(kGeneralPreferenceFile));
        // Truncate, so each pass replaces the file from the last pass, including what its
        // WriteGeneralPrefOptions stored.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The stored quality 0.69999999999999996 is read back as the double nearest 0.7, hence
        // EXPECT_DOUBLE_EQ below. PresetIndex 4 is the size shortcut that gives width 800, as the
        // shortcut check further down also shows.
        file.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                              "<plist version=\"1.0\">\n<dict>\n"
                              "\t<key>ImageQuality</key>\n\t<real>0.69999999999999996</real>\n"
                              "\t<key>ImageType</key>\n\t<integer>")
            + type
            + "</integer>\n"
              "\t<key>NameType</key>\n\t<integer>0</integer>\n"
              "\t<key>PresetIndex</key>\n\t<integer>4</integer>\n"
              "</dict>\n</plist>\n");
        file.close();
        WindowSettings settings(m_alerts);
        settings.launch();
        EXPECT_EQ(settings.resize.destImageTypePopUpButton.selectedTag, kImageTypeSameAsSource);
        EXPECT_EQ(settings.conversionControls().outputType, kImageTypeSameAsSource);
        EXPECT_EQ(settings.resize.imageQualitySlider.enabled,
            QByteArray(type) == "4" || QByteArray(type) == "12");
        EXPECT_DOUBLE_EQ(settings.resize.imageQualitySlider.value, 0.7);
        EXPECT_EQ(settings.resize.widthTextField.text, "800");
        // Closing writes the choice under its own key; the next start reads the same.
        ASSERT_TRUE(settings.WriteGeneralPrefOptions());
        WindowSettings restarted(m_alerts);
        restarted.launch();
        EXPECT_EQ(restarted.conversionControls().outputType, kImageTypeSameAsSource);
        EXPECT_EQ(restarted.resize.imageQualitySlider.enabled,
            settings.resize.imageQualitySlider.enabled);
    }
}

// The size menu entry stored: only a size shortcut or a preset is applied again; anything else
// (the custom entry, a separator, a position out of range, a value of another type) gives the
// defaults, exactly as a file without the key does.
TEST_F(WindowSettingsTest, ASizeMenuEntryWithoutASizeGivesTheDefaults)
{
    // A reference instance with no PresetIndex. Each case compares the whole ResizeControls with
    // it through ==.
    WindowSettings defaults(m_alerts);
    defaults.presets.SetResizePresets();
    defaults.applyStoredPreferences(QVariantMap { { "NameType", qlonglong(0) } });
    struct Case {
        const char* what;
        QVariant stored;
    };
    // By the case names, positions 0, 1, 7 and 10 are the custom entry and separators, and 11 is
    // past the end. The rest are values of the wrong type, including 7.0, a real with no fraction
    // that points at a separator.
    const Case cases[] = {
        { "the custom entry", qlonglong(0) },
        { "first separator", qlonglong(1) },
        { "second separator", qlonglong(7) },
        { "last separator", qlonglong(10) },
        { "past the end", qlonglong(11) },
        { "negative", qlonglong(-1) },
        { "most negative", qlonglong(std::numeric_limits<int>::min()) },
        { "largest int", qlonglong(std::numeric_limits<int>::max()) },
        { "beyond int", qlonglong(1) << 40 },
        { "a string", QString("4") },
        { "a real with a fraction", 4.5 },
        { "a separator as a real", 7.0 },
        { "a separator as a boolean", true },
        { "a date", QDateTime::fromSecsSinceEpoch(4) },
        { "an array", QVariantList { qlonglong(4) } },
        { "data", QByteArray("4") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowSettings settings(m_alerts);
        settings.presets.SetResizePresets();
        settings.applyStoredPreferences(
            QVariantMap { { "NameType", qlonglong(0) }, { "PresetIndex", c.stored } });
        // The whole resize group must match the instance with no PresetIndex, not just the fields
        // checked after it.
        EXPECT_EQ(settings.resize, defaults.resize);
        EXPECT_EQ(settings.resize.imageDimentionsPopupOutlet.selectedPosition, 0);
        EXPECT_EQ(settings.resize.currentSizeFormatType, kUnitPercent);
        EXPECT_EQ(settings.resize.widthTextField.text, "100");
        // What a run reads: 100 percent of the width, not the laid-out 800 × 600 in percent.
        const ConversionControlsSnapshot snapshot = settings.conversionControls();
        EXPECT_EQ(snapshot.currentScaleOption, kScaleFitWidth);
        EXPECT_EQ(snapshot.sizeFormatType, kUnitPercent);
        EXPECT_EQ(snapshot.widthValue, 100);
    }
    // A size shortcut stored as a real without a fraction is still that shortcut.
    WindowSettings shortcut(m_alerts);
    shortcut.presets.SetResizePresets();
    // 4.0 has no fraction, so it is read as position 4. That shortcut sets pixels and disables the
    // percent item.
    shortcut.applyStoredPreferences(QVariantMap { { "PresetIndex", 4.0 } });
    EXPECT_EQ(shortcut.resize.imageDimentionsPopupOutlet.selectedPosition, 4);
    EXPECT_EQ(shortcut.resize.widthTextField.text, "800");
    EXPECT_EQ(shortcut.resize.currentSizeFormatType, kUnitPixels);
    EXPECT_FALSE(shortcut.resize.sizeFormatTypePercentItem().enabled);
}

// The start number of the rename box is read as a whole number, as typed, and a value the field
// would not take gives way to its laid-out value; the run numbers from exactly that.
TEST_F(WindowSettingsTest, TheStartNumberIsReadAsAWholeNumber)
{
    // `field` is the text the start field must show; `start` is the number renameSettings() gives
    // the run.
    struct Case {
        const char* what;
        QVariant stored;
        const char* field;
        int64_t start;
    };
    // Traced: 2147483647 is the largest value kept. "2147483648" and larger fall back to the
    // laid-out "1", "-5" gives "0", "12.9" and "12abc" give "12", and "" stays empty with start 0.
    // 16777217 is the first whole number a 32-bit float cannot hold, so a float on the way would
    // show up as 16777216.
    const Case cases[] = {
        { "above 2^24", "20240101", "20240101", 20240101 },
        { "odd above 2^24", "16777217", "16777217", 16777217 },
        { "near 2^31", "2147483519", "2147483519", 2147483519 },
        { "the largest", "2147483647", "2147483647", 2147483647 },
        { "stored as an integer", qlonglong(20240101), "20240101", 20240101 },
        { "stored as a real", 20240101.0, "20240101", 20240101 },
        { "the largest as a real", 2147483647.0, "2147483647", 2147483647 },
        { "beyond the largest", "2147483648", "1", 1 },
        { "far beyond", "99999999999999999999", "1", 1 },
        { "a real beyond", 3e9, "1", 1 },
        { "an integer beyond", qlonglong(1) << 40, "1", 1 },
        { "negative", "-5", "0", 0 },
        { "a fraction", "12.9", "12", 12 },
        { "trailing letters", "12abc", "12", 12 },
        { "no number", "abc", "0", 0 },
        { "empty", "", "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowSettings settings(m_alerts);
        // A new name with a number after it puts the start field in use; with NameTypeKeep the
        // start number is not written at all.
        settings.applyStoredPreferences(QVariantMap { { "NameType", qlonglong(NameTypeNew) },
            { "NumberType", qlonglong(NumberTypeAfter) }, { "StartFrom", c.stored } });
        EXPECT_EQ(settings.rename.startDigitNumberField.text, QString::fromLatin1(c.field));
        EXPECT_EQ(settings.rename.renameSettings().startNumber, c.start);
        // The stepper follows the field; an empty field leaves it alone.
        EXPECT_EQ(settings.rename.startDigitStepper.value, *c.field ? c.start : 1);
    }

    // Written and read again: the same number, and the run numbers from it without a gap.
    {
        WindowSettings settings(m_alerts);
        settings.launch();
        // The tag is set first and ChangeRenameOptionActions then reacts to it.
        // controlTextDidChange reports the typed start number as the window would.
        settings.rename.renameOptionMatrixOutlet.selectedTag = NameTypeNew;
        settings.rename.ChangeRenameOptionActions();
        settings.rename.startDigitNumberField.text = "2147483647";
        settings.rename.controlTextDidChange(RenameField::StartDigit);
        ASSERT_TRUE(settings.WriteGeneralPrefOptions());
    }
    WindowSettings restarted(m_alerts);
    restarted.launch();
    // The largest start number comes back from the file unchanged, and the stepper comes back with
    // it.
    EXPECT_EQ(restarted.rename.renameSettings().startNumber, 2147483647);
    EXPECT_EQ(restarted.rename.startDigitStepper.value, 2147483647);
}

// Change everything, close, start again: every setting is as it was.
TEST_F(WindowSettingsTest, EverySettingSurvivesARestart)
{
    // The destination has to exist; a destination folder that does not exist is dropped on launch,
    // as the earlier test shows.
    const auto destination = m_folder / "out";
    std::filesystem::create_directory(destination);
    {
        // A preset to come back to.
        WindowSettings settings(m_alerts);
        settings.launch();
        // The scale option is selected by tag and then acted on, as a menu choice would be.
        settings.resize.scaleProprtionallyPopupOutlet.selectItemWithTag(kScaleFitRectangle);
        settings.resize.changeInScaleProportionalityAction();
        settings.resize.widthTextField.text = "1200";
        settings.resize.heightTextField.text = "900";
        settings.resize.sharpenImageCheckButton.checked = true;
        // Adds a preset, names it and saves it; the size pop-up then shows "Blog" as its
        // selection.
        settings.presets.AddPresetAction();
        settings.presets.PresetNameComboboxOutlet.text = "Blog";
        settings.presets.SavePresetAction();
        ASSERT_EQ(settings.resize.imageDimentionsPopupOutlet.selectedTitle(), "Blog");

        settings.rename.renameOptionMatrixOutlet.selectedTag = NameTypeNew;
        settings.rename.ChangeRenameOptionActions();
        // The percent sign checks that a name containing "%" survives the write and the read
        // unchanged.
        settings.rename.fileNameTextField.text = "50% off";
        settings.rename.addNumberPopupButton.selectedTag = NumberTypeBefore;
        settings.rename.changeAddNumberPositionPopupAction();
        settings.rename.zeroPaddingNumberField.text = "3";
        settings.rename.startDigitNumberField.text = "7";

        settings.resize.imageQualitySlider.value = 0.65;
        settings.resize.changeImageQualityAction();

        settings.general.mAddRecursiveCheckBoxButton.checked = false;
        settings.general.maintainDirectoryCheckButton.checked = false;
        settings.general.preserveMetadataCheckButton.checked = false;
        // Turning on the created-date box and running its action enables the modified-date box,
        // which the restart finds enabled.
        settings.general.preserveCreatedDateCheckButton.checked = true;
        settings.general.PreserveCreationDateAction();
        settings.general.preserveModifiedDateCheckButton.checked = false;
        settings.general.doNotShowAlertCheckBox.checked = true;
        // The second button confirms, so the box stays checked. This is the one alert counted
        // after the restart.
        m_alerts.answer = kAlertSecondButton; // keep overwriting on
        settings.general.overwriteExistingCheckButton.checked = true;
        settings.general.changeOverwriteExistingFile();
        settings.destination.SetDestinationURL(QString::fromStdString(destination.string()));
        // Unchecked after the folder is set. The restart must keep both the folder and the cleared
        // box, and leave the box enabled.
        settings.destination.useAsDestinationFolderCheckBox.checked = false;
        ASSERT_TRUE(settings.WriteGeneralPrefOptions());
    }

    WindowSettings restarted(m_alerts);
    restarted.launch();
    const ResizeControls& resize = restarted.resize;
    EXPECT_EQ(resize.imageDimentionsPopupOutlet.selectedTitle(), "Blog");
    EXPECT_EQ(resize.currentScaleOption, kScaleFitRectangle);
    EXPECT_EQ(resize.currentSizeFormatType, kUnitPixels);
    EXPECT_EQ(resize.widthTextField.text, "1200");
    EXPECT_EQ(resize.heightTextField.text, "900");
    EXPECT_TRUE(resize.sharpenImageCheckButton.checked);
    EXPECT_EQ(resize.imageQualitySlider.value, 0.65);
    EXPECT_TRUE(resize.imageQualityStaticText.text.contains("65"));

    const RenameSettings rename = restarted.rename.renameSettings();
    EXPECT_EQ(rename.nameType, NameTypeNew);
    EXPECT_EQ(rename.firstText, "50% off");
    EXPECT_EQ(rename.numberType, NumberTypeBefore);
    EXPECT_EQ(rename.leadingZeros, 3);
    EXPECT_EQ(rename.startNumber, 7);
    EXPECT_TRUE(restarted.rename.zeroPaddingNumberField.enabled);

    const GeneralPreferences& general = restarted.general;
    EXPECT_FALSE(general.mAddRecursiveCheckBoxButton.checked);
    EXPECT_FALSE(general.maintainDirectoryCheckButton.checked);
    EXPECT_FALSE(general.preserveMetadataCheckButton.checked);
    EXPECT_TRUE(general.preserveCreatedDateCheckButton.checked);
    EXPECT_FALSE(general.preserveModifiedDateCheckButton.checked);
    EXPECT_TRUE(general.preserveModifiedDateCheckButton.enabled);
    EXPECT_TRUE(general.doNotShowAlertCheckBox.checked);
    EXPECT_TRUE(general.overwriteExistingCheckButton.checked);
    ASSERT_TRUE(restarted.destination.destinationURL());
    EXPECT_EQ(
        *restarted.destination.destinationURL(), QString::fromStdString(destination.string()));
    EXPECT_FALSE(restarted.destination.useAsDestinationFolderCheckBox.checked);
    EXPECT_TRUE(restarted.destination.useAsDestinationFolderCheckBox.enabled);
    // Only one alert across both instances: the confirmation. The restart itself shows none.
    EXPECT_EQ(m_alerts.titles.size(), 1u); // the overwrite confirmation, once, before the restart

    // What a run reads.
    const ConversionControlsSnapshot snapshot = restarted.conversionControls();
    EXPECT_EQ(snapshot.currentScaleOption, kScaleFitRectangle);
    EXPECT_EQ(snapshot.widthValue, 1200);
    EXPECT_TRUE(snapshot.sharpen);
    EXPECT_FALSE(snapshot.preserveMetadata);
    EXPECT_EQ(snapshot.qualitySliderValue, 0.65);
}

TEST_F(WindowSettingsTest, ASizeShortcutIsAppliedAgainAtLaunch)
{
    // Position 9 is a size shortcut; the launch applies it again, giving 1920 × 1080,
    // fit-rectangle scaling and upsampling on.
    ASSERT_TRUE(SavePreferenceFile({ { "PresetIndex", qlonglong(9) } }, kGeneralPreferenceFile));
    WindowSettings settings(m_alerts);
    settings.launch();
    EXPECT_EQ(settings.resize.imageDimentionsPopupOutlet.selectedPosition, 9);
    EXPECT_EQ(settings.resize.widthTextField.text, "1920");
    EXPECT_EQ(settings.resize.heightTextField.text, "1080");
    EXPECT_EQ(settings.resize.currentScaleOption, kScaleFitRectangle);
    EXPECT_TRUE(settings.resize.upsampleImageCheckButton.checked);
    // No ImageQuality is stored, so the slider stays disabled even after the shortcut applies.
    EXPECT_FALSE(settings.resize.imageQualitySlider.enabled); // no stored quality
}

// The metadata choice of a stored file reaches what a run reads, and is written back: the
// personal-data removal only with metadata kept.
TEST_F(WindowSettingsTest, MetadataPrivacyReachesTheRunAndTheFile)
{
    // The run removes personal data only when both stored flags are 1. Privacy without metadata
    // turns into 0, in the snapshot and in the file.
    struct Case {
        qlonglong metaData;
        qlonglong privacy;
        bool preserve;
        bool personal;
    };
    for (const Case& c : { Case { 1, 1, true, true }, Case { 1, 0, true, false },
             Case { 0, 1, false, false }, Case { 0, 0, false, false } }) {
        SCOPED_TRACE(std::to_string(c.metaData) + "/" + std::to_string(c.privacy));
        ASSERT_TRUE(
            SavePreferenceFile({ { "MetaData", c.metaData }, { "MetaDataPrivacy", c.privacy } },
                kGeneralPreferenceFile));
        WindowSettings settings(m_alerts);
        settings.launch();
        const ConversionControlsSnapshot snapshot = settings.conversionControls();
        EXPECT_EQ(snapshot.preserveMetadata, c.preserve);
        EXPECT_EQ(snapshot.removePersonalData, c.personal);
        ASSERT_TRUE(settings.WriteGeneralPrefOptions());
        const auto written = LoadPreferenceFile(kGeneralPreferenceFile);
        // The file gets the values as the run sees them, so a stored pair of 0 and 1 is written
        // back as 0 and 0.
        EXPECT_EQ(written->value("MetaData").toLongLong(), qlonglong(c.preserve));
        EXPECT_EQ(written->value("MetaDataPrivacy").toLongLong(), qlonglong(c.personal));
    }
}

// No control shows the rating addresses: a close must not lose what was set by hand, and must
// not invent them.
TEST_F(WindowSettingsTest, RatingAddressesAreWrittenBackAsFound)
{
    // Two addresses stored by hand. No control holds them, so a close must write them back
    // untouched.
    ASSERT_TRUE(SavePreferenceFile({ { "RatingLookupService", QString("https://lookup.example") },
                                       { "RatingPage", QString("https://example.org/app/%1") } },
        kGeneralPreferenceFile));
    WindowSettings settings(m_alerts);
    settings.launch();
    EXPECT_EQ(settings.ratingPage.value_or(QString()), "https://example.org/app/%1");
    ASSERT_TRUE(settings.WriteGeneralPrefOptions());
    const auto stored = LoadPreferenceFile(kGeneralPreferenceFile);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value("RatingLookupService").toString(), "https://lookup.example");
    EXPECT_EQ(stored->value("RatingPage").toString(), "https://example.org/app/%1");

    // A list where text is expected is treated as absent. Nothing is written for it, and the
    // lookup key absent from this file is not made up either.
    ASSERT_TRUE(
        SavePreferenceFile({ { "RatingPage", QVariantList { QString("https://example.org") } } },
            kGeneralPreferenceFile));
    WindowSettings other(m_alerts);
    other.launch();
    EXPECT_FALSE(other.ratingPage.has_value()); // wrong type: as absent
    EXPECT_FALSE(other.collectGeneralPreferences().contains("RatingPage"));
    EXPECT_FALSE(other.collectGeneralPreferences().contains("RatingLookupService"));
}

// Settings reach the file soon after they change, without a close: a burst of changes of every
// kind gives one write, and a later change another.
TEST_F(WindowSettingsTest, ChangesAreWrittenSoonWithoutClosing)
{
    const auto destination = m_folder / "out";
    std::filesystem::create_directory(destination);
    WindowSettings settings(m_alerts);
    settings.launch();
    int writes = 0;
    // Called after each background write with its success; here every write must succeed.
    settings.preferencesWritten = [&](bool written) {
        EXPECT_TRUE(written);
        ++writes;
    };
    // Starts watching for changes. With nothing changed, nothing is scheduled and launch() has
    // created no file.
    settings.startWritingChanges();
    QCoreApplication::processEvents();
    EXPECT_FALSE(settings.writeScheduled()); // nothing changed: nothing to write
    EXPECT_FALSE(QFile::exists(PreferenceFilePath(kGeneralPreferenceFile)));

    // A burst of changes of every kind. Some go through actions and some only set a field or a
    // box; all of them must reach the file.
    settings.resize.imageDimentionsPopupOutlet.selectedPosition = 9; // a size shortcut
    settings.resize.changeImageDimentionPopupAction();
    settings.rename.renameOptionMatrixOutlet.selectedTag = NameTypePrefixSuffix;
    settings.rename.ChangeRenameOptionActions();
    settings.rename.fileNameTextField.text = "web-";
    settings.resize.imageQualitySlider.value = 0.55;
    settings.resize.changeImageQualityAction();
    settings.general.preserveMetadataCheckButton.checked = false;
    settings.general.doNotShowAlertCheckBox.checked = true;
    settings.destination.SetDestinationURL(QString::fromStdString(destination.string()));
    EXPECT_TRUE(settings.hasUnwrittenChanges());
    // Waits for the first write. A count of exactly 1 shows that the whole burst was gathered into
    // one write.
    ASSERT_TRUE(runEventsUntil([&] { return writes > 0; }));
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(settings.hasUnwrittenChanges());
    auto stored = LoadPreferenceFile(kGeneralPreferenceFile);
    ASSERT_TRUE(stored.has_value());
    // The stored file equals the map collectGeneralPreferences builds now, so nothing was left
    // unwritten.
    EXPECT_EQ(*stored, settings.collectGeneralPreferences());
    EXPECT_EQ(stored->value("PresetIndex").toLongLong(), 9);
    EXPECT_EQ(stored->value("Prefix").toString(), "web-");
    EXPECT_EQ(stored->value("ImageQuality").toDouble(), 0.55);
    EXPECT_EQ(stored->value("MetaData").toLongLong(), 0);
    EXPECT_EQ(stored->value("DoNotShowAlert").toLongLong(), 1);
    EXPECT_TRUE(stored->contains("DestinationURL"));

    // A single text change after that write is enough to schedule a second one.
    settings.rename.suffixTextField.text = "-small";
    ASSERT_TRUE(runEventsUntil([&] { return writes > 1; }));
    stored = LoadPreferenceFile(kGeneralPreferenceFile);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value("Suffix").toString(), "-small");

    // What a start finds.
    WindowSettings next(m_alerts);
    // A fresh launch reads back exactly what the running instance would write.
    next.launch();
    EXPECT_EQ(next.collectGeneralPreferences(), settings.collectGeneralPreferences());
}

// The overwrite box is on while its confirmation waits for an answer: that state must not reach
// the file before the user agreed, even when the write falls due meanwhile.
TEST_F(WindowSettingsTest, NothingIsWrittenWhileAConfirmationWaits)
{
    // The overwrite box is checked while its confirmation is open. No write, timed or at close,
    // may store it before the answer.
    WindowSettings settings(m_alerts);
    settings.launch();
    int writes = 0;
    settings.preferencesWritten = [&](bool) { ++writes; };
    settings.startWritingChanges();
    // A change that is also due, so a write would have something to store while the alert is open.
    settings.general.maintainDirectoryCheckButton.checked = false; // due to be written too
    // The stored OverWriteFile, or -1 when there is no file yet.
    const auto storedOverwrite = [] {
        const auto stored = LoadPreferenceFile(kGeneralPreferenceFile);
        return stored ? stored->value("OverWriteFile").toLongLong() : -1;
    };
    for (const int answer : { kAlertFirstButton, kAlertSecondButton }) {
        SCOPED_TRACE(answer == kAlertFirstButton ? "cancelled" : "confirmed");
        // Runs inside showAlert: events go on, the write is scheduled and falls due, and the file
        // still lacks an overwrite of 1.
        m_alerts.during = [&](const SettingsAlert&) {
            // The change is seen, its timer runs out, and still nothing is written.
            EXPECT_TRUE(runEventsUntil([&] { return settings.writeScheduled(); }));
            EXPECT_TRUE(runEventsUntil([&] { return !settings.writeScheduled(); }));
            EXPECT_NE(storedOverwrite(), 1);
            return answer;
        };
        settings.general.overwriteExistingCheckButton.checked = true;
        settings.general.changeOverwriteExistingFile();
        // Cleared so that later alerts fall back to `answer`.
        m_alerts.during = nullptr;
        // Written once answered, as answered.
        ASSERT_TRUE(runEventsUntil([&] { return !settings.hasUnwrittenChanges(); }));
        // Once answered, the file holds the answer: 0 after cancelling, 1 after confirming.
        EXPECT_EQ(storedOverwrite(), answer == kAlertSecondButton ? 1 : 0);
    }
    // Two writes in all, one after each answer. None happened while an alert was open.
    EXPECT_EQ(writes, 2);
    // The directory change that was pending during the first alert went in with the first write
    // after the answer.
    EXPECT_EQ(LoadPreferenceFile(kGeneralPreferenceFile)->value("MaintainDirectory"),
        QVariant(qlonglong(0)));

    // Nor does the close write it, if the window ends while the question waits.
    settings.general.overwriteExistingCheckButton.checked = false;
    // Waits until the unchecked box is written, so the file holds 0 before the last alert.
    ASSERT_TRUE(runEventsUntil([&] { return !settings.hasUnwrittenChanges(); }));
    ASSERT_EQ(storedOverwrite(), 0);
    // A finish called while the question is open must report false and write nothing.
    m_alerts.during = [&](const SettingsAlert&) {
        EXPECT_FALSE(settings.finishWritingChanges());
        return kAlertSecondButton;
    };
    settings.general.overwriteExistingCheckButton.checked = true;
    settings.general.changeOverwriteExistingFile();
    // Read before any events run, so it shows that neither the finish call nor the answer itself
    // wrote the checked box.
    EXPECT_EQ(storedOverwrite(), 0);
}

// A folder that cannot be written: the user is told why, once until a write succeeds again, and
// the settings stay in effect.
TEST_F(WindowSettingsTest, AFailedWriteIsToldOnceWithItsReason)
{
    // A plain file. A path under it cannot be a folder, so every write aimed at `unusable` fails.
    const auto blocker = m_folder / "file";
    // The temporary QFile creates the file and closes it when the statement ends.
    QFile(QString::fromStdString(blocker.string())).open(QIODevice::WriteOnly);
    const QByteArray unusable = QByteArray::fromStdString((blocker / "sub").string());
    const QByteArray usable = QByteArray::fromStdString((m_folder / "settings").string());
    // The folder is changed while the instance runs. The test relies on it being looked up at each
    // write.
    qputenv("KESTRANE_CONFIG_DIR", unusable);
    WindowSettings settings(m_alerts);
    settings.launch();
    int failures = 0;
    int writes = 0;
    // Counts successes and failures separately, each through a reference chosen by the flag.
    settings.preferencesWritten = [&](bool written) { ++(written ? writes : failures); };
    settings.startWritingChanges();

    settings.general.preserveMetadataCheckButton.checked = false;
    ASSERT_TRUE(runEventsUntil([&] { return failures == 1; }));
    // One alert with this title, whose message names the blocking file's path.
    ASSERT_EQ(m_alerts.titles, std::vector<QString> { "SettingsNotSavedTitle" });
    EXPECT_TRUE(m_alerts.messages.front().contains(QString::fromStdString(blocker.string())))
        << m_alerts.messages.front().toStdString();
    // The change stays in effect and stays pending after the failure.
    EXPECT_TRUE(settings.hasUnwrittenChanges());
    EXPECT_FALSE(settings.general.preserveMetadataCheckButton.checked);

    settings.general.maintainDirectoryCheckButton.checked = false;
    // A second failure in a row shows no second alert.
    ASSERT_TRUE(runEventsUntil([&] { return failures == 2; }));
    EXPECT_EQ(m_alerts.titles.size(), 1u);

    qputenv("KESTRANE_CONFIG_DIR", usable);
    settings.general.preserveCreatedDateCheckButton.checked = true;
    // The first write after the folder becomes usable also carries the metadata change made while
    // writes were failing.
    ASSERT_TRUE(runEventsUntil([&] { return writes == 1; }));
    EXPECT_EQ(LoadPreferenceFile(kGeneralPreferenceFile)->value("MetaData").toLongLong(), 0);

    qputenv("KESTRANE_CONFIG_DIR", unusable);
    settings.general.doNotShowAlertCheckBox.checked = true;
    ASSERT_TRUE(runEventsUntil([&] { return failures == 3; }));
    // After a success, the next failure is told again: two alerts in all.
    EXPECT_EQ(m_alerts.titles.size(), 2u);
    // finishWritingChanges reports the failure. Once the folder is usable it succeeds and stores
    // the last change.
    EXPECT_FALSE(settings.finishWritingChanges());
    qputenv("KESTRANE_CONFIG_DIR", usable);
    EXPECT_TRUE(settings.finishWritingChanges());
    EXPECT_EQ(LoadPreferenceFile(kGeneralPreferenceFile)->value("DoNotShowAlert").toLongLong(), 1);
}

} // namespace

// The window's size, splitters and columns come back as they were left.
TEST_F(WindowSettingsTest, TheWindowLayoutSurvivesARestart)
{
    // The geometry is 20 opaque bytes taken from the literal, embedded zero bytes included. Zero
    // sizes in a splitter and a column must also come back.
    WindowLayout layout;
    layout.geometry = QByteArray("\x01\xd9\xd0\xcb\x00\x03\x00\x00 and the rest", 20);
    layout.splitterSizes.insert("mainSplitter", { 900, 380 });
    layout.splitterSizes.insert("previewSplitter", { 0, 240 });
    layout.listColumnWidths = { 320, 90, 90, 0, 140 };
    {
        WindowSettings settings(m_alerts);
        settings.launch();
        // With nothing stored, the layout starts empty.
        EXPECT_TRUE(settings.windowLayout.isEmpty()); // none stored yet
        settings.windowLayout = layout;
        ASSERT_TRUE(settings.WriteGeneralPrefOptions());
    }
    WindowSettings restarted(m_alerts);
    restarted.launch();
    // The whole layout must compare equal after the restart.
    EXPECT_EQ(restarted.windowLayout, layout);
    // Nothing else changed: the layout is only written back.
    EXPECT_EQ(restarted.resize.imageDimentionsPopupOutlet.selectedPosition, 0);
}

// A file edited by hand or damaged: each part that fails its checks is dropped alone, the others
// apply, and nothing of it reaches the window unchecked.
TEST_F(WindowSettingsTest, ADamagedLayoutIsDroppedPartByPart)
{
    // Two whole, nonnegative sizes, reused as the one valid list.
    const QVariantList good { qlonglong(700), qlonglong(300) };
    const QVariantMap goodSplitters { { "mainSplitter", good } };
    QVariantMap tooManySplitters;
    // One entry past kMaxStoredSplitters, and below it one size past kMaxStoredSizes: each is just
    // beyond its limit.
    for (int i = 0; i <= kMaxStoredSplitters; ++i)
        tooManySplitters.insert(QString("splitter%1").arg(i), good);
    QVariantList tooManySizes;
    for (int i = 0; i <= kMaxStoredSizes; ++i)
        tooManySizes << qlonglong(10);

    struct Case {
        const char* name;
        QVariantMap stored;
        bool geometryKept;
        QStringList splittersKept;
        bool columnsKept;
    };
    // Only the "all good" case keeps anything but a single good splitter. A bad splitter is
    // dropped while its good neighbour stays. Text, fractions, NaN, out-of-range, empty, too many
    // and overlong names are each rejected.
    const Case cases[] = {
        { "all good",
            { { "WindowGeometry", QByteArray(60, 'g') }, { "WindowSplitterSizes", goodSplitters },
                { "ImageListColumnWidths", good } },
            true, { "mainSplitter" }, true },
        { "geometry as text", { { "WindowGeometry", QString("1280x760") } }, false, {}, false },
        { "geometry too large",
            { { "WindowGeometry", QByteArray(kMaxWindowGeometryBytes + 1, 'g') } }, false, {},
            false },
        { "splitters as a list", { { "WindowSplitterSizes", good } }, false, {}, false },
        { "one splitter bad, one good",
            { { "WindowSplitterSizes",
                QVariantMap { { "mainSplitter", good },
                    { "bad", QVariantList { qlonglong(-5), qlonglong(10) } } } } },
            false, { "mainSplitter" }, false },
        { "sizes as text",
            { { "WindowSplitterSizes",
                QVariantMap {
                    { "mainSplitter", QVariantList { QString("700"), QString("300") } } } } },
            false, {}, false },
        { "size with a fraction",
            { { "WindowSplitterSizes",
                QVariantMap { { "mainSplitter", QVariantList { 700.5, qlonglong(300) } } } } },
            false, {}, false },
        { "size beyond any screen",
            { { "ImageListColumnWidths", QVariantList { qlonglong(1) << 40, qlonglong(90) } } },
            false, {}, false },
        { "size not a number",
            { { "ImageListColumnWidths",
                QVariantList { std::numeric_limits<double>::quiet_NaN() } } },
            false, {}, false },
        { "no sizes", { { "ImageListColumnWidths", QVariantList() } }, false, {}, false },
        { "too many sizes", { { "ImageListColumnWidths", tooManySizes } }, false, {}, false },
        { "too many splitters", { { "WindowSplitterSizes", tooManySplitters } }, false, {}, false },
        { "name too long",
            { { "WindowSplitterSizes",
                QVariantMap { { QString(kMaxSplitterNameLength + 1, 'n'), good } } } },
            false, {}, false },
        { "columns as a dictionary", { { "ImageListColumnWidths", goodSplitters } }, false, {},
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SavePreferenceFile(c.stored, kGeneralPreferenceFile));
        WindowSettings settings(m_alerts);
        settings.launch();
        const WindowLayout& layout = settings.windowLayout;
        EXPECT_EQ(!layout.geometry.isEmpty(), c.geometryKept);
        // The kept splitter names must match exactly; an empty list means every splitter was
        // dropped.
        EXPECT_EQ(QStringList(layout.splitterSizes.keys()), c.splittersKept);
        for (const QList<int>& sizes : layout.splitterSizes)
            EXPECT_EQ(sizes, QList<int>({ 700, 300 }));
        EXPECT_EQ(layout.listColumnWidths, c.columnsKept ? QList<int>({ 700, 300 }) : QList<int>());
        // What was dropped is not written back either.
        const QVariantMap written = settings.collectGeneralPreferences();
        // What was dropped is not written back, so a bad part does not survive the next close.
        EXPECT_EQ(written.contains("WindowGeometry"), c.geometryKept);
        EXPECT_EQ(written.contains("ImageListColumnWidths"), c.columnsKept);
    }
}
