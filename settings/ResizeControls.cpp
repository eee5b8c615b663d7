// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResizeControls.h"

#include "ImageTypes.h"
#include "NumberFields.h"
#include "OptionsCapture.h"
#include "ResizePresets.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// What a field out of use shows: the scale option works its value out.
QString autoPlaceholder()
{
    //% "Auto"
    return qtTrId("ResizeOptionsAutoPlaceholder");
}

// The text the resolution field starts with; DefaultResizeOption puts the same text back.
constexpr const char* kDefaultResolution = "72";

// The values a unit change puts into the fields while there is no reference image, by unit.
struct UnitDefaults {
    const char* width;
    const char* height;
};
// Read at index unit tag − 1 by changeImageResizeTypePopupAction, so the rows must keep the order
// of the tags from kUnitPercent to kUnitPoints. Each pair goes only into the fields in use for the
// current scale option.
constexpr UnitDefaults kUnitDefaults[] = {
    { "100", "100" }, // percent
    { "800", "600" }, // pixels
    { "11.11", "8.33" }, // inches
    { "28.22", "21.17" }, // centimetres
    { "282.22", "211.67" }, // millimetres
    { "800", "600" }, // points
};

// A size menu entry that sets a fixed pixel size. `position` is both its place in the menu and the
// tag the constructor gives its item.
struct SizeShortcut {
    int position;
    int width;
    int height;
};
// Positions 0 to 10 of the size menu that are not listed here and are not the custom entry (1, 7
// and 10) become disabled separators with tag 0.
constexpr SizeShortcut kSizeShortcuts[] = {
    { 2, 320, 240 },
    { 3, 640, 480 },
    { 4, 800, 600 },
    { 5, 1024, 768 },
    { 6, 1280, 1024 },
    { 8, 1280, 720 },
    { 9, 1920, 1080 },
};

// The unit tags form one unbroken range, so a range test is enough; −1 from an empty selection
// fails it.
bool isUnit(int tag)
{
    return tag >= kUnitPercent && tag <= kUnitPoints;
}

// Also rejects the −1 that `currentScaleOption` holds before any scale option has been applied.
bool isScaleOption(int tag)
{
    return tag >= kScaleFitWidth && tag <= kScaleCoverCrop;
}

// The options that keep the two fields joined by the bracket and do not allow percent.
bool joinsBothFields(int tag)
{
    // Percent is excluded for these options because the code below switches the unit to pixels and
    // disables the percent item when one of them is chosen.
    return tag == kScaleFitRectangle || tag == kScaleCover || tag == kScaleCoverCrop;
}

// A linear search over the seven shortcuts. It gives null for the custom entry, for the separators
// and for every preset position.
const SizeShortcut* shortcutAt(int position)
{
    for (const SizeShortcut& shortcut : kSizeShortcuts) {
        if (shortcut.position == position)
            return &shortcut;
    }
    return nullptr;
}

// Rejects NaN, infinities, zero and negatives. Because of this, the divisions by extent and
// resolution in convertForUnit never divide by zero.
bool isPositiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace

int ResizePopupMenu::selectedTag() const
{
    // This also covers an empty menu and the −1 of "no selection".
    if (selectedPosition < 0 || selectedPosition >= items.size())
        return -1;
    return items[selectedPosition].tag;
}

QString ResizePopupMenu::selectedTitle() const
{
    if (selectedPosition < 0 || selectedPosition >= items.size())
        return {};
    return items[selectedPosition].title;
}

int ResizePopupMenu::positionOfTag(int tag) const
{
    // Returns the first match. Separators share tag 0 with the custom entry at position 0, so tag
    // 0 always resolves to position 0.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].tag == tag)
            return int(i);
    }
    return -1;
}

int ResizePopupMenu::positionOfTitle(const QString& title, int from) const
{
    // A negative `from` is treated as 0.
    for (qsizetype i = std::max(from, 0); i < items.size(); ++i) {
        if (items[i].title == title)
            return int(i);
    }
    return -1;
}

bool ResizePopupMenu::selectItemWithTag(int tag)
{
    const int position = positionOfTag(tag);
    // On a miss the previous selection stays as it was.
    if (position < 0)
        return false;
    selectedPosition = position;
    return true;
}

