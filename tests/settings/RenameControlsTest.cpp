// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenameControls.h"

#include "ImageConversion.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The six number controls are switched together; this reads them and fails when they disagree.
bool numberControlsEnabled(const RenameControls& controls)
{
    // The zero-padding field is the reference and the other five are compared with it. A
    // disagreement is recorded as a non-fatal failure, and the field's own state is still returned
    // so the caller's check also runs.
    const bool enabled = controls.zeroPaddingNumberField.enabled;
    EXPECT_EQ(controls.zeroPaddingLabel.enabled, enabled);
    EXPECT_EQ(controls.zeroPaddingStepper.enabled, enabled);
    EXPECT_EQ(controls.startDigitLabel.enabled, enabled);
    EXPECT_EQ(controls.startDigitNumberField.enabled, enabled);
    EXPECT_EQ(controls.startDigitStepper.enabled, enabled);
    return enabled;
}

// What the view does when the user picks a mode or a position.
void chooseMode(RenameControls& controls, int32_t mode)
{
    // Writing selectedTag alone would leave the dependent controls stale. Calling
    // ChangeRenameOptionActions afterwards is what applies the mode, in the same order a click
    // would.
    controls.renameOptionMatrixOutlet.selectedTag = mode;
    controls.ChangeRenameOptionActions();
}

// Same two steps for the number position pop-up: set the tag, then run its action handler.
void choosePosition(RenameControls& controls, int32_t position)
{
    controls.addNumberPopupButton.selectedTag = position;
    controls.changeAddNumberPositionPopupAction();
}

// Puts the text straight into the field that field names, then sends controlTextDidChange for it,
// so the limits and the example refresh run as after a real edit.
void type(RenameControls& controls, RenameField field, const QString& text)
{
    switch (field) {
    case RenameField::FileName:
        controls.fileNameTextField.text = text;
        break;
    case RenameField::Suffix:
        controls.suffixTextField.text = text;
        break;
    case RenameField::ZeroPadding:
        controls.zeroPaddingNumberField.text = text;
        break;
    case RenameField::StartDigit:
        controls.startDigitNumberField.text = text;
        break;
    }
    controls.controlTextDidChange(field);
}

// A freshly built RenameControls must match the keep-name mode. The pop-up items are ordered
// Before, None, After, with After preselected. Every name and number control is off and the
// placeholders are empty. Zero padding is 0 in a stepper range of 0 to 9, and the start number is
// 1 in a range of 0 to 2147483647, the largest int32. The box title "Rename" is mirrored into its
// tooltip.
TEST(RenameControlsTest, StartsDisabledAsForKeepingTheName)
{
    const RenameControls controls;
    EXPECT_EQ(controls.renameOptionMatrixOutlet.selectedTag, NameTypeKeep);
    ASSERT_EQ(controls.renameOptionMatrixOutlet.cells.size(), 3);
    // ASSERT rather than EXPECT, because the three item reads below would index past the end if
    // the count were wrong.
    ASSERT_EQ(controls.addNumberPopupButton.items.size(), 3);
    EXPECT_EQ(controls.addNumberPopupButton.items[0].tag, NumberTypeBefore);
    EXPECT_EQ(controls.addNumberPopupButton.items[1].tag, NumberTypeNone);
    EXPECT_EQ(controls.addNumberPopupButton.items[2].tag, NumberTypeAfter);
    EXPECT_EQ(controls.addNumberPopupButton.selectedTag, NumberTypeAfter);

    EXPECT_FALSE(controls.prefixLabel.enabled);
    EXPECT_FALSE(controls.fileNameTextField.enabled);
    EXPECT_FALSE(controls.suffixLabel.enabled);
    EXPECT_FALSE(controls.suffixTextField.enabled);
    EXPECT_FALSE(controls.addNumberLabel.enabled);
    EXPECT_FALSE(controls.addNumberPopupButton.enabled);
    EXPECT_FALSE(numberControlsEnabled(controls));
    EXPECT_TRUE(controls.fileNameTextField.placeholder.isEmpty());
    EXPECT_TRUE(controls.suffixTextField.placeholder.isEmpty());

    // Each number field's text starts equal to its stepper value: "0" with 0 and "1" with 1.
    EXPECT_EQ(controls.zeroPaddingNumberField.text, QStringLiteral("0"));
    EXPECT_EQ(controls.zeroPaddingStepper.value, 0);
    EXPECT_EQ(controls.zeroPaddingStepper.minimum, 0);
    EXPECT_EQ(controls.zeroPaddingStepper.maximum, 9);
    EXPECT_EQ(controls.startDigitNumberField.text, QStringLiteral("1"));
    EXPECT_EQ(controls.startDigitStepper.value, 1);
    EXPECT_EQ(controls.startDigitStepper.minimum, 0);
    EXPECT_EQ(controls.startDigitStepper.maximum, 2147483647);

    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename"));
    EXPECT_EQ(controls.RenameBoxOutlet.toolTip, controls.RenameBoxOutlet.title);
}

