// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResizePresets.h"

#include "ImageTypes.h"
#include "PreferenceFile.h"
#include "TestSupport.h"

#include <QFile>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Records the alerts and answers them from a script (the first button when the script is empty).
class ScriptedAlerts : public AlertHost {
public:
    // Every alert is recorded before it is answered, so a test can check titles and buttons even
    // when the answer comes from the default. Answers are used front to back, one per alert. Once
    // the script runs out, each further alert gets the first button.
    int showAlert(const SettingsAlert& alert) override
    {
        shown.push_back(alert);
        if (answers.empty())
            return kAlertFirstButton;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<SettingsAlert> shown;
    std::deque<int> answers;
};

// The preset file name as a QString, the form that the preference file functions take here.
const QString kPresets = QString::fromLatin1(kPresetsPreferenceFile);

// Builds one stored preset with fixed resample, upscaling, sharpen and resolution values. A null
// width or height, or an empty index, leaves that key out, which lets tests model older or
// hand-edited entries. An index of 0 is still written, because only an empty optional skips the
// key.
QVariantMap entry(const char* scale, const char* unit, const char* width, const char* height,
    std::optional<qlonglong> index)
{
    QVariantMap map {
        { "ScaleOption", scale },
        { "InputType", unit },
        { "Resample", true },
        { "Upscaling", false },
        { "Sharpen", false },
        { "ResolutionFlag", false },
        { "ResolutionValue", "72" },
    };
    if (width)
        map.insert("Width", width);
    if (height)
        map.insert("Height", height);
    if (index)
        map.insert("PresetIndex", *index);
    return map;
}

// The shape most tests store: a pixel preset in Fit to Rectangle mode with the given size and
// index.
QVariantMap rectangle(const char* width, const char* height, qlonglong index)
{
    return entry("Fit to Rectangle", "pixels", width, height, index);
}

// The titles of the size menu from its first preset on.
QStringList presetTitles(const ResizeControls& controls)
{
    QStringList titles;
    // Starts past the fixed menu entries, so with no presets loaded the list is empty.
    for (qsizetype i = kSizeMenuFixedCount; i < controls.imageDimentionsPopupOutlet.items.size();
         ++i)
        titles.append(controls.imageDimentionsPopupOutlet.items[i].title);
    return titles;
}

QByteArray fileBytes()
{
    // Raw bytes let a test prove that a refused action left the file exactly as it was. A missing
    // file reads as an empty array, so two reads of an absent file also compare equal.
    QFile file(PreferenceFilePath(kPresets));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test works in a preference folder of its own, and the controls start as the window does
// when no size menu entry is stored.
class ResizePresetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous value is kept so that TearDown can put it back, including after tests that
        // point the variable at another folder partway through.
        m_previousFolder = qgetenv("KESTRANE_CONFIG_DIR");
        qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString(m_folder.path().string()));
        // The defaults are, as the saved-preset expectations below show, Fit to Width at 100
        // percent.
        controls.DefaultResizeOption();
    }
    void TearDown() override { qputenv("KESTRANE_CONFIG_DIR", m_previousFolder); }

    void writePresets(const QVariantMap& presets)
    {
        // A fatal assertion inside a void helper returns only from the helper; the calling test
        // goes on unless it checks for the failure itself.
        ASSERT_TRUE(SavePreferenceFile(presets, kPresets));
    }
    QVariantMap readPresets() const { return LoadPreferenceFile(kPresets).value_or(QVariantMap()); }

    void loadPresets(const QVariantMap& presets)
    {
        writePresets(presets);
        // The file is written first and the dialog then rereads it, so the size menu lists exactly
        // these presets.
        dialog.SetResizePresets();
    }

    void chooseSize(int position)
    {
        // Setting the position alone leaves the fields as they are; the action call then applies
        // the chosen entry, as picking it from the menu would.
        controls.imageDimentionsPopupOutlet.selectedPosition = position;
        controls.changeImageDimentionPopupAction();
    }

    ScratchFolder m_folder;
    QByteArray m_previousFolder;
    ResizeControls controls;
    ScriptedAlerts alerts;
    // Built from controls and alerts, which are declared above it and so are constructed before
    // it.
    ResizePresets dialog { controls, alerts };
};