// The returned pointer points into `items`. It is only valid until that list is next modified.
ResizeMenuItem* ResizePopupMenu::itemWithTag(int tag)
{
    const int position = positionOfTag(tag);
    return position < 0 ? nullptr : &items[position];
}

const ResizeMenuItem* ResizePopupMenu::itemWithTag(int tag) const
{
    const int position = positionOfTag(tag);
    return position < 0 ? nullptr : &items[position];
}

ResizeControls::ResizeControls()
{
    // Each scale item's title is read at index tag and each unit item's title at index tag − 1.
    // This fills positions 0 to 6 and 0 to 5 as the header describes.
    for (int tag = kScaleFitWidth; tag <= kScaleCoverCrop; ++tag)
        scaleProprtionallyPopupOutlet.items.append(
            { QString::fromUtf8(kScaleOptionTitles[tag]), tag });
    // Only the menu selection is set here. `currentScaleOption` stays −1, so the first
    // changeInScaleProportionalityAction always takes effect.
    scaleProprtionallyPopupOutlet.selectItemWithTag(kScaleFitRectangle);

    for (int tag = kUnitPercent; tag <= kUnitPoints; ++tag)
        sizeFormatTypePopupButton.items.append({ QString::fromUtf8(kUnitTitles[tag - 1]), tag });
    // Pixels matches the initial `currentSizeFormatType`, so a later unit change converts from the
    // unit that is actually shown.
    sizeFormatTypePopupButton.selectItemWithTag(kUnitPixels);

    widthTextField.text = QStringLiteral("800");
    heightTextField.text = QStringLiteral("600");
    resampleImageCheckButton.checked = true;
    resolutionComboBoxOutlet.text = QString::fromLatin1(kDefaultResolution);
    // The resolution value starts disabled because the resolution box starts unchecked.
    resolutionComboBoxOutlet.enabled = false;
    resolutionStaticText.enabled = false;

    // Every entry without a size has tag 0 like the custom entry, which comes first, so that
    // selecting tag 0 always finds the custom entry.
    for (int position = 0; position < kSizeMenuFixedCount; ++position) {
        ResizeMenuItem item;
        if (position == kSizeMenuCustomPosition) {
            item.title = QString::fromLatin1(kSizeMenuCustomTitle);
        } else if (const SizeShortcut* shortcut = shortcutAt(position)) {
            // For example, position 4 gets the title "800 x 600" and tag 4.
            item.title = QStringLiteral("%1 x %2").arg(shortcut->width).arg(shortcut->height);
            item.tag = position;
        } else {
            item.separator = true;
            item.enabled = false;
        }
        imageDimentionsPopupOutlet.items.append(item);
    }
    imageDimentionsPopupOutlet.selectedPosition = kSizeMenuCustomPosition;

    // Fills the caption from the default slider value 0.8, giving "80" as the number.
    changeImageQualityAction();
}

std::optional<ResizeControls::ReferenceImage> ResizeControls::referenceImage() const
{
    // The index is checked against the list size before it is cast to size_t, so a negative or
    // stale index yields none instead of an out-of-range read.
    if (!m_imageList || currentSelectedImageIndex < 0
        || currentSelectedImageIndex >= int64_t(m_imageList->size()))
        return std::nullopt;
    const ImageListEntry& entry = (*m_imageList)[size_t(currentSelectedImageIndex)];
    const ReferenceImage image { entry.width, entry.height, entry.resolution };
    if (!isPositiveFinite(image.width) || !isPositiveFinite(image.height)
        || !isPositiveFinite(image.resolution))
        return std::nullopt;
    return image;
}

void ResizeControls::changeResizeOptionAction(ResizeSender sender)
{
    // selectItemWithTag(0) always lands on the custom entry at position 0.
    if (sender == ResizeSender::Control)
        imageDimentionsPopupOutlet.selectItemWithTag(0);
}

void ResizeControls::controlTextDidChange(ResizeTextFieldKind)
{
    changeResizeOptionAction(ResizeSender::Control);
}

