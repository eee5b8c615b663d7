// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResizeControls.h"

#include "OptionsCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// ASSERT_TRUE inside a void helper only returns from the helper: the failure is recorded, the
// action is skipped and the test carries on. Otherwise the item is selected by tag and
// changeInScaleProportionalityAction applies it.
void selectScale(ResizeControls& controls, int tag)
{
    ASSERT_TRUE(controls.scaleProprtionallyPopupOutlet.selectItemWithTag(tag));
    controls.changeInScaleProportionalityAction();
}

// Same as selectScale, for the unit pop-up and its changeImageResizeTypePopupAction.
void selectUnit(ResizeControls& controls, int tag)
{
    ASSERT_TRUE(controls.sizeFormatTypePopupButton.selectItemWithTag(tag));
    controls.changeImageResizeTypePopupAction();
}

// The size menu is addressed by position rather than tag; the handler then applies whatever that
// entry holds.
void chooseSize(ResizeControls& controls, int position)
{
    controls.imageDimentionsPopupOutlet.selectedPosition = position;
    controls.changeImageDimentionPopupAction();
}

// The state the window starts from when the stored size menu entry is re-applied.
void startWithSize(ResizeControls& controls, int position)
{
    // Percent and a scale option of -1 both differ from the pixel rectangle a size entry sets, so
    // the entry must set unit and scale itself.
    controls.currentSizeFormatType = kUnitPercent;
    controls.currentScaleOption = -1;
    chooseSize(controls, position);
}

// Puts the controls into a scale option and unit as if they had been applied before.
void setState(
    ResizeControls& controls, int scale, int unit, const QString& width, const QString& height)
{
    // Writes the pop-ups and the remembered scale and unit directly, without their handlers, so
    // nothing is converted. The field a scale option leaves automatic (width for fit to height,
    // height for fit to width) is disabled, the other enabled, and both placeholders are empty.
    controls.scaleProprtionallyPopupOutlet.selectItemWithTag(scale);
    controls.sizeFormatTypePopupButton.selectItemWithTag(unit);
    controls.currentScaleOption = scale;
    controls.currentSizeFormatType = unit;
    controls.widthTextField = { width, QString(), scale != kScaleFitHeight };
    controls.heightTextField = { height, QString(), scale != kScaleFitWidth };
}

// Defined at namespace level so the pointer handed to setImageList stays valid in every test; the
// first two members are left empty.
const std::vector<ImageListEntry> kPhoto { { {}, {}, 4000.0f, 3000.0f, 300.0f } };

// A reference image of 4000 × 3000 pixels at 300 dots per inch.
void useReferenceImage(ResizeControls& controls)
{
    // setImageList keeps a pointer, and the index picks the entry that conversions measure
    // against; 0 is the only index this list has.
    controls.setImageList(&kPhoto);
    controls.currentSelectedImageIndex = 0;
}

// Without a reference image, the new unit shows a fixed 800 × 600 pixels at 72 per inch, whatever
// the old 50 was. So 800 / 72 = 11.11 in, × 2.54 = 28.22 cm, and 600 / 72 = 8.33 in. Pixels and
// points both read 800, and percent gives 100.
TEST(ResizeControlsTest, UnitChangeWithoutReferenceImagePutsTheUnitsValues)
{
    struct Case {
        int scale;
        int fromUnit;
        int unit;
        const char* width;
        const char* height;
    };
    const Case cases[] = {
        { kScaleFitWidth, kUnitPercent, kUnitInches, "11.11", "" },
        { kScaleFitWidth, kUnitPercent, kUnitCentimetres, "28.22", "" },
        { kScaleFitWidth, kUnitPercent, kUnitMillimetres, "282.22", "" },
        { kScaleFitWidth, kUnitPercent, kUnitPoints, "800", "" },
        { kScaleFitWidth, kUnitPercent, kUnitPixels, "800", "" },
        { kScaleFitHeight, kUnitPercent, kUnitInches, "", "8.33" },
        { kScaleFitHeight, kUnitPercent, kUnitCentimetres, "", "21.17" },
        { kScaleStretch, kUnitPercent, kUnitMillimetres, "282.22", "211.67" },
        { kScaleStretch, kUnitInches, kUnitPercent, "100", "100" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " unit " << c.unit);
        ResizeControls controls;
        // An index that names no entry, as after the list was emptied, means no reference.
        const std::vector<ImageListEntry> empty;
        controls.setImageList(&empty);
        controls.currentSelectedImageIndex = 3;
        setState(controls, c.scale, c.fromUnit, c.scale == kScaleFitHeight ? "" : "50",
            c.scale == kScaleFitWidth ? "" : "50");
        // Starting at entry 9 makes the expected move to kSizeMenuCustomPosition observable.
        controls.imageDimentionsPopupOutlet.selectedPosition = 9;

        selectUnit(controls, c.unit);

        EXPECT_EQ(controls.widthTextField.text, c.width);
        EXPECT_EQ(controls.heightTextField.text, c.height);
        EXPECT_EQ(controls.currentSizeFormatType, c.unit);
        // Any unit change moves the size menu to the custom entry.
        EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition, kSizeMenuCustomPosition);
    }
}

