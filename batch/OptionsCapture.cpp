// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionsCapture.h"

#include "ImageTypes.h"

namespace {

// Fit and cover modes keep the aspect ratio; stretch and any other option do not.
bool keepsProportions(int32_t option)
{
    switch (option) {
    case kScaleFitWidth:
    case kScaleFitHeight:
    case kScaleFitRectangle:
    case kScaleCover:
    case kScaleCoverCrop:
        return true;
    default:
        return false;
    }
}

// Only the alternate answer empties the field, and the focus moves either way. The false result
// lets callers return it directly.
bool reject(OptionsHost& host, OptionAlert alert)
{
    if (host.showAlertSheet(alert) == kAlertAlternateButton)
        host.clearField(alert.field);
    host.focusField(alert.field);
    return false;
}

OptionAlert invalidValueAlert(const std::string& text, OptionField field)
{
    return { "InvalidValueTitle", text, "InvalidValueMsg", "OkButtonString", "DiscardButtonTitle",
        field };
}

} // namespace

bool IsConversionOptionsValid(
    ImageConversion* request, const ConversionControlsSnapshot& controls, OptionsHost& host)
{
    ImageConversionOptions& options = request->options;
    ImageResizeOptions& resize = request->resize;
    const int32_t option = controls.currentScaleOption;

    options.outputType
        = IsChoosableOutputType(controls.outputType) ? controls.outputType : kImageTypeSameAsSource;
    // Quality is the slider's fraction of its maximum, so 60 of 100 gives 0.6. A maximum of zero
    // or below gives 0 instead of dividing.
    options.quality = controls.qualitySliderMaximum > 0.0
        ? controls.qualitySliderValue / controls.qualitySliderMaximum
        : 0.0;
    options.preserveMetadata = controls.preserveMetadata;
    // Personal data is removed only from metadata that is kept.
    options.removePersonalData = controls.preserveMetadata && controls.removePersonalData;
    options.maxFileBytes = controls.maxFileBytes;
    options.shrinkToFitFileBytes = controls.maxFileBytes > 0 && controls.shrinkToFitFileBytes;
    options.copyUnchanged = controls.copyUnchanged;
    options.neverLarger = controls.neverLarger;
    resize.scaleOption = option;
    // Fitting the height ignores the typed width (0), and fitting the width ignores the height.
    resize.width = option == kScaleFitHeight ? 0.0 : controls.widthValue;
    resize.height = option == kScaleFitWidth ? 0.0 : controls.heightValue;
    resize.resample = controls.resample;
    // Without resampling, upsampling is always allowed, whatever its control says.
    resize.upsample = controls.resample ? controls.upsample : true;
    resize.keepProportions = keepsProportions(option);
    resize.sizeFormatType = controls.sizeFormatType;
    // Stretching distorts; sharpening would only stress the distortion.
    resize.sharpen = controls.sharpen && option != kScaleStretch;
    // Reset so that the resolution stays 0 unless its control is both enabled and on.
    resize.resolution = 0;

    // Written as !(x > 0) so that NaN fails too. The ignored side is not checked, so fitting the
    // width with a height of 0 passes.
    if (option != kScaleFitHeight && !(resize.width > 0.0))
        return reject(host, invalidValueAlert(controls.widthText, OptionField::Width));
    if (option != kScaleFitWidth && !(resize.height > 0.0))
        return reject(host, invalidValueAlert(controls.heightText, OptionField::Height));

    if (controls.resolutionEnabled && controls.resolutionOn) {
        resize.resolution = controls.resolutionValue;
        // The alert's title argument is the number itself, such as "3500".
        if (resize.resolution > kMaxOutputResolution) {
            return reject(host,
                { "InvalidResolutionValueTitle", std::to_string(resize.resolution),
                    "InvalidResolutionValueMsg", "OkButtonString", "DiscardButtonTitle",
                    OptionField::Resolution });
        }
    }
    return true;
}

bool ConvertImageFormatFromURL(const std::filesystem::path& source,
    const std::filesystem::path& destination, ImageConversion request,
    const FileAttributes* attributes, std::string* reason)
{
    // The request is a copy, so filling in this file's paths leaves the batch's request as it was.
    request.sourceURL = source;
    request.destinationURL = destination;
    request.fileAttributes = attributes;
    return PerformImageConversion(&request, reason);
}