void ResizeControls::changeInScaleProportionalityAction()
{
    const int32_t newOption = scaleProprtionallyPopupOutlet.selectedTag();
    const int32_t oldOption = currentScaleOption;
    if (newOption == oldOption || !isScaleOption(newOption))
        return;

    // The value carried from the field going out of use into the one coming into use.
    std::optional<QString> carried;
    const std::optional<ReferenceImage> reference = referenceImage();
    // Example: the reference is 1600 × 1200 and the option leaves Fit to Height with height "300"
    // in pixels. The width then becomes 1600 / 1200 × 300 = 400, written as "400". In percent both
    // sides scale alike, so the text is carried over unchanged by the branches below.
    if (reference && currentSizeFormatType != kUnitPercent
        && (oldOption == kScaleFitWidth || oldOption == kScaleFitHeight)) {
        // Keeping the proportions of the reference image, the other side follows from the one
        // that was in use.
        const double value = oldOption == kScaleFitHeight
            ? reference->width / reference->height * double(leadingFloatValue(heightTextField.text))
            : reference->height / reference->width * double(leadingFloatValue(widthTextField.text));
        carried = GetStringValueFromNumberForType(currentSizeFormatType, value);
    } else if (oldOption == kScaleFitHeight) {
        carried = heightTextField.text;
    } else if (oldOption == kScaleFitWidth) {
        carried = widthTextField.text;
    } else if (isScaleOption(oldOption)) {
        if (newOption == kScaleFitWidth)
            carried = widthTextField.text;
        else if (newOption == kScaleFitHeight)
            carried = heightTextField.text;
    }

    // A one-sided option: the used field takes the carried value. The other field is emptied,
    // disabled and shows "Auto", and percent becomes allowed.
    if (newOption == kScaleFitWidth || newOption == kScaleFitHeight) {
        const bool width = newOption == kScaleFitWidth;
        ResizeTextField& used = width ? widthTextField : heightTextField;
        ResizeTextField& unused = width ? heightTextField : widthTextField;
        lockLinesVisible = true;
        lockUnlockImageView = LockImage::Locked;
        if (carried)
            used.text = *carried;
        used.enabled = true;
        used.placeholder.clear();
        (width ? widthLabel : heightLabel).enabled = true;
        unused.text.clear();
        unused.enabled = false;
        unused.placeholder = autoPlaceholder();
        (width ? heightLabel : widthLabel).enabled = false;
        sizeFormatTypePercentItem().enabled = true;
    } else {
        // Leaving a one-sided option: the field that was out of use (the width after Fit to
        // Height) takes the carried value and is enabled again.
        if (oldOption == kScaleFitHeight || oldOption == kScaleFitWidth) {
            const bool width = oldOption == kScaleFitHeight;
            ResizeTextField& field = width ? widthTextField : heightTextField;
            if (carried)
                field.text = *carried;
            field.enabled = true;
            (width ? widthLabel : heightLabel).enabled = true;
        }
        if (joinsBothFields(newOption)) {
            lockLinesVisible = true;
            lockUnlockImageView = LockImage::Locked;
        } else {
            lockLinesVisible = false;
            lockUnlockImageView = LockImage::Unlocked;
            sizeFormatTypePercentItem().enabled = true;
        }
        widthTextField.placeholder.clear();
        heightTextField.placeholder.clear();
    }

    // Any effective scale change returns the size menu to its custom entry.
    resetSizeMenu();
    // The scale option is recorded before the unit changes below, so that the unit change
    // converts both fields of the new option.
    currentScaleOption = newOption;

    if (joinsBothFields(newOption)) {
        // Percent becomes pixels through the full unit action, so both fields are converted with
        // the reference image or get the pixel defaults. The percent item is disabled only after
        // this switch.
        if (currentSizeFormatType == kUnitPercent) {
            sizeFormatTypePopupButton.selectItemWithTag(kUnitPixels);
            changeImageResizeTypePopupAction();
        }
        sizeFormatTypePercentItem().enabled = false;
    }
}