// Against 4000 × 3000 at 300 dpi, 2000 px is 50.00 % of the width, and 2000 / 300 = 6.67 in. That
// is × 2.54 = 16.93 cm, or 169.33 mm, and 6.67 × 72 = 480.00 pt. 2.54 cm is one inch, so 300 px.
// Pixels are written without decimals, every other unit with two.
TEST(ResizeControlsTest, UnitChangeConvertsThroughTheReferenceImage)
{
    struct Case {
        int scale;
        int fromUnit;
        const char* width;
        const char* height;
        int toUnit;
        const char* expectedWidth;
        const char* expectedHeight;
    };
    const Case cases[] = {
        { kScaleFitWidth, kUnitPixels, "2000", "", kUnitPercent, "50.00", "" },
        { kScaleFitWidth, kUnitPixels, "2000", "", kUnitInches, "6.67", "" },
        { kScaleFitWidth, kUnitPixels, "2000", "", kUnitCentimetres, "16.93", "" },
        { kScaleFitWidth, kUnitPixels, "2000", "", kUnitMillimetres, "169.33", "" },
        { kScaleFitWidth, kUnitPixels, "2000", "", kUnitPoints, "480.00", "" },
        { kScaleFitWidth, kUnitPercent, "100", "", kUnitPixels, "4000", "" },
        // The field's value is read in single precision: 6.67f × 300 is just above 2001.
        { kScaleFitWidth, kUnitInches, "6.67", "", kUnitPixels, "2001", "" },
        { kScaleFitHeight, kUnitCentimetres, "", "2.54", kUnitPixels, "", "300" },
        { kScaleFitRectangle, kUnitPixels, "2000", "1500", kUnitPercent, "50.00", "50.00" },
        { kScaleStretch, kUnitPoints, "72", "36", kUnitMillimetres, "25.40", "12.70" },
        // A text without a leading number counts as 0.
        { kScaleFitRectangle, kUnitPixels, "abc", " 300px", kUnitInches, "0.00", "1.00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "/" << c.height << " to " << c.toUnit);
        ResizeControls controls;
        useReferenceImage(controls);
        setState(controls, c.scale, c.fromUnit, c.width, c.height);

        // The " 300px" height shows leading spaces skipped and trailing letters ignored: 300 px at
        // 300 dpi is 1.00 in.
        selectUnit(controls, c.toUnit);

        EXPECT_EQ(controls.widthTextField.text, c.expectedWidth);
        EXPECT_EQ(controls.heightTextField.text, c.expectedHeight);
        EXPECT_EQ(controls.currentSizeFormatType, c.toUnit);
    }
}

// GetStringValueFromNumberForType is static and needs no controls. Pixels are written with no
// decimals and the other units with two, in fixed notation, so 1e20 comes out in full. The tags 0,
// 7 and -1 name no unit and give std::nullopt.
TEST(ResizeControlsTest, NumbersAreFormattedAsPrintfDoes)
{
    struct Case {
        int unit;
        double value;
        std::optional<QString> text;
    };
    const Case cases[] = {
        { kUnitPixels, 1500.4, "1500" },
        // Exact halves round to even, as printf rounds them.
        { kUnitPixels, 2.5, "2" },
        { kUnitPixels, 3.5, "4" },
        { kUnitInches, 0.125, "0.12" },
        { kUnitInches, 0.375, "0.38" },
        { kUnitPercent, 50.0, "50.00" },
        { kUnitPoints, -1.0, "-1.00" },
        { kUnitMillimetres, 1e20, "100000000000000000000.00" },
        { kUnitCentimetres, 2000.0 / 300.0 * 2.54, "16.93" },
        { 0, 12.0, std::nullopt },
        { 7, 12.0, std::nullopt },
        { -1, 12.0, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.value);
        EXPECT_EQ(ResizeControls::GetStringValueFromNumberForType(c.unit, c.value), c.text);
    }
}

TEST(ResizeControlsTest, ScaleChangeCarriesTheValueOfTheFieldGoingOutOfUse)
{
    struct Case {
        const char* name;
        bool reference;
        int fromScale;
        int unit;
        const char* width;
        const char* height;
        int toScale;
        const char* expectedWidth;
        const char* expectedHeight;
    };
    const Case cases[] = {
        { "width to height, proportional", true, kScaleFitWidth, kUnitPixels, "2000", "",
            kScaleFitHeight, "", "1500" },
        { "width to height, no reference", false, kScaleFitWidth, kUnitPixels, "2000", "",
            kScaleFitHeight, "", "2000" },
        { "width to height in percent keeps the percentage", true, kScaleFitWidth, kUnitPercent,
            "50", "", kScaleFitHeight, "", "50" },
        { "height to rectangle, proportional", true, kScaleFitHeight, kUnitPixels, "", "1500",
            kScaleFitRectangle, "2000", "1500" },
        { "width to stretch in inches", true, kScaleFitWidth, kUnitInches, "6.67", "",
            kScaleStretch, "6.67", "5.00" },
        { "rectangle to width", true, kScaleFitRectangle, kUnitPixels, "800", "600", kScaleFitWidth,
            "800", "" },
        { "rectangle to height", true, kScaleFitRectangle, kUnitPixels, "800", "600",
            kScaleFitHeight, "", "600" },
        { "rectangle to crop keeps both", false, kScaleFitRectangle, kUnitPixels, "800", "600",
            kScaleCrop, "800", "600" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResizeControls controls;
        if (c.reference)
            useReferenceImage(controls);
        setState(controls, c.fromScale, c.unit, c.width, c.height);
        // Entry 9 again, so the return to the custom position is visible.
        controls.imageDimentionsPopupOutlet.selectedPosition = 9;

        selectScale(controls, c.toScale);

        EXPECT_EQ(controls.widthTextField.text, c.expectedWidth);
        EXPECT_EQ(controls.heightTextField.text, c.expectedHeight);
        EXPECT_EQ(controls.currentScaleOption, c.toScale);
        EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition, kSizeMenuCustomPosition);
        // Enabled states and placeholders depend only on the new option: the automatic side shows
        // Auto and is disabled together with its label.
        EXPECT_EQ(controls.widthTextField.enabled, c.toScale != kScaleFitHeight);
        EXPECT_EQ(controls.heightTextField.enabled, c.toScale != kScaleFitWidth);
        EXPECT_EQ(controls.widthLabel.enabled, c.toScale != kScaleFitHeight);
        EXPECT_EQ(controls.heightLabel.enabled, c.toScale != kScaleFitWidth);
        EXPECT_EQ(controls.widthTextField.placeholder, c.toScale == kScaleFitHeight ? "Auto" : "");
        EXPECT_EQ(controls.heightTextField.placeholder, c.toScale == kScaleFitWidth ? "Auto" : "");
    }
}

// Fit to rectangle cannot use percent, so choosing it from fit to width in percent switches to
// pixels and disables the percent item. 50 % of the 4000 × 3000 reference gives 2000 × 1500; with
// no usable reference the expected size is 800 × 600.
TEST(ResizeControlsTest, FitToRectangleFromPercentSwitchesToPixels)
{
    const std::vector<ImageListEntry> empty;
    // An entry with zero width, height and resolution counts as no reference, like a null list or
    // an index past the end.
    const std::vector<ImageListEntry> unprobed { { {}, {}, 0.0f, 0.0f, 0.0f } };
    struct Case {
        const char* name;
        const std::vector<ImageListEntry>* list;
        int64_t index;
        const char* width;
        const char* height;
    };
    const Case cases[] = {
        { "reference image", &kPhoto, 0, "2000", "1500" },
        { "no reference image", nullptr, -1, "800", "600" },
        { "index past the emptied list", &empty, 0, "800", "600" },
        { "entry without a size", &unprobed, 0, "800", "600" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResizeControls controls;
        controls.setImageList(c.list);
        controls.currentSelectedImageIndex = c.index;
        // DefaultResizeOption gives the starting point, fit to width in percent; the width text is
        // then changed without its handler.
        controls.DefaultResizeOption();
        controls.widthTextField.text = QStringLiteral("50");

        selectScale(controls, kScaleFitRectangle);

        EXPECT_EQ(controls.widthTextField.text, c.width);
        EXPECT_EQ(controls.heightTextField.text, c.height);
        EXPECT_TRUE(controls.heightTextField.enabled);
        EXPECT_TRUE(controls.heightLabel.enabled);
        EXPECT_EQ(controls.heightTextField.placeholder, "");
        EXPECT_EQ(controls.sizeFormatTypePopupButton.selectedTag(), kUnitPixels);
        EXPECT_EQ(controls.currentSizeFormatType, kUnitPixels);
        EXPECT_EQ(controls.currentScaleOption, kScaleFitRectangle);
        EXPECT_FALSE(controls.sizeFormatTypePercentItem().enabled);
        EXPECT_TRUE(controls.lockLinesVisible);
        EXPECT_EQ(controls.lockUnlockImageView, LockImage::Locked);
    }
}

// Starting from size entry 4 leaves a pixel rectangle with percent disabled. Each new scale option
// then decides the bracket, which is hidden and unlocked only for crop and stretch. It also
// decides whether percent comes back, which it does not for the two cover options. The unit stays
// pixels in every case.
TEST(ResizeControlsTest, BracketAndPercentFollowTheScaleOption)
{
    struct Case {
        int scale;
        bool bracket;
        bool percentAllowed;
    };
    const Case cases[] = {
        { kScaleCrop, false, true },
        { kScaleStretch, false, true },
        { kScaleCover, true, false },
        { kScaleCoverCrop, true, false },
        { kScaleFitWidth, true, true },
        { kScaleFitHeight, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        ResizeControls controls;
        startWithSize(controls, 4);
        // ASSERT, because the percent expectations below only mean something if entry 4 disabled
        // percent first.
        ASSERT_FALSE(controls.sizeFormatTypePercentItem().enabled);

        selectScale(controls, c.scale);

        EXPECT_EQ(controls.lockLinesVisible, c.bracket);
        EXPECT_EQ(
            controls.lockUnlockImageView, c.bracket ? LockImage::Locked : LockImage::Unlocked);
        EXPECT_EQ(controls.sizeFormatTypePercentItem().enabled, c.percentAllowed);
        EXPECT_EQ(controls.sizeFormatTypePopupButton.selectedTag(), kUnitPixels);
    }
}

// Each size entry sets its pixel rectangle in fit to rectangle and resets the resampling options.
// Resample and upsample come on, sharpen and resolution go off, and the resolution value is
// disabled.
TEST(ResizeControlsTest, SizeShortcutSetsRectangleInPixels)
{
    struct Case {
        int position;
        const char* width;
        const char* height;
    };
    const Case cases[] = {
        { 2, "320", "240" },
        { 3, "640", "480" },
        { 4, "800", "600" },
        { 5, "1024", "768" },
        { 6, "1280", "1024" },
        { 8, "1280", "720" },
        { 9, "1920", "1080" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ResizeControls controls;
        useReferenceImage(controls);
        controls.DefaultResizeOption();
        controls.sharpenImageCheckButton.checked = true;
        controls.resolutionCheckBox.checked = true;
        // Checking the box through SetResolution with a Control sender turns the resolution value
        // on, so the entry's reset of it is observable.
        controls.SetResolution(ResizeSender::Control);

        chooseSize(controls, c.position);

        EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition, c.position);
        // The entry's title is built from the expected pixel texts, e.g. "800 x 600" for position
        // 4.
        EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedTitle(),
            QStringLiteral("%1 x %2").arg(c.width, c.height));
        EXPECT_EQ(controls.sizeFormatTypePopupButton.selectedTag(), kUnitPixels);
        EXPECT_EQ(controls.currentSizeFormatType, kUnitPixels);
        EXPECT_EQ(controls.scaleProprtionallyPopupOutlet.selectedTitle(), "Fit to Rectangle");
        EXPECT_EQ(controls.currentScaleOption, kScaleFitRectangle);
        EXPECT_EQ(controls.widthTextField.text, c.width);
        EXPECT_EQ(controls.heightTextField.text, c.height);
        EXPECT_TRUE(controls.heightTextField.enabled);
        EXPECT_TRUE(controls.resampleImageCheckButton.checked);
        EXPECT_TRUE(controls.upsampleImageCheckButton.checked);
        EXPECT_FALSE(controls.sharpenImageCheckButton.checked);
        EXPECT_FALSE(controls.resolutionCheckBox.checked);
        EXPECT_FALSE(controls.resolutionComboBoxOutlet.enabled);

        // A width that matches no entry moves the menu back to the custom position once the
        // text-change handler runs.
        controls.widthTextField.text = QStringLiteral("19201");
        controls.controlTextDidChange(ResizeTextFieldKind::Width);
        EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition, kSizeMenuCustomPosition);
    }
}

// After entry 9 is applied, some picks must leave every member as it was: a size entry with no
// size, a position past the menu, or the scale option or unit already in force. Only the selected
// menu position may follow the pick.
TEST(ResizeControlsTest, ChoicesThatChangeNothing)
{
    struct Case {
        const char* name;
        void (*choose)(ResizeControls&);
        bool selectsEntry; // choosing a size menu entry leaves that entry selected
    };
    const Case cases[] = {
        { "custom entry", [](ResizeControls& c) { chooseSize(c, 0); }, true },
        { "entry 1 without a size", [](ResizeControls& c) { chooseSize(c, 1); }, true },
        { "entry 7 without a size", [](ResizeControls& c) { chooseSize(c, 7); }, true },
        { "entry 10 without a size", [](ResizeControls& c) { chooseSize(c, 10); }, true },
        { "no entry", [](ResizeControls& c) { chooseSize(c, 42); }, true },
        { "current scale option", [](ResizeControls& c) { selectScale(c, kScaleFitRectangle); },
            false },
        { "current unit", [](ResizeControls& c) { selectUnit(c, kUnitPixels); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResizeControls controls;
        useReferenceImage(controls);
        startWithSize(controls, 9);
        ResizeControls before = controls;

        c.choose(controls);

        // For size menu picks the new position is copied into before, so the comparison ignores
        // it; for scale and unit picks even entry 9 must stay selected.
        if (c.selectsEntry)
            before.imageDimentionsPopupOutlet.selectedPosition
                = controls.imageDimentionsPopupOutlet.selectedPosition;
        EXPECT_TRUE(controls == before);
    }
}

// Turning resampling off forces fit to width, empties and disables the height, and returns the
// size menu to custom and disables it. It also disables every scale option but fit to width, plus
// the pixel unit and the upsample, sharpen and resolution controls. A pixel width converts to
// centimetres: 800 px at 72 per inch gives 28.22 cm, and at 300 dpi 800 / 300 × 2.54 = 6.77 cm. A
// percent width stays 100.
TEST(ResizeControlsTest, ResampleOffLeavesOnlyWhatWorksWithoutResampling)
{
    struct Case {
        const char* name;
        bool reference;
        int startSize; // size menu entry applied first, or -1 for the default options
        int unit;
        const char* width;
    };
    const Case cases[] = {
        { "rectangle in pixels", false, 4, kUnitCentimetres, "28.22" },
        { "rectangle in pixels with a reference", true, 4, kUnitCentimetres, "6.77" },
        { "width in percent stays", false, -1, kUnitPercent, "100" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResizeControls controls;
        if (c.reference)
            useReferenceImage(controls);
        if (c.startSize >= 0)
            startWithSize(controls, c.startSize);
        else
            controls.DefaultResizeOption();
        controls.resolutionCheckBox.checked = true;
        controls.SetResolution(ResizeSender::Control);
        ASSERT_TRUE(controls.resolutionComboBoxOutlet.enabled);

        controls.resampleImageCheckButton.checked = false;
        controls.changeReSampleImageAction();

        EXPECT_EQ(controls.scaleProprtionallyPopupOutlet.selectedTitle(), "Fit to Width");
        EXPECT_EQ(controls.currentScaleOption, kScaleFitWidth);
        EXPECT_EQ(controls.sizeFormatTypePopupButton.selectedTag(), c.unit);
        EXPECT_EQ(controls.currentSizeFormatType, c.unit);
        EXPECT_EQ(controls.widthTextField.text, c.width);
        EXPECT_EQ(controls.heightTextField.text, "");
        EXPECT_FALSE(controls.heightTextField.enabled);
        EXPECT_FALSE(controls.imageDimentionsPopupOutlet.enabled);
        EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition, kSizeMenuCustomPosition);
        EXPECT_FALSE(controls.imageDimentionsLabel.enabled);
        EXPECT_FALSE(controls.savePresetButton.enabled);
        // The loop covers every tag from kScaleFitRectangle to kScaleCoverCrop, so kScaleFitWidth
        // must lie outside that range for the next check to pass.
        for (int tag = kScaleFitRectangle; tag <= kScaleCoverCrop; ++tag)
            EXPECT_FALSE(controls.scaleProprtionallyPopupOutlet.itemWithTag(tag)->enabled) << tag;
        EXPECT_TRUE(controls.scaleProprtionallyPopupOutlet.itemWithTag(kScaleFitWidth)->enabled);
        EXPECT_FALSE(controls.sizeFormatTypePixelItem().enabled);
        EXPECT_FALSE(controls.upsampleImageCheckButton.enabled);
        EXPECT_FALSE(controls.sharpenImageCheckButton.enabled);
        EXPECT_FALSE(controls.resolutionCheckBox.enabled);
        // The resolution box stays checked while disabled, which lets the resolution value come
        // back with it below.
        EXPECT_TRUE(controls.resolutionCheckBox.checked);
        EXPECT_FALSE(controls.resolutionComboBoxOutlet.enabled);
        EXPECT_FALSE(controls.resolutionStaticText.enabled);

        // Turning resampling back on restores the disabled controls but neither an earlier scale
        // option nor an earlier unit.
        controls.resampleImageCheckButton.checked = true;
        controls.changeReSampleImageAction();

        EXPECT_TRUE(controls.imageDimentionsPopupOutlet.enabled);
        EXPECT_TRUE(controls.imageDimentionsLabel.enabled);
        EXPECT_TRUE(controls.savePresetButton.enabled);
        EXPECT_TRUE(controls.scaleByMaxMenuItem().enabled);
        EXPECT_TRUE(controls.scaleNoneMenuItem().enabled);
        EXPECT_TRUE(controls.sizeFormatTypePixelItem().enabled);
        EXPECT_TRUE(controls.upsampleImageCheckButton.enabled);
        EXPECT_TRUE(controls.sharpenImageCheckButton.enabled);
        EXPECT_TRUE(controls.resolutionComboBoxOutlet.enabled);
        EXPECT_TRUE(controls.resolutionStaticText.enabled);
        EXPECT_EQ(controls.currentScaleOption, kScaleFitWidth);
        EXPECT_EQ(controls.currentSizeFormatType, c.unit);
    }
}

// The resolution value and its label follow the box being both enabled and checked. Only a Control
// sender moves the size menu from entry 9 to custom; None leaves it.
TEST(ResizeControlsTest, ResolutionValueIsEnabledOnlyByAnEnabledCheckedBox)
{
    struct Case {
        bool enabled;
        bool checked;
        ResizeSender sender;
    };
    const Case cases[] = {
        { true, true, ResizeSender::Control },
        { true, false, ResizeSender::Control },
        { false, true, ResizeSender::None },
        { false, false, ResizeSender::None },
        { true, true, ResizeSender::None },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.checked << int(c.sender));
        ResizeControls controls;
        startWithSize(controls, 9);
        // The box is assigned as an aggregate in the order checked, enabled.
        controls.resolutionCheckBox = { c.checked, c.enabled };

        controls.SetResolution(c.sender);

        EXPECT_EQ(controls.resolutionComboBoxOutlet.enabled, c.enabled && c.checked);
        EXPECT_EQ(controls.resolutionStaticText.enabled, c.enabled && c.checked);
        EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition,
            c.sender == ResizeSender::Control ? kSizeMenuCustomPosition : 9);
    }
}

// DefaultResizeOption returns the size menu to custom and sets fit to width in percent at 100,
// with height Auto and disabled. It unchecks resolution, sharpen and upsample and sets the
// resolution value to 72, disabled.
TEST(ResizeControlsTest, DefaultResizeOptions)
{
    ResizeControls controls;
    useReferenceImage(controls);
    startWithSize(controls, 9);
    controls.resolutionCheckBox.checked = true;
    controls.sharpenImageCheckButton.checked = true;
    controls.resolutionComboBoxOutlet.text = QStringLiteral("300");
    // SetResolution with None enables the value without moving the menu, so the later custom
    // position comes from DefaultResizeOption alone.
    controls.SetResolution(ResizeSender::None);

    controls.DefaultResizeOption();

    EXPECT_EQ(controls.imageDimentionsPopupOutlet.selectedPosition, kSizeMenuCustomPosition);
    EXPECT_EQ(controls.scaleProprtionallyPopupOutlet.selectedTag(), kScaleFitWidth);
    EXPECT_EQ(controls.sizeFormatTypePopupButton.selectedTag(), kUnitPercent);
    EXPECT_EQ(controls.currentScaleOption, kScaleFitWidth);
    EXPECT_EQ(controls.currentSizeFormatType, kUnitPercent);
    EXPECT_EQ(controls.widthTextField.text, "100");
    EXPECT_EQ(controls.widthTextField.placeholder, "");
    EXPECT_EQ(controls.heightTextField.text, "");
    EXPECT_EQ(controls.heightTextField.placeholder, "Auto");
    EXPECT_FALSE(controls.heightTextField.enabled);
    EXPECT_FALSE(controls.heightLabel.enabled);
    EXPECT_FALSE(controls.resolutionCheckBox.checked);
    EXPECT_FALSE(controls.sharpenImageCheckButton.checked);
    EXPECT_FALSE(controls.upsampleImageCheckButton.checked);
    // The resolution value returns to 72 even though 300 was typed.
    EXPECT_EQ(controls.resolutionComboBoxOutlet.text, "72");
    EXPECT_FALSE(controls.resolutionComboBoxOutlet.enabled);
    // Left as they were: resampling, the bracket and the width field.
    EXPECT_TRUE(controls.resampleImageCheckButton.checked);
    EXPECT_TRUE(controls.lockLinesVisible);
    EXPECT_TRUE(controls.widthTextField.enabled);
}

// One controls object serves every row; each row sets the output type tag and calls
// SetImageTypeSecondaryOption. The quality slider and its four texts are on for same as source,
// JPEG 2000, JPEG and WebP, and off for PNG, TIFF, GIF and the unknown tag 24.
TEST(ResizeControlsTest, QualityControls)
{
    ResizeControls controls;
    struct Case {
        int type;
        bool enabled;
    };
    const Case cases[] = {
        { kImageTypeSameAsSource, true },
        { kImageTypeJPEG2000, true },
        { kImageTypeJPEG, true },
        { kImageTypePNG, false },
        { kImageTypeTIFF, false },
        { kImageTypeWebP, true },
        { kImageTypeGIF, false },
        { 24, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        controls.destImageTypePopUpButton.selectedTag = c.type;
        controls.SetImageTypeSecondaryOption();
        EXPECT_EQ(controls.imageQualitySlider.enabled, c.enabled);
        EXPECT_EQ(controls.imageQualityStaticText.enabled, c.enabled);
        EXPECT_EQ(controls.imageQualityLowStaticText.enabled, c.enabled);
        EXPECT_EQ(controls.imageQualityMediumStaticText.enabled, c.enabled);
        EXPECT_EQ(controls.imageQualityBestStaticText.enabled, c.enabled);
    }

    // With each file keeping its own format, the list decides: the slider is on when some
    // output takes a quality, a source in a format that is not kept being written as JPEG.
    struct ListCase {
        const char* name;
        std::vector<const char*> files;
        bool enabled;
    };
    const ListCase lists[] = {
        { "empty list", {}, true },
        { "lossless only", { "/p/a.png", "/p/b.TIFF", "/p/c.bmp", "/p/d.gif" }, false },
        { "one JPEG among them", { "/p/a.png", "/p/b.tif", "/p/c.JPG" }, true },
        { "WebP", { "/p/a.png", "/p/b.webp" }, true },
        { "JPEG 2000", { "/p/a.jp2" }, true },
        { "raw written as JPEG", { "/p/a.png", "/p/IMG_1.CR2" }, true },
        { "PSD and EXR", { "/p/a.psd", "/p/b.exr" }, false },
    };
    // Extensions are matched without regard to case (b.TIFF, c.JPG), and an empty list leaves the
    // slider on.
    controls.destImageTypePopUpButton.selectedTag = kImageTypeSameAsSource;
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.name);
        std::vector<ImageListEntry> list;
        for (const char* file : c.files)
            list.push_back({ file, {}, 100.0f, 100.0f, 72.0f });
        controls.setImageList(&list);
        controls.SetImageTypeSecondaryOption();
        EXPECT_EQ(controls.imageQualitySlider.enabled, c.enabled);
        EXPECT_EQ(controls.imageQualityStaticText.enabled, c.enabled);
        EXPECT_EQ(controls.imageQualityBestStaticText.enabled, c.enabled);
        // The list pointer is cleared before the loop-local vector is destroyed, since controls
        // outlives it.
        controls.setImageList(nullptr);
    }

    // The caption shows the slider value times 100 as a whole percentage.
    const std::pair<double, const char*> captions[] = {
        { 0.8, "Quality: 80%" },
        { 1.0, "Quality: 100%" },
        { 0.0, "Quality: 0%" },
    };
    for (const auto& [value, caption] : captions) {
        controls.imageQualitySlider.value = value;
        controls.changeImageQualityAction();
        EXPECT_EQ(controls.imageQualityStaticText.text, caption);
    }
}