TEST_F(ResizePresetsTest, ProposedNames)
{
    struct Case {
        const char* name;
        void (*setUp)(ResizeControls&);
        QStringList existing;
        const char* proposal;
    };
    // Applies position 4, whose fields the expected proposal shows as 800 by 600 pixels, then sets
    // the menu position to 0 while the fields keep those values.
    const auto rectangle800 = [](ResizeControls& c) {
        c.imageDimentionsPopupOutlet.selectedPosition = 4;
        c.changeImageDimentionPopupAction();
        c.imageDimentionsPopupOutlet.selectedPosition = 0;
    };
    // With both the base name and "New 1" taken, the counter moves on to "New 2". When only "New
    // 1" is taken, the base name is free and is proposed.
    const Case cases[] = {
        { "rectangle", rectangle800, {}, "800 x 600 (pixels)" },
        { "taken once", rectangle800, { "800 x 600 (pixels)" }, "800 x 600 (pixels) New 1" },
        { "taken twice", rectangle800, { "800 x 600 (pixels) New 1", "800 x 600 (pixels)" },
            "800 x 600 (pixels) New 2" },
        { "only the candidate taken", rectangle800, { "800 x 600 (pixels) New 1" },
            "800 x 600 (pixels)" },
        { "width only", [](ResizeControls&) {}, {}, "100 (percent)" },
        { "height only",
            [](ResizeControls& c) {
                // Fit to Height with a height of 42.9 gives a name built from the height alone.
                // The fraction is dropped, not rounded, so the name uses 42.
                c.scaleProprtionallyPopupOutlet.selectItemWithTag(kScaleFitHeight);
                c.changeInScaleProportionalityAction();
                c.heightTextField.text = QStringLiteral("42.9");
            },
            {}, "42 (percent)" },
        { "fractions are cut",
            [](ResizeControls& c) {
                c.imageDimentionsPopupOutlet.selectedPosition = 4;
                c.changeImageDimentionPopupAction();
                // Switching the 800 by 600 pixel entry to inches converts the values, and the
                // proposal shows the whole numbers 11 and 8, cut in the same way.
                c.sizeFormatTypePopupButton.selectItemWithTag(kUnitInches);
                c.changeImageResizeTypePopupAction();
            },
            {}, "11 x 8 (inches)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, controls and dialog, so a file written by one case is
        // never read by the next. The fixture's TearDown restores the variable afterwards.
        ScratchFolder folder;
        qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString(folder.path().string()));
        ResizeControls controls;
        controls.DefaultResizeOption();
        QVariantMap presets;
        for (qsizetype i = 0; i < c.existing.size(); ++i)
            presets.insert(c.existing[i], rectangle("1", "1", i));
        // A case with no existing names writes no file at all, which covers proposing a name when
        // no preset file exists.
        if (!presets.isEmpty()) {
            ASSERT_TRUE(SavePreferenceFile(presets, kPresets));
        }
        ResizePresets dialog(controls, alerts);
        dialog.SetResizePresets();
        c.setUp(controls);

        dialog.AddPresetAction();

        // With the current size not a preset, the dialog proposes a name, selects no list item and
        // lists the same presets as the size menu.
        EXPECT_TRUE(dialog.dialogOpen);
        EXPECT_EQ(dialog.PresetNameComboboxOutlet.text, c.proposal);
        EXPECT_EQ(dialog.PresetNameComboboxOutlet.selectedIndex, -1);
        EXPECT_EQ(dialog.PresetNameComboboxOutlet.items, presetTitles(controls));
    }
}