// Each row gives one mode with the enabled states and placeholders it must leave. Name,
// number-position and number controls share nameEnabled, while the suffix pair comes on only for
// prefix and suffix.
TEST(RenameControlsTest, ModeSetsFieldsAndPlaceholders)
{
    struct Row {
        int32_t mode;
        bool nameEnabled;
        bool suffixEnabled;
        const char* namePlaceholder;
        const char* suffixPlaceholder;
    };
    const Row rows[] = {
        { NameTypeNew, true, false, "Type new filename", "" },
        { NameTypePrefixSuffix, true, true, "Add prefix to filename", "Add suffix to filename" },
        { NameTypeKeep, false, false, "", "" },
        { 7, false, false, "", "" }, // an unknown mode behaves as keeping the name
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        RenameControls controls;
        // Start from the other extreme, so that every value below must have been set.
        chooseMode(controls, row.nameEnabled ? NameTypeKeep : NameTypePrefixSuffix);
        chooseMode(controls, row.mode);
        EXPECT_EQ(controls.prefixLabel.enabled, row.nameEnabled);
        EXPECT_EQ(controls.fileNameTextField.enabled, row.nameEnabled);
        EXPECT_EQ(controls.addNumberLabel.enabled, row.nameEnabled);
        EXPECT_EQ(controls.addNumberPopupButton.enabled, row.nameEnabled);
        // The number controls follow nameEnabled here only because the pop-up keeps its default
        // After; with None they stay off, as the sequence test below checks.
        EXPECT_EQ(numberControlsEnabled(controls), row.nameEnabled);
        EXPECT_EQ(controls.suffixLabel.enabled, row.suffixEnabled);
        EXPECT_EQ(controls.suffixTextField.enabled, row.suffixEnabled);
        // An empty expected text means the placeholder must be cleared. For example, the Keep row
        // and the unknown-mode row start from PrefixSuffix, so both placeholders it set must be
        // removed again.
        EXPECT_EQ(controls.fileNameTextField.placeholder, QLatin1String(row.namePlaceholder));
        EXPECT_EQ(controls.suffixTextField.placeholder, QLatin1String(row.suffixPlaceholder));
    }
}

// Every sequence of up to five user actions (a mode change, or a position change while the
// pop-up can be used): the number controls are enabled exactly when the mode is 1 or 2 and the
// position is not "none".
TEST(RenameControlsTest, NumberControlsFollowModeAndPositionOverAnySequence)
{
    // Keep, New and PrefixSuffix take the values 0, 1 and 2 and are passed on unchanged as mode
    // numbers. Before, None and After become positions by subtracting Before and indexing the
    // table below.
    enum Action { Keep, New, PrefixSuffix, Before, None, After, ActionCount };
    const int length = 5;
    // Six actions over five steps give 6^5 = 7776 sequences, each run on a fresh RenameControls.
    int sequences = 1;
    for (int i = 0; i < length; ++i)
        sequences *= ActionCount;
    for (int sequence = 0; sequence < sequences; ++sequence) {
        RenameControls controls;
        std::vector<int> done;
        // The sequence number is read as five base-6 digits, lowest first. For example, 13 = 1 +
        // 2×6 gives New, then PrefixSuffix, then Keep three times.
        for (int step = 0, code = sequence; step < length; ++step, code /= ActionCount) {
            const auto action = static_cast<Action>(code % ActionCount);
            if (action <= PrefixSuffix) {
                chooseMode(controls, static_cast<int32_t>(action));
            } else {
                // A position change while the pop-up is disabled is dropped, as a user cannot
                // click it. It is also not recorded in done, so the failure message lists only
                // actions that ran.
                if (!controls.addNumberPopupButton.enabled)
                    continue;
                const int32_t positions[] = { NumberTypeBefore, NumberTypeNone, NumberTypeAfter };
                choosePosition(controls, positions[action - Before]);
            }
            done.push_back(action);
            const int32_t mode = controls.renameOptionMatrixOutlet.selectedTag;
            // The expectation is recomputed from the controls' current mode and position after
            // every step, so the test needs no model of its own.
            const bool expected = (mode == NameTypeNew || mode == NameTypePrefixSuffix)
                && controls.addNumberPopupButton.selectedTag != NumberTypeNone;
            // numberControlsEnabled may itself add failures if the six controls disagree. The
            // first mismatch reports the action list, and return ends the whole test, so one fault
            // gives one message rather than thousands.
            if (numberControlsEnabled(controls) != expected) {
                ADD_FAILURE() << "after actions " << testing::PrintToString(done);
                return;
            }
        }
    }
}

