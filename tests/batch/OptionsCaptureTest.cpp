// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionsCapture.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Records what the capture asks and answers with a chosen button.
class RecordingHost : public OptionsHost {
public:
    // The default answer keeps the field's text. Passing kAlertAlternateButton exercises the
    // branch that asks the host to clear the field.
    explicit RecordingHost(int answer = kAlertDefaultButton)
        : m_answer(answer)
    {
    }
    // Every alert is kept in the order shown, and each gets the same fixed answer whatever it
    // says.
    int showAlertSheet(const OptionAlert& alert) override
    {
        alerts.push_back(alert);
        return m_answer;
    }
    // Calls are appended in order, so tests can compare whole sequences of cleared and focused
    // fields.
    void clearField(OptionField field) override { cleared.push_back(field); }
    void focusField(OptionField field) override { focused.push_back(field); }

    std::vector<OptionAlert> alerts;
    std::vector<OptionField> cleared;
    std::vector<OptionField> focused;

private:
    int m_answer;
};

// Sets only the scale option and the text and numeric value of width and height; every other field
// keeps the default of ConversionControlsSnapshot.
ConversionControlsSnapshot controls(
    int32_t option, const char* width, double widthValue, const char* height, double heightValue)
{
    ConversionControlsSnapshot c;
    c.currentScaleOption = option;
    c.widthText = width;
    c.widthValue = widthValue;
    c.heightText = height;
    c.heightValue = heightValue;
    return c;
}

// Each row validates with a fresh host and request. A valid row must raise no alert. An invalid
// row must raise exactly one alert naming its title key, the offending text and the field, and the
// host must be asked to focus that field.
TEST(OptionsCapture, ValidationAlertsAndTheirFields)
{
    struct Case {
        const char* name;
        ConversionControlsSnapshot controls;
        bool valid;
        const char* titleKey; // of the one alert, when invalid
        const char* titleArgument;
        OptionField field;
    };
    // A base with resolution switched on at 3000, and a copy that differs only by being 3001.
    // Together they pin the upper bound at 3000 inclusive.
    ConversionControlsSnapshot resolution3000
        = controls(kScaleFitRectangle, "800", 800, "600", 600);
    resolution3000.resolutionEnabled = resolution3000.resolutionOn = true;
    resolution3000.resolutionValue = 3000;
    ConversionControlsSnapshot resolution3001 = resolution3000;
    resolution3001.resolutionValue = 3001;
    const Case cases[] = {
        { "fit to height ignores an automatic width",
            controls(kScaleFitHeight, "Auto", 0, "600", 600), true, "", "", OptionField::Width },
        { "zero width", controls(kScaleFitRectangle, "0", 0, "600", 600), false,
            "InvalidValueTitle", "0", OptionField::Width },
        { "both zero: only the width is reported", controls(kScaleFitRectangle, "0", 0, "0", 0),
            false, "InvalidValueTitle", "0", OptionField::Width },
        { "negative height", controls(kScaleStretch, "5", 5, "-2", -2), false, "InvalidValueTitle",
            "-2", OptionField::Height },
        { "fit to width ignores the height", controls(kScaleFitWidth, "5", 5, "", 0), true, "", "",
            OptionField::Width },
        { "resolution 3000 passes", resolution3000, true, "", "", OptionField::Width },
        { "resolution 3001 is refused", resolution3001, false, "InvalidResolutionValueTitle",
            "3001", OptionField::Resolution },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        ImageConversion request {};
        // The request is passed by pointer and is written when validation succeeds, as
        // RequestFields reads it afterwards.
        EXPECT_EQ(IsConversionOptionsValid(&request, c.controls, host), c.valid);
        if (c.valid) {
            EXPECT_TRUE(host.alerts.empty());
            continue;
        }
        // ASSERT rather than EXPECT, so alerts[0] is never read from an empty vector.
        ASSERT_EQ(host.alerts.size(), 1u);
        EXPECT_STREQ(host.alerts[0].titleKey, c.titleKey);
        EXPECT_EQ(host.alerts[0].titleArgument, c.titleArgument);
        EXPECT_EQ(host.alerts[0].field, c.field);
        EXPECT_TRUE(host.cleared.empty()); // the default answer keeps the text
        EXPECT_EQ(host.focused, std::vector<OptionField> { c.field });
    }

    // With the alternate answer the host is asked to clear the reported field, the width. The
    // button chosen decides whether the text is cleared, while focusing happens either way.
    RecordingHost discarding(kAlertAlternateButton);
    ImageConversion request {};
    EXPECT_FALSE(IsConversionOptionsValid(
        &request, controls(kScaleFitRectangle, "0", 0, "1", 1), discarding));
    EXPECT_EQ(discarding.cleared, std::vector<OptionField> { OptionField::Width });
}

