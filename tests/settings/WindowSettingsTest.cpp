// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSettings.h"

#include "PreferenceFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <vector>

namespace {

class CountingAlertHost : public AlertHost {
public:
    int showAlert(const SettingsAlert& alert) override
    {
        titles.push_back(alert.titleKey);
        return answer;
    }
    int answer = kAlertSecondButton;
    std::vector<QString> titles;
};

// Each test starts with an empty preference folder of its own.
class WindowSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = qgetenv("KESTRANE_CONFIG_DIR");
        qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString(m_folder.path().string()));
    }
    void TearDown() override { qputenv("KESTRANE_CONFIG_DIR", m_previous); }

    ScratchFolder m_folder;
    CountingAlertHost m_alerts;

private:
    QByteArray m_previous;
};

TEST_F(WindowSettingsTest, FirstLaunchGivesTheDefaults)
{
    WindowSettings settings(m_alerts);
    settings.launch();
    const ResizeControls& resize = settings.resize;
    EXPECT_EQ(resize.currentScaleOption, kScaleFitWidth);
    EXPECT_EQ(resize.currentSizeFormatType, kUnitPercent);
    EXPECT_EQ(resize.widthTextField.text, "100");
    EXPECT_TRUE(resize.heightTextField.text.isEmpty());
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
    EXPECT_FALSE(general.preserveModifiedDateCheckButton.enabled);
    EXPECT_FALSE(general.doNotShowAlertCheckBox.checked);
    EXPECT_TRUE(settings.destination.useAsDestinationFolderCheckBox.checked);
    EXPECT_FALSE(settings.destination.useAsDestinationFolderCheckBox.enabled); // no folder yet
    EXPECT_FALSE(settings.destination.destinationURL());

    EXPECT_EQ(settings.rename.renameOptionMatrixOutlet.selectedTag, NameTypeKeep);
    EXPECT_FALSE(settings.rename.fileNameTextField.enabled);
    EXPECT_FALSE(settings.rename.zeroPaddingNumberField.enabled);
    EXPECT_TRUE(m_alerts.titles.empty());

    // A damaged file behaves as no file.
    QFile file(PreferenceFilePath(kGeneralPreferenceFile));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><plist><dict><key>NameType</key>");
    file.close();
    WindowSettings damaged(m_alerts);
    damaged.launch();
    EXPECT_EQ(damaged.resize.widthTextField.text, "100");
    EXPECT_TRUE(damaged.general.preserveMetadataCheckButton.checked);
}

TEST_F(WindowSettingsTest, StoredValuesApplyKeyByKey)
{
    struct Case {
        const char* what;
        QVariantMap stored;
        bool defaultResize;
        bool qualityEnabled;
    };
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
        QVariantMap stored = c.stored;
        stored.insert("NameType", qlonglong(NameTypePrefixSuffix));
        stored.insert("Prefix", "web_");
        stored.insert("OverWriteFile", qlonglong(1));
        WindowSettings settings(m_alerts);
        settings.presets.SetResizePresets();
        settings.applyStoredPreferences(stored);
        if (c.defaultResize) {
            EXPECT_EQ(settings.resize.currentScaleOption, kScaleFitWidth);
            EXPECT_EQ(settings.resize.widthTextField.text, "100");
        }
        EXPECT_EQ(settings.resize.imageQualitySlider.enabled, c.qualityEnabled);
        // The other keys still apply; the overwrite box is set without asking.
        EXPECT_EQ(settings.rename.fileNameTextField.text, "web_");
        EXPECT_TRUE(settings.rename.suffixTextField.enabled);
        EXPECT_TRUE(settings.general.overwriteExistingCheckButton.checked);
    }
    EXPECT_TRUE(m_alerts.titles.empty());

    // A number position stored with the source's own name (a file edited by hand) leaves the
    // number controls disabled, as the position pop-up is.
    WindowSettings keep(m_alerts);
    keep.applyStoredPreferences(QVariantMap {
        { "NameType", qlonglong(NameTypeKeep) }, { "NumberType", qlonglong(NumberTypeBefore) } });
    EXPECT_EQ(keep.rename.addNumberPopupButton.selectedTag, NumberTypeBefore);
    EXPECT_FALSE(keep.rename.zeroPaddingNumberField.enabled);
    EXPECT_FALSE(keep.rename.startDigitStepper.enabled);
}