// With the position at None, EnableDisableRenameOptions switches the pop-up in either direction
// but leaves the six number controls as EnableDisableAddNumberControls last set them.
TEST(RenameControlsTest, DisablingLeavesNumberControlsAloneWithoutANumber)
{
    RenameControls controls;
    controls.addNumberPopupButton.selectedTag = NumberTypeNone;
    controls.EnableDisableAddNumberControls(true);
    controls.EnableDisableRenameOptions(false, NameTypeKeep);
    EXPECT_TRUE(numberControlsEnabled(controls));
    EXPECT_FALSE(controls.addNumberPopupButton.enabled);

    controls.EnableDisableAddNumberControls(false);
    controls.EnableDisableRenameOptions(true, NameTypeNew);
    EXPECT_FALSE(numberControlsEnabled(controls));
    EXPECT_TRUE(controls.addNumberPopupButton.enabled);
}

// The stepper handlers copy the stepper value into its field. A zero-padding value of 15 is
// expected to be pulled back to the maximum 9 in both stepper and text, and a start value of -3 to
// show as "0".
TEST(RenameControlsTest, SteppersWriteTheirValueIntoTheFields)
{
    RenameControls controls;
    controls.zeroPaddingStepper.value = 4;
    controls.ZeroPaddingStepperControlDidChange();
    EXPECT_EQ(controls.zeroPaddingNumberField.text, QStringLiteral("4"));
    controls.zeroPaddingStepper.value = 15;
    controls.ZeroPaddingStepperControlDidChange();
    EXPECT_EQ(controls.zeroPaddingStepper.value, 9);
    EXPECT_EQ(controls.zeroPaddingNumberField.text, QStringLiteral("9"));

    controls.startDigitStepper.value = 2147483647;
    controls.StartDigitStepperControlDidChange();
    EXPECT_EQ(controls.startDigitNumberField.text, QStringLiteral("2147483647"));
    controls.startDigitStepper.value = -3;
    controls.StartDigitStepperControlDidChange();
    EXPECT_EQ(controls.startDigitNumberField.text, QStringLiteral("0"));
}