TEST_F(ResizePresetsTest, OpeningWithAPresetChosenSelectsItAndCancelCloses)
{
    loadPresets({ { "Zeta", rectangle("10", "10", 0) }, { "Alpha", rectangle("20", "20", 1) },
        { "Mid", rectangle("30", "30", 2) } });
    // Position 12 is the second preset in index order, which is Alpha, although Alpha sorts first
    // by name.
    chooseSize(12);

    dialog.AddPresetAction();

    EXPECT_TRUE(dialog.dialogOpen);
    EXPECT_EQ(dialog.PresetNameComboboxOutlet.items, QStringList({ "Zeta", "Alpha", "Mid" }));
    EXPECT_EQ(dialog.PresetNameComboboxOutlet.selectedIndex, 1);
    EXPECT_EQ(dialog.PresetNameComboboxOutlet.text, "Alpha");

    dialog.CancelPresetButtonAction();
    EXPECT_FALSE(dialog.dialogOpen);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ResizePresetsTest, SavingNewPresetsAppendsAndSelectsThem)
{
    // The test expects position 9 to hold 1920 by 1080 pixels with upscaling on. Sharpen and
    // resolution are then changed so the saved entry shows that they are stored too.
    chooseSize(9);
    controls.sharpenImageCheckButton.checked = true;
    controls.resolutionComboBoxOutlet.text = QStringLiteral("240");
    dialog.AddPresetAction();
    // The name is not edited, so the proposed name is saved.
    dialog.SavePresetAction();

    // Returning to the defaults makes the second saved preset differ from the first.
    controls.DefaultResizeOption();
    dialog.AddPresetAction();
    dialog.SavePresetAction();

    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_FALSE(dialog.dialogOpen);
    EXPECT_EQ(presetTitles(controls), QStringList({ "1920 x 1080 (pixels)", "100 (percent)" }));
    // The last preset saved, second in the menu, becomes the selected size.
    EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition, 12);
    const QVariantMap expected {
        { "1920 x 1080 (pixels)",
            QVariantMap { { "PresetIndex", 0LL }, { "ScaleOption", "Fit to Rectangle" },
                { "InputType", "pixels" }, { "Width", "1920" }, { "Height", "1080" },
                { "Resample", true }, { "Upscaling", true }, { "Sharpen", true },
                { "ResolutionFlag", false }, { "ResolutionValue", "240" },
                { "OutputFormat", "keep" } } },
        // The height field is not in use with "Fit to Width", so it is not stored.
        { "100 (percent)",
            QVariantMap { { "PresetIndex", 1LL }, { "ScaleOption", "Fit to Width" },
                { "InputType", "percent" }, { "Width", "100" }, { "Resample", true },
                { "Upscaling", false }, { "Sharpen", false }, { "ResolutionFlag", false },
                { "ResolutionValue", "72" }, { "OutputFormat", "keep" } } },
    };
    // Indexes follow save order, 0 then 1, and each entry carries the output format of the
    // controls.
    EXPECT_EQ(readPresets(), expected);
}