void ResizeControls::changeImageResizeTypePopupAction()
{
    const int32_t newUnit = sizeFormatTypePopupButton.selectedTag();
    const int32_t oldUnit = currentSizeFormatType;
    // The first check makes reselecting the current unit a no-op. Without it the defaults would
    // overwrite typed values.
    if (newUnit == oldUnit || !isUnit(newUnit))
        return;

    std::optional<QString> width;
    std::optional<QString> height;
    // With a reference image, a field whose conversion gives none keeps its old text. Without one,
    // both defaults of the new unit are ready, but only the fields in use receive them.
    if (referenceImage()) {
        changeImageResizeTypePopup(&width, &height);
    } else {
        width = QString::fromLatin1(kUnitDefaults[newUnit - 1].width);
        height = QString::fromLatin1(kUnitDefaults[newUnit - 1].height);
    }

    if (currentScaleOption != kScaleFitWidth && height)
        heightTextField.text = *height;
    if (currentScaleOption != kScaleFitHeight && width)
        widthTextField.text = *width;

    resetSizeMenu();
    // Recorded only after the conversion, because convertForUnit reads `currentSizeFormatType` as
    // the source unit and the menu's tag as the target.
    currentSizeFormatType = newUnit;
}

// Either pointer may be null to skip that side. A side that is skipped or out of use stays as
// whatever the caller put there.
void ResizeControls::changeImageResizeTypePopup(
    std::optional<QString>* width, std::optional<QString>* height) const
{
    // A field out of use holds no number worth converting ("Auto").
    if (width && currentScaleOption != kScaleFitHeight)
        *width = GetSizebasedOnImageResizeTypeForWidth(leadingFloatValue(widthTextField.text));
    if (height && currentScaleOption != kScaleFitWidth)
        *height = GetSizebasedOnImageResizeTypeForHeight(leadingFloatValue(heightTextField.text));
}

std::optional<QString> ResizeControls::GetSizebasedOnImageResizeTypeForWidth(double value) const
{
    const std::optional<ReferenceImage> reference = referenceImage();
    if (!reference)
        return std::nullopt;
    return convertForUnit(value, reference->width, reference->resolution);
}

std::optional<QString> ResizeControls::GetSizebasedOnImageResizeTypeForHeight(double value) const
{
    const std::optional<ReferenceImage> reference = referenceImage();
    if (!reference)
        return std::nullopt;
    return convertForUnit(value, reference->height, reference->resolution);
}

std::optional<QString> ResizeControls::convertForUnit(
    double x, double pixelExtent, double resolution) const
{
    // First the source unit is converted to pixels, then pixels to the target unit. Example: 2
    // inches at 300 dpi is 600 pixels, and in centimetres 600 / 300 × 2.54 = 5.08, giving "5.08".
    // Points use 72 per inch.
    double pixels = 0.0;
    switch (currentSizeFormatType) {
    case kUnitPercent:
        pixels = x * pixelExtent / 100.0;
        break;
    case kUnitPixels:
        pixels = x;
        break;
    case kUnitInches:
        pixels = x * resolution;
        break;
    case kUnitCentimetres:
        pixels = x / 2.54 * resolution;
        break;
    case kUnitMillimetres:
        pixels = x / 25.4 * resolution;
        break;
    case kUnitPoints:
        pixels = x * (resolution / 72.0);
        break;
    default:
        return std::nullopt;
    }

    // The target is the menu's selection, not `currentSizeFormatType`. The callers change the menu
    // first and the recorded unit afterwards.
    const int32_t target = sizeFormatTypePopupButton.selectedTag();
    double value = 0.0;
    switch (target) {
    case kUnitPercent:
        // Percent is relative to `pixelExtent`. For example, 800 pixels of a 1600-pixel side gives
        // 50, written as "50.00".
        value = pixels * 100.0 / pixelExtent;
        break;
    case kUnitPixels:
        value = pixels;
        break;
    case kUnitInches:
        value = pixels / resolution;
        break;
    case kUnitCentimetres:
        value = pixels / resolution * 2.54;
        break;
    case kUnitMillimetres:
        value = pixels / resolution * 25.4;
        break;
    case kUnitPoints:
        value = pixels * 72.0 / resolution;
        break;
    default:
        return std::nullopt;
    }
    return GetStringValueFromNumberForType(target, value);
}

std::optional<QString> ResizeControls::GetStringValueFromNumberForType(int32_t type, double value)
{
    if (!isUnit(type))
        return std::nullopt;
    // to_chars with a precision writes exactly what printf's "%.Nf" writes in the C locale,
    // whatever locale the process runs in.
    char buffer[400]; // enough for every double in fixed notation with two decimals
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
        std::chars_format::fixed, type == kUnitPixels ? 0 : 2);
    if (error != std::errc())
        return std::nullopt;
    return QString::fromLatin1(buffer, end - buffer);
}