// Text in range is copied into the stepper. Text past the maximum ("12", "2147483648", the
// 20-digit value) is replaced by the stepper's current value. Empty text stays empty and leaves
// the stepper alone, and only the edited pair may change.
TEST(RenameControlsTest, NumberFieldLimits)
{
    struct Row {
        RenameField field;
        const char* typed;
        const char* textAfter;
        int64_t stepperAfter;
    };
    // The zero stepper stands at 3 and the start stepper at 41 before each row.
    const Row rows[] = {
        { RenameField::ZeroPadding, "7", "7", 7 },
        { RenameField::ZeroPadding, "9", "9", 9 },
        { RenameField::ZeroPadding, "12", "3", 3 },
        { RenameField::ZeroPadding, "10", "3", 3 },
        { RenameField::ZeroPadding, "", "", 3 },
        { RenameField::ZeroPadding, "-2", "-2", 0 }, // the stepper keeps to its range
        { RenameField::ZeroPadding, "99999999999999999999", "3", 3 },
        { RenameField::StartDigit, "2147483647", "2147483647", 2147483647 },
        { RenameField::StartDigit, "2147483648", "41", 41 },
        { RenameField::StartDigit, "99999999999999999999", "41", 41 },
        { RenameField::StartDigit, "", "", 41 },
        { RenameField::StartDigit, "0", "0", 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        RenameControls controls;
        // The steppers are set without their handlers, so only their values, 3 and 41, matter:
        // they are what a rejected text falls back to.
        controls.zeroPaddingStepper.value = 3;
        controls.startDigitStepper.value = 41;
        type(controls, row.field, QString::fromLatin1(row.typed));
        const bool zero = row.field == RenameField::ZeroPadding;
        const RenameNumberFieldState& field
            = zero ? controls.zeroPaddingNumberField : controls.startDigitNumberField;
        const RenameStepperState& stepper
            = zero ? controls.zeroPaddingStepper : controls.startDigitStepper;
        const RenameStepperState& other
            = zero ? controls.startDigitStepper : controls.zeroPaddingStepper;
        EXPECT_EQ(field.text, QLatin1String(row.textAfter));
        EXPECT_EQ(stepper.value, row.stepperAfter);
        // The other stepper must keep its preset value, showing that an edit reaches only its own
        // field and stepper.
        EXPECT_EQ(other.value, zero ? 41 : 3);
    }
}

TEST(RenameControlsTest, CapturedSettings)
{
    // Mode, position and texts go through the user path once. Each row then writes the number
    // fields directly, skipping the limits controlTextDidChange applies, so renameSettings must
    // parse and clamp on its own.
    RenameControls controls;
    chooseMode(controls, NameTypePrefixSuffix);
    choosePosition(controls, NumberTypeBefore);
    // firstText is compared with a byte string, so the typed QString is expected to come out UTF-8
    // encoded.
    type(controls, RenameField::FileName, QStringLiteral("web_ü"));
    type(controls, RenameField::Suffix, QStringLiteral("_small"));

    struct Row {
        const char* zeros;
        const char* start;
        int64_t leadingZeros;
        int64_t startNumber;
    };
    // Leading zeros are clamped to 0..9: "12" gives 9 and "-1" gives 0. The start number takes
    // only its leading digits: "12.9" gives 12 and "1e3" gives 1. A negative or empty start gives
    // 0, and anything above 2147483647 is capped there.
    const Row rows[] = {
        { "", "1", 0, 1 },
        { "3", "7", 3, 7 },
        { "12", "12.9", 9, 12 }, // a field set from outside is not limited
        { "-1", "-5", 0, 0 },
        { "2", "", 2, 0 },
        // Every number is itself, as a whole number, up to the largest start number.
        { "0", "16777217", 0, 16777217 },
        { "0", "20240101", 0, 20240101 },
        { "0", "20240103", 0, 20240103 },
        { "0", "2147483519", 0, 2147483519 },
        { "0", "2147483646", 0, 2147483646 },
        { "0", "2147483647", 0, 2147483647 },
        { "0", "2147483648", 0, 2147483647 },
        { "0", "99999999999999999999", 0, 2147483647 },
        { "0", "1e3", 0, 1 },
        { "0", "1e30", 0, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.zeros << " / " << row.start);
        controls.zeroPaddingNumberField.text = QString::fromLatin1(row.zeros);
        controls.startDigitNumberField.text = QString::fromLatin1(row.start);
        // The same controls serve every row, since each row rewrites both number fields before the
        // settings are read.
        const RenameSettings settings = controls.renameSettings();
        EXPECT_EQ(settings.nameType, NameTypePrefixSuffix);
        EXPECT_EQ(settings.numberType, NumberTypeBefore);
        EXPECT_EQ(settings.firstText, "web_\xc3\xbc");
        EXPECT_EQ(settings.suffix, "_small");
        EXPECT_EQ(settings.leadingZeros, row.leadingZeros);
        // 16777217 is one past 2^24, the first whole number a float cannot hold, so its row fails
        // if the start number passes through single precision.
        EXPECT_EQ(settings.startNumber, row.startNumber);
    }
}

// The title becomes "Rename (example: name)" for the selected row, and plain "Rename" with no
// selection or a negative row. The shown number is the start number plus the row index,
// zero-padded to leadingZeros + 1 digits. For example, row 4 with start 1 and 2 zeros gives 005,
// and row 1 with start 9 gives 10.
TEST(RenameControlsTest, ExampleInTheBoxTitle)
{
    struct Row {
        const char* label;
        int32_t mode;
        int32_t position;
        const char16_t* first;
        const char16_t* suffix;
        const char* zeros;
        const char* start;
        std::optional<RenameExampleRow> selection;
        const char16_t* title;
    };
    // fifthRow keeps an upper-case .JPG extension, which the new-name rows carry over unchanged.
    const RenameExampleRow fifthRow { 4, QStringLiteral("IMG_0042.JPG") };
    // In New mode the typed text replaces the base name. In prefix-and-suffix mode it wraps the
    // original base name, with the number after the suffix or before the prefix. A file without an
    // extension gets .jpg, and % sequences in the typed text appear as typed.
    const Row rows[] = {
        { "no selection", NameTypeNew, NumberTypeAfter, u"Holiday", u"", "0", "1", std::nullopt,
            u"Rename" },
        { "negative row", NameTypeNew, NumberTypeAfter, u"Holiday", u"", "0", "1",
            RenameExampleRow { -1, QStringLiteral("a.png") }, u"Rename" },
        { "keep the name", NameTypeKeep, NumberTypeAfter, u"", u"", "0", "1", fifthRow,
            u"Rename (example: IMG_0042.JPG)" },
        { "fifth row numbered after", NameTypeNew, NumberTypeAfter, u"Holiday", u"", "0", "1",
            fifthRow, u"Rename (example: Holiday5.JPG)" },
        { "fifth row, two zeros", NameTypeNew, NumberTypeBefore, u"Holiday", u"", "2", "1",
            fifthRow, u"Rename (example: 005Holiday.JPG)" },
        { "prefix and suffix, no number", NameTypePrefixSuffix, NumberTypeNone, u"web_", u"_small",
            "0", "1", fifthRow, u"Rename (example: web_IMG_0042_small.JPG)" },
        { "empty prefix and suffix", NameTypePrefixSuffix, NumberTypeBefore, u"", u"", "3", "7",
            RenameExampleRow { 0, QStringLiteral("a.png") }, u"Rename (example: 0007a.png)" },
        { "typed texts are literal", NameTypeNew, NumberTypeNone, u"50% off %1", u"", "0", "1",
            RenameExampleRow { 2, QStringLiteral("%1 %s.jpg") },
            u"Rename (example: 50% off %1.jpg)" },
        { "file without extension, written as a JPEG", NameTypePrefixSuffix, NumberTypeAfter, u"x",
            u"y", "0", "9", RenameExampleRow { 1, QStringLiteral("README") },
            u"Rename (example: xREADMEy10.jpg)" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        RenameControls controls;
        chooseMode(controls, row.mode);
        choosePosition(controls, row.position);
        type(controls, RenameField::FileName, QString::fromUtf16(row.first));
        type(controls, RenameField::Suffix, QString::fromUtf16(row.suffix));
        type(controls, RenameField::ZeroPadding, QString::fromLatin1(row.zeros));
        type(controls, RenameField::StartDigit, QString::fromLatin1(row.start));
        // After assigning selectedRow the test refreshes the title with an explicit
        // updateRenameExampleString call.
        controls.selectedRow = row.selection;
        controls.updateRenameExampleString();
        EXPECT_EQ(controls.RenameBoxOutlet.title, QString::fromUtf16(row.title));
        EXPECT_EQ(controls.RenameBoxOutlet.toolTip, controls.RenameBoxOutlet.title);
    }
}

// Each control of the box refreshes the example itself, without a separate call.
TEST(RenameControlsTest, EveryChangeRefreshesTheExample)
{
    // Each step builds on the last. New mode with empty text gives just the number, 1.png. The
    // typed b becomes the name, and Before moves the number in front. One padding zero gives 01,
    // start 20 replaces the number, and typed padding 3 pads 20 to 0020.
    RenameControls controls;
    controls.selectedRow = RenameExampleRow { 0, QStringLiteral("a.png") };
    chooseMode(controls, NameTypeNew);
    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename (example: 1.png)"));
    type(controls, RenameField::FileName, QStringLiteral("b"));
    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename (example: b1.png)"));
    choosePosition(controls, NumberTypeBefore);
    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename (example: 1b.png)"));
    controls.zeroPaddingStepper.value = 1;
    controls.ZeroPaddingStepperControlDidChange();
    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename (example: 01b.png)"));
    controls.startDigitStepper.value = 20;
    controls.StartDigitStepperControlDidChange();
    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename (example: 20b.png)"));
    type(controls, RenameField::ZeroPadding, QStringLiteral("3"));
    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename (example: 0020b.png)"));
    type(controls, RenameField::StartDigit, QStringLiteral("5"));
    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename (example: 0005b.png)"));
    chooseMode(controls, NameTypePrefixSuffix);
    type(controls, RenameField::Suffix, QStringLiteral("c"));
    // Switching to prefix and suffix keeps b, now a prefix before the original base a, with the
    // number still in front and c after.
    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename (example: 0005bac.png)"));
    chooseMode(controls, NameTypeKeep);
    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename (example: a.png)"));
    // So does the format the run will write.
    controls.setOutputType(kImageTypeWebP);
    // The output type replaces the extension, and kImageTypeSameAsSource brings the source's own
    // .png back.
    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename (example: a.webp)"));
    EXPECT_EQ(controls.RenameBoxOutlet.toolTip, controls.RenameBoxOutlet.title);
    controls.setOutputType(kImageTypeSameAsSource);
    EXPECT_EQ(controls.RenameBoxOutlet.title, QStringLiteral("Rename (example: a.png)"));
}

} // namespace