// The output format travels with a preset; a preset without it, or with a value that is not a
// format, keeps the source's format.
TEST_F(ResizePresetsTest, TheOutputFormatRoundTrips)
{
    // Every pass saves under "Saved". From the second pass on that name exists, so the replace
    // prompt appears and the empty script answers it with the first button, which replaces the
    // entry.
    for (const int32_t type : { kImageTypeAVIF, kImageTypeJPEGXL, kImageTypeSameAsSource }) {
        SCOPED_TRACE(type);
        controls.destImageTypePopUpButton.selectedTag = type;
        dialog.AddPresetAction();
        dialog.PresetNameComboboxOutlet.text = QStringLiteral("Saved");
        dialog.SavePresetAction();
        EXPECT_EQ(readPresets().value("Saved").toMap().value("OutputFormat"),
            QVariant(QString::fromStdString(OutputFormatName(type))));
        // Switching to PNG before applying the preset makes the restored format visible.
        controls.destImageTypePopUpButton.selectedTag = kImageTypePNG;
        dialog.ChangeAndSetPrefOptions(QStringLiteral("Saved"));
        EXPECT_EQ(controls.destImageTypePopUpButton.selectedTag, type);
        // The quality follows the format (an empty list: the source's format may take one).
        EXPECT_TRUE(controls.imageQualitySlider.enabled);
    }

    struct Case {
        const char* what;
        QVariant stored; // invalid: no key
        int32_t type;
        bool quality;
    };
    // Names are matched without regard to case. Values that are not strings, unknown names and
    // empty names fall back to the source's format. TIFF turns the quality slider off.
    const Case cases[] = {
        { "an older preset", QVariant(), kImageTypeSameAsSource, true },
        { "TIFF", QStringLiteral("tiff"), kImageTypeTIFF, false },
        { "written by hand in capitals", QStringLiteral("WebP"), kImageTypeWebP, true },
        { "unknown name", QStringLiteral("bmp"), kImageTypeSameAsSource, true },
        { "empty", QString(), kImageTypeSameAsSource, true },
        { "a number", qlonglong(kImageTypePNG), kImageTypeSameAsSource, true },
        { "a list", QVariantList { QStringLiteral("png") }, kImageTypeSameAsSource, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap preset = rectangle("640", "480", 0);
        if (c.stored.isValid())
            preset.insert("OutputFormat", c.stored);
        // The file is rewritten on each pass and holds only this one preset.
        writePresets({ { "Hand", preset } });
        controls.destImageTypePopUpButton.selectedTag = kImageTypePNG;
        dialog.ChangeAndSetPrefOptions(QStringLiteral("Hand"));
        EXPECT_EQ(controls.destImageTypePopUpButton.selectedTag, c.type);
        EXPECT_EQ(controls.imageQualitySlider.enabled, c.quality);
        EXPECT_EQ(controls.widthTextField.text, "640");
    }
}

TEST_F(ResizePresetsTest, RefusedNamesKeepTheDialogOpenAndSaveNothing)
{
    struct Case {
        const char* name;
        const char* titleKey;
    };
    // An empty name is refused, and so are the titles of the built-in size entries.
    const Case cases[] = {
        { "", "EmptyPresetAlertTitle" },
        { "800 x 600", "DefaultPresetAlertTitle" },
        { "Custom", "DefaultPresetAlertTitle" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titleKey);
        // The fixture's recorder is shared by every case, so it is emptied first. The dialog is
        // reopened for each case so that every case starts from a freshly opened dialog.
        alerts.shown.clear();
        dialog.AddPresetAction();
        dialog.PresetNameComboboxOutlet.text = QString::fromUtf8(c.name);
        // A copy of the controls, used to show that a refusal leaves them unchanged.
        const ResizeControls before = controls;

        dialog.SavePresetAction();

        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].titleKey, c.titleKey);
        EXPECT_TRUE(alerts.shown[0].title.contains(QString::fromUtf8(c.name)));
        EXPECT_FALSE(alerts.shown[0].title.isEmpty());
        EXPECT_TRUE(alerts.shown[0].message.isEmpty());
        EXPECT_EQ(alerts.shown[0].buttons, QStringList({ "OK" }));
        EXPECT_TRUE(dialog.dialogOpen);
        EXPECT_TRUE(controls == before);
        // The fixture folder starts empty and nothing is saved, so there is no preset file to
        // load.
        EXPECT_FALSE(LoadPreferenceFile(kPresets));
    }
}

TEST_F(ResizePresetsTest, AnsweringNoToReplaceChangesNothing)
{
    loadPresets(
        { { "Web", rectangle("1200", "1200", 0) }, { "Print", rectangle("3000", "2000", 1) } });
    // Choosing Web, the first preset, before opening makes Web the dialog's name. Position 4 then
    // changes the fields, so saving would overwrite the stored entry.
    chooseSize(11);
    dialog.AddPresetAction();
    chooseSize(4);
    const QByteArray file = fileBytes();
    const ResizeControls before = controls;
    // The second button is No.
    alerts.answers = { kAlertSecondButton };

    dialog.SavePresetAction();

    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].titleKey, "PresetExistAlertMsg");
    EXPECT_TRUE(alerts.shown[0].title.contains("Web"));
    EXPECT_EQ(alerts.shown[0].buttons, QStringList({ "Replace", "No" }));
    // The file must be byte for byte what it was before the prompt.
    EXPECT_EQ(fileBytes(), file);
    EXPECT_TRUE(controls == before);
    EXPECT_TRUE(dialog.dialogOpen);
}

TEST_F(ResizePresetsTest, ReplacingKeepsThePresetsPlace)
{
    loadPresets({ { "Zeta", rectangle("10", "10", 0) }, { "Alpha", rectangle("20", "20", 1) },
        { "Mid", rectangle("30", "30", 2) } });
    // The fields of position 5, which the test expects as 1024 by 768, are saved over Alpha.
    chooseSize(5);
    dialog.AddPresetAction();
    dialog.PresetNameComboboxOutlet.text = QStringLiteral("Alpha");

    dialog.SavePresetAction();

    // The single alert is the replace prompt, answered by the empty script with its first button.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_FALSE(dialog.dialogOpen);
    EXPECT_EQ(presetTitles(controls), QStringList({ "Zeta", "Alpha", "Mid" }));
    // Position 12 is Alpha's own place. Replacing keeps its index 1 instead of moving it to the
    // end.
    EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition, 12);
    const QVariantMap alpha = readPresets().value("Alpha").toMap();
    EXPECT_EQ(alpha.value("PresetIndex"), 1LL);
    EXPECT_EQ(alpha.value("Width"), "1024");
    EXPECT_EQ(alpha.value("Height"), "768");
    EXPECT_EQ(readPresets().size(), 3);
}