// Capture runs after a switch to centimetres and fit to height. The emptied width reads as 0, the
// height text " 12.5cm" as its leading number 12.5, and the resolution "300.9" as 300. upsample is
// off because DefaultResizeOption unchecked it.
TEST(ResizeControlsTest, CaptureTakesTheValuesTheBatchNeeds)
{
    ResizeControls controls;
    useReferenceImage(controls);
    controls.DefaultResizeOption();
    selectUnit(controls, kUnitCentimetres);
    selectScale(controls, kScaleFitHeight);
    controls.heightTextField.text = QStringLiteral(" 12.5cm");
    controls.sharpenImageCheckButton.checked = true;
    controls.resolutionCheckBox.checked = true;
    controls.resolutionComboBoxOutlet.text = QStringLiteral("300.9");
    controls.imageQualitySlider.value = 0.65;

    ConversionControlsSnapshot snapshot;
    // preserveMetadata is set beforehand and must survive: the capture is expected to leave it
    // alone.
    snapshot.preserveMetadata = true;
    controls.captureResizeOptions(&snapshot);

    EXPECT_TRUE(snapshot.preserveMetadata);
    EXPECT_EQ(snapshot.currentScaleOption, kScaleFitHeight);
    EXPECT_EQ(snapshot.sizeFormatType, kUnitCentimetres);
    EXPECT_EQ(snapshot.widthText, "");
    EXPECT_EQ(snapshot.widthValue, 0.0);
    EXPECT_EQ(snapshot.heightText, " 12.5cm");
    EXPECT_EQ(snapshot.heightValue, 12.5);
    EXPECT_TRUE(snapshot.resample);
    EXPECT_FALSE(snapshot.upsample);
    EXPECT_TRUE(snapshot.sharpen);
    EXPECT_TRUE(snapshot.resolutionEnabled);
    EXPECT_TRUE(snapshot.resolutionOn);
    EXPECT_EQ(snapshot.resolutionValue, 300);
    EXPECT_EQ(snapshot.qualitySliderValue, 0.65);
    EXPECT_EQ(snapshot.qualitySliderMaximum, 1.0);

    // With resampling off the resolution box is disabled, so the same snapshot now records
    // resample and resolutionEnabled as false.
    controls.resampleImageCheckButton.checked = false;
    controls.changeReSampleImageAction();
    controls.captureResizeOptions(&snapshot);
    EXPECT_FALSE(snapshot.resample);
    EXPECT_FALSE(snapshot.resolutionEnabled);
}

} // namespace