void ResizeControls::changeImageDimentionPopupAction()
{
    const int position = imageDimentionsPopupOutlet.selectedPosition;
    if (position < 0 || position >= imageDimentionsPopupOutlet.items.size())
        return;

    if (const SizeShortcut* shortcut = shortcutAt(position)) {
        // The unit is recorded as pixels before the scale action runs. Then, if that action
        // switches to pixels, the unit action sees no change and does nothing. The shortcut's
        // numbers are written right after it anyway.
        sizeFormatTypePopupButton.selectItemWithTag(kUnitPixels);
        currentSizeFormatType = kUnitPixels;
        scaleProprtionallyPopupOutlet.selectItemWithTag(kScaleFitRectangle);
        // If the option is already Fit to Rectangle, this call does nothing and only the numbers
        // below change.
        changeInScaleProportionalityAction();
        widthTextField.text = QString::number(shortcut->width);
        heightTextField.text = QString::number(shortcut->height);
        resampleImageCheckButton.checked = true;
        upsampleImageCheckButton.checked = true;
        sharpenImageCheckButton.checked = false;
        resolutionCheckBox.checked = false;
        SetResolution(ResizeSender::None);
        // Reselected at the end, because the scale action returns the size menu to its custom
        // entry when it takes effect.
        imageDimentionsPopupOutlet.selectedPosition = position;
    } else if (isSizeEntry(position)) {
        ChangeAndSetPrefOptions(*this, imageDimentionsPopupOutlet.items[position].title);
        // Reselected afterwards so that the chosen preset stays selected, as described for this
        // operation.
        imageDimentionsPopupOutlet.selectedPosition = position;
    }
}

bool ResizeControls::isSizeEntry(int position) const
{
    if (position < 0 || position >= imageDimentionsPopupOutlet.items.size())
        return false;
    if (imageDimentionsPopupOutlet.items[position].separator)
        return false;
    // Presets occupy positions from kSizeMenuFixedCount on. Among the fixed positions, only those
    // of a shortcut give a size.
    return shortcutAt(position) || position >= kSizeMenuFixedCount;
}

void ResizeControls::SetResolution(ResizeSender sender)
{
    // Reads the box's enabled state too, so a box disabled by turning off resampling also disables
    // the value and its caption, even if it is still checked.
    SetResolutionControlState(resolutionCheckBox.enabled && resolutionCheckBox.checked);
    changeResizeOptionAction(sender);
}

void ResizeControls::SetResolutionControlState(bool enabled)
{
    resolutionComboBoxOutlet.enabled = enabled;
    resolutionStaticText.enabled = enabled;
}

void ResizeControls::changeReSampleImageAction()
{
    const bool resample = resampleImageCheckButton.checked;
    imageDimentionsPopupOutlet.enabled = resample;
    savePresetButton.enabled = resample;
    imageDimentionsLabel.enabled = resample;
    if (!resample) {
        // Tags 2 to 6 need resampling, so such an option is moved to Fit to Width before those
        // items are disabled below. The selection therefore never rests on a disabled item.
        if (currentScaleOption >= kScaleFitRectangle && currentScaleOption <= kScaleCoverCrop) {
            scaleProprtionallyPopupOutlet.selectItemWithTag(kScaleFitWidth);
            changeInScaleProportionalityAction();
        }
    }
    // Every option that fits the image into a rectangle needs resampling; beside "Fit to
    // Rectangle" and "Stretch to Fill Rectangle" this covers the crop and fill options too.
    for (int tag = kScaleFitRectangle; tag <= kScaleCoverCrop; ++tag) {
        if (ResizeMenuItem* item = scaleProprtionallyPopupOutlet.itemWithTag(tag))
            item->enabled = resample;
    }
    // For the same reason pixels is replaced by centimetres before the pixels item is disabled.
    // The field values are converted or take the centimetre defaults.
    if (!resample && currentSizeFormatType == kUnitPixels) {
        sizeFormatTypePopupButton.selectItemWithTag(kUnitCentimetres);
        changeImageResizeTypePopupAction();
    }
    sizeFormatTypePixelItem().enabled = resample;
    upsampleImageCheckButton.enabled = resample;
    sharpenImageCheckButton.enabled = resample;
    // The resolution box's enabled state is set before SetResolution below, so that the value
    // field follows the new state.
    resolutionCheckBox.enabled = resample;

    SetResolution(ResizeSender::None);
    imageDimentionsPopupOutlet.selectedPosition = kSizeMenuCustomPosition;
}

