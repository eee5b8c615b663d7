// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Turning the resize and output settings into one conversion request and checking it before a
// batch starts; and the per-file call of the engine. The settings arrive as a plain snapshot of
// the controls; alerts go to the host, which shows them and answers. Capture runs where the
// controls live (the main thread of a window); the per-file call runs on the conversion worker.

#include "ImageConversion.h"

#include <cstdint>
#include <filesystem>
#include <string>

// The values of the controls that the capture reads.
struct ConversionControlsSnapshot {
    int32_t outputType = kImageTypeSameAsSource; // a code that is not choosable keeps the format
    double qualitySliderValue = 0.8;
    double qualitySliderMaximum = 1.0;
    bool preserveMetadata = false;
    bool removePersonalData = false; // with preserveMetadata
    // The file size options (see ImageConversionOptions).
    uint64_t maxFileBytes = 0;
    bool shrinkToFitFileBytes = false;
    bool copyUnchanged = false;
    bool neverLarger = false;
    int32_t currentScaleOption = kScaleFitRectangle;
    std::string widthText; // as shown; the title of the width alert
    double widthValue = 0.0; // its numeric value
    std::string heightText;
    double heightValue = 0.0;
    bool resample = true;
    bool upsample = false;
    int32_t sizeFormatType = kUnitPixels;
    bool sharpen = false;
    bool resolutionEnabled = false;
    bool resolutionOn = false;
    int64_t resolutionValue = 0;
};

// The field an alert is about.
enum class OptionField {
    Width,
    Height,
    Resolution,
};

// An alert about an invalid value: string table keys, and the title format's one argument.
struct OptionAlert {
    const char* titleKey;
    std::string titleArgument;
    const char* messageKey;
    const char* defaultButtonKey;
    const char* alternateButtonKey;
    OptionField field;
};

inline constexpr int kAlertDefaultButton = 1;
inline constexpr int kAlertAlternateButton = 0;

// What the capture asks of whoever shows the controls.
class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    // Shows the alert, waits for the answer and returns the button code (1 default, 0 alternate).
    virtual int showAlertSheet(const OptionAlert& alert) = 0;
    // Empties the field's text.
    virtual void clearField(OptionField field) = 0;
    // Brings the window to the front with the field focused.
    virtual void focusField(OptionField field) = 0;
};

// A host with nobody to ask, for the command line and the preview: every alert is answered as
// its default button would be, and the field of the last one is kept.
class SilentOptionsHost : public OptionsHost {
public:
    int showAlertSheet(const OptionAlert& alert) override
    {
        field = alert.field;
        return kAlertDefaultButton;
    }
    void clearField(OptionField) override { }
    void focusField(OptionField) override { }

    OptionField field = OptionField::Width;
};

inline constexpr int64_t kMaxOutputResolution = 3000;

// Fills `request` (which the caller value-initialises) from the snapshot and checks the width,
// the height and the resolution, in that order. On the first invalid value the host shows its
// alert (the alternate answer empties the field; the field gets the focus either way) and the
// result is false. The other fields are filled in either case.
bool IsConversionOptionsValid(
    ImageConversion* request, const ConversionControlsSnapshot& controls, OptionsHost& host);

// Converts one file with a copy of the batch's request completed for it. The engine's result;
// `reason` says why it failed.
bool ConvertImageFormatFromURL(const std::filesystem::path& source,
    const std::filesystem::path& destination, ImageConversion request,
    const FileAttributes* attributes, std::string* reason = nullptr);