TEST_F(ResizePresetsTest, FailedWriteClosesTheDialogAndLeavesTheMenu)
{
    // A folder that cannot be created: its parent is a file.
    std::ofstream(m_folder / "file") << "x";
    // The fixture's TearDown restores the variable after this redirection.
    qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString((m_folder / "file" / "sub").string()));
    dialog.AddPresetAction();
    const ResizeControls before = controls;

    dialog.SavePresetAction();

    // A failed write closes the dialog without an alert and leaves the menu and the fields as they
    // were.
    EXPECT_FALSE(dialog.dialogOpen);
    EXPECT_TRUE(controls == before);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ResizePresetsTest, UnreadableFileIsReplacedByTheNewPreset)
{
    // Saving an empty map first makes the preference path exist, so the cut-off content below can
    // be written over it.
    ASSERT_TRUE(SavePreferenceFile({}, kPresets));
    {
        QFile file(PreferenceFilePath(kPresets));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<?xml version=\"1.0\"?><plist><dict><key>Broken");
    }
    dialog.SetResizePresets();
    // An unreadable file yields no presets at all.
    EXPECT_TRUE(presetTitles(controls).isEmpty());

    dialog.AddPresetAction();
    dialog.SavePresetAction();

    EXPECT_EQ(readPresets().keys(), QStringList({ "100 (percent)" }));
    // 11 is the first preset slot, so the new preset is the only one in the menu.
    EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition, 11);
}

TEST_F(ResizePresetsTest, RemovingRenumbersTheRestInOrder)
{
    struct Case {
        const char* removed;
        int selectedBefore;
        int selectedAfter;
        QStringList remaining; // in menu order, which is also index order
    };
    // Removing Alpha ahead of the selected Mid shifts Mid from 13 to 12. Removing the selected Mid
    // itself moves the selection to the custom entry. Removing Zeta ahead of the selected Alpha
    // shifts 12 to 11.
    const Case cases[] = {
        { "Alpha", 13, 12, { "Zeta", "Mid" } },
        { "Mid", 13, kSizeMenuCustomPosition, { "Zeta", "Alpha" } },
        { "Zeta", 12, 11, { "Alpha", "Mid" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        // Each case gets fresh controls and a fresh dialog but reuses the fixture folder.
        // Rewriting the three presets keeps an earlier removal from carrying over.
        ResizeControls controls;
        controls.DefaultResizeOption();
        ScriptedAlerts alerts;
        ResizePresets dialog(controls, alerts);
        writePresets({ { "Zeta", rectangle("10", "10", 0) }, { "Alpha", rectangle("20", "20", 1) },
            { "Mid", rectangle("30", "30", 2) } });
        dialog.SetResizePresets();
        // Only the position is set, without the action, so the fields do not take the preset's
        // values. The width check later compares against these untouched fields.
        controls.imageDimentionsPopupOutlet.selectedPosition = c.selectedBefore;
        dialog.AddPresetAction();
        dialog.PresetNameComboboxOutlet.text = QString::fromLatin1(c.removed);
        const QString widthBefore = controls.widthTextField.text;

        dialog.RemovePresetAction();

        // The one alert is the remove prompt, answered by the empty script with its first button.
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].titleKey, "RemoveExistPresetAlertMsg");
        EXPECT_TRUE(alerts.shown[0].title.contains(c.removed));
        EXPECT_EQ(alerts.shown[0].buttons, QStringList({ "Remove", "No" }));
        const QVariantMap presets = readPresets();
        ASSERT_EQ(presets.size(), 2);
        // The remaining presets are renumbered 0 and 1 in their old order, with no gap.
        for (qsizetype i = 0; i < c.remaining.size(); ++i)
            EXPECT_EQ(presets.value(c.remaining[i]).toMap().value("PresetIndex"), qlonglong(i));
        EXPECT_EQ(presetTitles(controls), c.remaining);
        EXPECT_EQ(dialog.PresetNameComboboxOutlet.items, c.remaining);
        EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition, c.selectedAfter);
        // Removal does not apply another preset to the fields.
        EXPECT_EQ(controls.widthTextField.text, widthBefore);
        EXPECT_TRUE(dialog.dialogOpen);
    }
}