// Maps one valid snapshot onto the request and checks derived values and fields that depend on
// other controls.
TEST(OptionsCapture, RequestFields)
{
    ConversionControlsSnapshot c = controls(kScaleStretch, "800", 800, "600", 600);
    c.qualitySliderValue = 80;
    c.qualitySliderMaximum = 100;
    c.sharpen = true;
    c.resample = false;
    c.upsample = false;
    c.resolutionEnabled = false; // disabled while resampling is off
    c.resolutionOn = true;
    c.resolutionValue = 300;
    c.preserveMetadata = true;
    c.sizeFormatType = kUnitCentimetres;
    RecordingHost host;
    ImageConversion request {};
    ASSERT_TRUE(IsConversionOptionsValid(&request, c, host));
    // Quality is the slider value over its maximum: 80 / 100 = 0.8.
    EXPECT_DOUBLE_EQ(request.options.quality, 0.8);
    EXPECT_EQ(request.options.outputType, kImageTypeSameAsSource);
    EXPECT_TRUE(request.options.preserveMetadata);
    EXPECT_FALSE(request.options.removePersonalData);
    EXPECT_FALSE(request.resize.sharpen); // never with stretch
    EXPECT_TRUE(request.resize.upsample); // always without resampling
    EXPECT_FALSE(request.resize.keepProportions);
    // The resolution is 0 even though resolutionOn is true and the value is 300, because
    // resolutionEnabled is false.
    EXPECT_EQ(request.resize.resolution, 0);
    EXPECT_EQ(request.resize.sizeFormatType, kUnitCentimetres);

    // Removing personal data is a way of keeping metadata: alone it means nothing.
    c.removePersonalData = true;
    // With preserveMetadata on, removePersonalData passes through to the request.
    ASSERT_TRUE(IsConversionOptionsValid(&request, c, host));
    EXPECT_TRUE(request.options.preserveMetadata);
    EXPECT_TRUE(request.options.removePersonalData);
    c.preserveMetadata = false;
    // Switching preserveMetadata off clears removePersonalData in the request too, although its
    // control is still on.
    ASSERT_TRUE(IsConversionOptionsValid(&request, c, host));
    EXPECT_FALSE(request.options.preserveMetadata);
    EXPECT_FALSE(request.options.removePersonalData);
    // Restores the controls so the scale-option checks below start from plain metadata settings.
    c.preserveMetadata = true;
    c.removePersonalData = false;

    c.currentScaleOption = 9; // unknown options do not keep proportions
    ASSERT_TRUE(IsConversionOptionsValid(&request, c, host));
    EXPECT_FALSE(request.resize.keepProportions);
    // Cover-crop keeps proportions, unlike the stretch and the unknown option 9 above.
    c.currentScaleOption = kScaleCoverCrop;
    ASSERT_TRUE(IsConversionOptionsValid(&request, c, host));
    EXPECT_TRUE(request.resize.keepProportions);
}

// End to end: options that pass validation drive a real conversion of a test PNG into a scratch
// folder. A source that does not exist must make the call return false.
TEST(OptionsCapture, OneFileThroughTheEngine)
{
    ScratchFolder folder;
    RecordingHost host;
    ImageConversion request {};
    ASSERT_TRUE(
        IsConversionOptionsValid(&request, controls(kScaleFitRectangle, "32", 32, "32", 32), host));
    // The same reason string is reused, and the failing second call must leave it non-empty.
    std::string reason;
    EXPECT_TRUE(ConvertImageFormatFromURL(
        testData("formats/png/rgb.png"), folder / "out.png", request, nullptr, &reason))
        << reason;
    EXPECT_TRUE(std::filesystem::exists(folder / "out.png"));
    EXPECT_FALSE(ConvertImageFormatFromURL(
        folder / "missing.png", folder / "out2.png", request, nullptr, &reason));
    EXPECT_FALSE(reason.empty());
}

} // namespace