void ResizeControls::changeUpSampleImageAction()
{
    imageDimentionsPopupOutlet.selectedPosition = kSizeMenuCustomPosition;
}

void ResizeControls::DefaultResizeOption()
{
    // The menus and the recorded scale option and unit are set directly, without running their
    // actions. No conversion takes place, and the texts below are final.
    resetSizeMenu();
    scaleProprtionallyPopupOutlet.selectItemWithTag(kScaleFitWidth);
    resolutionCheckBox.checked = false;
    sharpenImageCheckButton.checked = false;
    upsampleImageCheckButton.checked = false;
    resolutionComboBoxOutlet.text = QString::fromLatin1(kDefaultResolution);
    sizeFormatTypePopupButton.selectItemWithTag(kUnitPercent);
    widthTextField.text = QStringLiteral("100");
    heightTextField.text.clear();
    heightTextField.enabled = false;
    heightLabel.enabled = false;
    heightTextField.placeholder = autoPlaceholder();
    widthTextField.placeholder.clear();
    currentSizeFormatType = kUnitPercent;
    currentScaleOption = kScaleFitWidth;
    SetResolution(ResizeSender::None);
}

void ResizeControls::SetImageTypeSecondaryOption()
{
    // The type 0 ("same as the source") defers to the stored "ImageType". Only when that is 0 as
    // well does the list decide.
    const int type = destImageTypePopUpButton.selectedTag == kImageTypeSameAsSource
        ? storedImageType
        : destImageTypePopUpButton.selectedTag;
    bool enabled = ImageTypeHasQuality(type);
    if (type == kImageTypeSameAsSource) {
        // A null or empty list enables the controls. Otherwise one entry whose resolved output
        // takes a quality is enough.
        enabled = !m_imageList || m_imageList->empty()
            || std::any_of(m_imageList->begin(), m_imageList->end(), [](const ImageListEntry& e) {
                   return ImageTypeHasQuality(ResolvedOutputType(e.imageURL));
               });
    }
    imageQualitySlider.enabled = enabled;
    imageQualityStaticText.enabled = enabled;
    imageQualityLowStaticText.enabled = enabled;
    imageQualityMediumStaticText.enabled = enabled;
    imageQualityBestStaticText.enabled = enabled;
}

void ResizeControls::changeImageQualityAction()
{
    //% "Quality: %1%"
    imageQualityStaticText.text
        = qtTrId("JPEGImageQuality").arg(imageQualitySlider.value * 100.0, 0, 'f', 0);
}

void ResizeControls::captureResizeOptions(ConversionControlsSnapshot* snapshot) const
{
    // A null snapshot is ignored.
    if (!snapshot)
        return;
    snapshot->outputType = destImageTypePopUpButton.selectedTag;
    snapshot->qualitySliderValue = imageQualitySlider.value;
    snapshot->qualitySliderMaximum = imageQualitySlider.maximum;
    snapshot->currentScaleOption = currentScaleOption;
    // Each size field is stored both as its text and as its leading number in double precision.
    // The resolution is stored as a whole number.
    snapshot->widthText = widthTextField.text.toStdString();
    snapshot->widthValue = leadingDoubleValue(widthTextField.text);
    snapshot->heightText = heightTextField.text.toStdString();
    snapshot->heightValue = leadingDoubleValue(heightTextField.text);
    snapshot->resample = resampleImageCheckButton.checked;
    snapshot->upsample = upsampleImageCheckButton.checked;
    // The unit is taken from the menu's selection, not from `currentSizeFormatType`.
    snapshot->sizeFormatType = sizeFormatTypePopupButton.selectedTag();
    snapshot->sharpen = sharpenImageCheckButton.checked;
    snapshot->resolutionEnabled = resolutionCheckBox.enabled;
    snapshot->resolutionOn = resolutionCheckBox.checked;
    snapshot->resolutionValue = leadingIntegerValue(resolutionComboBoxOutlet.text);
}