TEST_F(ResizePresetsTest, RemovalThatDoesNotHappen)
{
    struct Case {
        const char* name;
        const char* comboText;
        bool writeFile;
        std::deque<int> answers;
        std::vector<QString> alertKeys;
    };
    // An empty name shows no alert. A name the file lacks, or a missing file, gives a not-exist
    // alert with one OK button. Answering No to the remove prompt stops after that prompt.
    const Case cases[] = {
        { "empty name", "", true, {}, {} },
        { "not in the file", "Gone", true, {}, { "PresetNotExistAlertMsg" } },
        { "no file", "Web", false, {}, { "PresetNotExistAlertMsg" } },
        { "answered No", "Web", true, { kAlertSecondButton }, { "RemoveExistPresetAlertMsg" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString(folder.path().string()));
        ResizeControls controls;
        controls.DefaultResizeOption();
        // "Gone" is still in the menu though the file no longer holds it.
        controls.imageDimentionsPopupOutlet.items.append({ "Web", 0 });
        controls.imageDimentionsPopupOutlet.items.append({ "Gone", 0 });
        if (c.writeFile) {
            ASSERT_TRUE(SavePreferenceFile({ { "Web", rectangle("1200", "1200", 0) } }, kPresets));
        }
        ScriptedAlerts alerts;
        alerts.answers = c.answers;
        ResizePresets dialog(controls, alerts);
        dialog.AddPresetAction();
        dialog.PresetNameComboboxOutlet.text = QString::fromLatin1(c.comboText);
        // With no file this is an empty array, and the comparison after removal still holds.
        const QByteArray file = fileBytes();
        const ResizeControls before = controls;
        // The whole combo box is copied so that its items, text and selection can be compared as
        // one.
        const PresetNameComboBox combo = dialog.PresetNameComboboxOutlet;

        dialog.RemovePresetAction();

        std::vector<QString> keys;
        for (const SettingsAlert& alert : alerts.shown)
            keys.push_back(alert.titleKey);
        EXPECT_EQ(keys, c.alertKeys);
        // Only the not-exist alert is checked for the name and its single OK button.
        if (!alerts.shown.empty() && alerts.shown[0].titleKey == "PresetNotExistAlertMsg") {
            EXPECT_TRUE(alerts.shown[0].title.contains(c.comboText));
            EXPECT_EQ(alerts.shown[0].buttons, QStringList({ "OK" }));
        }
        EXPECT_EQ(fileBytes(), file);
        EXPECT_TRUE(controls == before);
        EXPECT_EQ(dialog.PresetNameComboboxOutlet, combo);
        EXPECT_TRUE(dialog.dialogOpen);
    }
}

TEST_F(ResizePresetsTest, ChoosingAPresetAppliesIt)
{
    // This preset stores no height and, after the removal below, no Upscaling key.
    QVariantMap half = entry("Fit to Width", "percent", "50", nullptr, 0);
    half.insert("Sharpen", true);
    half.insert("ResolutionFlag", true);
    half.insert("ResolutionValue", "300");
    half.remove("Upscaling");
    loadPresets({ { "Half", half } });
    // Position 9 first puts the fields into another state, 1920 by 1080 with upscaling on
    // according to the save test. Each applied value is then a visible change; upscaling ends
    // unchecked, so a missing key clears it rather than keeping it.
    chooseSize(9);

    chooseSize(11);

    EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition, 11);
    EXPECT_EQ(controls.scaleProprtionallyPopupOutlet.selectedTitle(), "Fit to Width");
    EXPECT_EQ(controls.currentScaleOption, kScaleFitWidth);
    EXPECT_EQ(controls.sizeFormatTypePopupButton.selectedTitle(), "percent");
    EXPECT_EQ(controls.currentSizeFormatType, kUnitPercent);
    EXPECT_EQ(controls.widthTextField.text, "50");
    // Without a stored height the field is left as "Fit to Width" sets it.
    EXPECT_EQ(controls.heightTextField.text, "");
    EXPECT_FALSE(controls.heightTextField.enabled);
    EXPECT_EQ(controls.heightTextField.placeholder, "Auto");
    EXPECT_TRUE(controls.resampleImageCheckButton.checked);
    EXPECT_FALSE(controls.upsampleImageCheckButton.checked);
    EXPECT_TRUE(controls.sharpenImageCheckButton.checked);
    EXPECT_TRUE(controls.resolutionCheckBox.checked);
    EXPECT_EQ(controls.resolutionComboBoxOutlet.text, "300");
    EXPECT_TRUE(controls.resolutionComboBoxOutlet.enabled);
}