TEST_F(WindowSettingsTest, DisabledRenameFieldsAreNotWritten)
{
    WindowSettings settings(m_alerts);
    settings.launch();
    const QVariantMap written = settings.collectGeneralPreferences();
    for (const char* key :
        { "Prefix", "Suffix", "NumberType", "Lead0", "StartFrom", "DestinationURL" })
        EXPECT_FALSE(written.contains(key)) << key;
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

// Change everything, close, start again: every setting is as it was.
TEST_F(WindowSettingsTest, EverySettingSurvivesARestart)
{
    const auto destination = m_folder / "out";
    std::filesystem::create_directory(destination);
    {
        // A preset to come back to.
        WindowSettings settings(m_alerts);
        settings.launch();
        settings.resize.scaleProprtionallyPopupOutlet.selectItemWithTag(kScaleFitRectangle);
        settings.resize.changeInScaleProportionalityAction();
        settings.resize.widthTextField.text = "1200";
        settings.resize.heightTextField.text = "900";
        settings.resize.sharpenImageCheckButton.checked = true;
        settings.presets.AddPresetAction();
        settings.presets.PresetNameComboboxOutlet.text = "Blog";
        settings.presets.SavePresetAction();
        ASSERT_EQ(settings.resize.imageDimentionsPopupOutlet.selectedTitle(), "Blog");

        settings.rename.renameOptionMatrixOutlet.selectedTag = NameTypeNew;
        settings.rename.ChangeRenameOptionActions();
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
        settings.general.preserveCreatedDateCheckButton.checked = true;
        settings.general.PreserveCreationDateAction();
        settings.general.preserveModifiedDateCheckButton.checked = false;
        settings.general.doNotShowAlertCheckBox.checked = true;
        m_alerts.answer = kAlertSecondButton; // keep overwriting on
        settings.general.overwriteExistingCheckButton.checked = true;
        settings.general.changeOverwriteExistingFile();
        settings.destination.SetDestinationURL(QString::fromStdString(destination.string()));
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
    ASSERT_TRUE(SavePreferenceFile({ { "PresetIndex", qlonglong(9) } }, kGeneralPreferenceFile));
    WindowSettings settings(m_alerts);
    settings.launch();
    EXPECT_EQ(settings.resize.imageDimentionsPopupOutlet.selectedPosition, 9);
    EXPECT_EQ(settings.resize.widthTextField.text, "1920");
    EXPECT_EQ(settings.resize.heightTextField.text, "1080");
    EXPECT_EQ(settings.resize.currentScaleOption, kScaleFitRectangle);
    EXPECT_TRUE(settings.resize.upsampleImageCheckButton.checked);
    EXPECT_FALSE(settings.resize.imageQualitySlider.enabled); // no stored quality
}

// No control shows the rating addresses: a close must not lose what was set by hand, and must
// not invent them.
TEST_F(WindowSettingsTest, RatingAddressesAreWrittenBackAsFound)
{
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

    ASSERT_TRUE(
        SavePreferenceFile({ { "RatingPage", QVariantList { QString("https://example.org") } } },
            kGeneralPreferenceFile));
    WindowSettings other(m_alerts);
    other.launch();
    EXPECT_FALSE(other.ratingPage.has_value()); // wrong type: as absent
    EXPECT_FALSE(other.collectGeneralPreferences().contains("RatingPage"));
    EXPECT_FALSE(other.collectGeneralPreferences().contains("RatingLookupService"));
}

} // namespace