TEST_F(ResizePresetsTest, StoredScaleTitlesOfEarlierVersions)
{
    // Old titles are matched without regard to case. A missing or empty title becomes Fit to
    // Rectangle, and an unknown title passes through unchanged.
    const std::pair<std::optional<QString>, const char*> cases[] = {
        { std::nullopt, "Fit to Rectangle" },
        { "", "Fit to Rectangle" },
        { "By Width", "Fit to Width" },
        { "by height", "Fit to Height" },
        { "by max", "Fit to Rectangle" },
        { "BY MAX", "Fit to Rectangle" },
        { "None", "Stretch to Fill Rectangle" },
        { "Fill Rectangle", "Fill Rectangle" },
        { "Something Else", "Something Else" },
    };
    for (const auto& [stored, used] : cases) {
        SCOPED_TRACE(stored.value_or("(none)").toStdString());
        EXPECT_EQ(GetOldScaleTypeAsNew(stored), used);
    }

    // A preset stored with an old title is applied under its new one.
    loadPresets({ { "Old", entry("by max", "pixels", "640", "480", 0) } });
    chooseSize(11);
    EXPECT_EQ(controls.scaleProprtionallyPopupOutlet.selectedTitle(), "Fit to Rectangle");
    EXPECT_EQ(controls.currentScaleOption, kScaleFitRectangle);
    EXPECT_EQ(controls.widthTextField.text, "640");
    EXPECT_EQ(controls.heightTextField.text, "480");
}

TEST_F(ResizePresetsTest, PresetsAreListedByTheirIndex)
{
    struct Case {
        const char* name;
        QVariantMap presets;
        QStringList order;
    };
    // A single preset without an index is still listed. Order follows the index, not the name, and
    // 9 comes before 10, so indexes compare as numbers, not as text.
    const Case cases[] = {
        { "no file", {}, {} },
        { "one preset without an index", { { "Only", entry("None", "cm", "1", "1", {}) } },
            { "Only" } },
        { "several, not by name",
            { { "b", rectangle("1", "1", 2) }, { "a", rectangle("1", "1", 1) },
                { "c", rectangle("1", "1", 0) } },
            { "c", "a", "b" } },
        { "ten and more sort as numbers",
            { { "ten", rectangle("1", "1", 10) }, { "nine", rectangle("1", "1", 9) } },
            { "nine", "ten" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString(folder.path().string()));
        if (!c.presets.isEmpty()) {
            ASSERT_TRUE(SavePreferenceFile(c.presets, kPresets));
        }
        // These controls are not set to defaults; the free function fills the menu without a
        // dialog.
        ResizeControls controls;

        SetResizePresets(controls);

        EXPECT_EQ(
            controls.imageDimentionsPopupOutlet.items.size(), kSizeMenuFixedCount + c.order.size());
        EXPECT_EQ(presetTitles(controls), c.order);
        EXPECT_EQ(ResizePresetNames(), c.order);
    }
}

TEST_F(ResizePresetsTest, HandEditedFileWithJunkStaysUsable)
{
    // Entries here include a string in place of a dictionary, values of the wrong types, an index
    // far out of range, a negative index and unknown option names.
    loadPresets({
        { "NotADictionary", QStringLiteral("junk") },
        { "WrongTypes",
            QVariantMap { { "PresetIndex", "1" }, { "ScaleOption", 5LL },
                { "InputType", QVariantList { 1, 2 } }, { "Width", 12.5 }, { "Resample", "yes" },
                { "ResolutionValue", QByteArray("300") } } },
        { "HugeIndex", QVariantMap { { "PresetIndex", 1e300 }, { "Sharpen", 1LL } } },
        { "NegativeIndex", QVariantMap { { "PresetIndex", -4LL }, { "InputType", "PIXELS" } } },
        { "UnknownOption",
            QVariantMap { { "PresetIndex", 2.0 }, { "ScaleOption", "Shrink Somehow" },
                { "InputType", "furlongs" } } },
    });
    // All five entries are listed despite the junk.
    ASSERT_EQ(presetTitles(controls).size(), 5);

    for (int position = kSizeMenuFixedCount; position < kSizeMenuFixedCount + 5; ++position) {
        const QString name = controls.imageDimentionsPopupOutlet.items[position].title;
        SCOPED_TRACE(name.toStdString());
        // Resetting before each choice applies every entry from the same starting state.
        controls.DefaultResizeOption();
        chooseSize(position);
        // Whatever the entry holds, a valid scale option and unit are selected.
        EXPECT_EQ(
            controls.scaleProprtionallyPopupOutlet.selectedTag(), controls.currentScaleOption);
        EXPECT_EQ(controls.sizeFormatTypePopupButton.selectedTag(), controls.currentSizeFormatType);
        // Non-string scale and unit values fall back to Fit to Rectangle and pixels. "yes" is not
        // taken as true for resample, and the byte-array resolution leaves the field at "72".
        if (name == "WrongTypes") {
            EXPECT_EQ(controls.currentScaleOption, kScaleFitRectangle);
            EXPECT_EQ(controls.currentSizeFormatType, kUnitPixels);
            EXPECT_FALSE(controls.resampleImageCheckButton.checked);
            EXPECT_EQ(controls.resolutionComboBoxOutlet.text, "72");
        } else if (name == "NegativeIndex") {
            // The unit name "PIXELS" is matched without regard to case.
            EXPECT_EQ(controls.sizeFormatTypePopupButton.selectedTitle(), "pixels");
        } else if (name == "HugeIndex") {
            // The integer 1 counts as checked for Sharpen.
            EXPECT_TRUE(controls.sharpenImageCheckButton.checked);
        }
    }

    // Replacing and removing entries with unusable indexes keeps the menu consistent.
    controls.DefaultResizeOption();
    dialog.AddPresetAction();
    dialog.PresetNameComboboxOutlet.text = QStringLiteral("WrongTypes");
    // WrongTypes stores its index as a string. Replacing it answers the prompt with the first
    // button and still leaves it selected by name.
    dialog.SavePresetAction();
    EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedTitle(), "WrongTypes");
    dialog.AddPresetAction();
    dialog.PresetNameComboboxOutlet.text = QStringLiteral("HugeIndex");
    // The remove prompt gets the first button, so HugeIndex is removed despite its out-of-range
    // index.
    dialog.RemovePresetAction();
    EXPECT_FALSE(readPresets().contains("HugeIndex"));
    EXPECT_FALSE(presetTitles(controls).contains("HugeIndex"));
    EXPECT_EQ(presetTitles(controls).size(), 4);
}

TEST_F(ResizePresetsTest, CommandLineAppliesNamedPresets)
{
    // The file is written without a dialog reload; the free function reads it on its own.
    writePresets({ { "Thumb", rectangle("160", "120", 0) } });
    const ResizeControls before = controls;

    // Matching here is case-sensitive, so "thumb" does not find "Thumb". The call returns false
    // and leaves the controls untouched.
    EXPECT_FALSE(ApplyResizePreset(controls, "thumb"));
    EXPECT_TRUE(controls == before);

    EXPECT_TRUE(ApplyResizePreset(controls, "Thumb"));
    EXPECT_EQ(controls.currentScaleOption, kScaleFitRectangle);
    EXPECT_EQ(controls.currentSizeFormatType, kUnitPixels);
    EXPECT_EQ(controls.widthTextField.text, "160");
    EXPECT_EQ(controls.heightTextField.text, "120");

    ScratchFolder empty;
    // An empty folder has no preset file, so nothing applies and no names are listed.
    qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString(empty.path().string()));
    EXPECT_FALSE(ApplyResizePreset(controls, "Thumb"));
    EXPECT_TRUE(ResizePresetNames().isEmpty());
}

} // namespace
