// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The resize option controls of the main window as a model: the scale menu, the unit menu, the
// width and height fields with their proportion bracket, the resample, upsample and sharpen
// boxes, the output resolution, the size menu (custom entry, size shortcuts and the user's
// presets) and the output quality. The window binds its widgets to the public state, stores what
// the user did in it, calls the matching operation and then re-reads the whole state; the
// command line drives the same operations without a window.
//
// The rules keep the controls consistent: which controls are enabled, which values appear when
// the scale option or the unit changes, how a value converts between units with the help of a
// reference image (the image list entry most recently selected in the table), what the size
// shortcuts set, and the defaults.
//
// A field's value for the rules is its leading number read in single precision (0 when the text
// has none); the snapshot for a batch reads width and height in double precision and the
// resolution as a whole number, as the fields' kinds do.
//
// Main thread only (or one thread at a time). Nothing is shown or logged.

#include "ImageConversion.h"
#include "ImageListEntry.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct ConversionControlsSnapshot;

// One item of a pop-up menu.
struct ResizeMenuItem {
    QString title;
    int tag = 0;
    bool enabled = true;
    bool separator = false; // a line or an entry without a size; never carries a value

    bool operator==(const ResizeMenuItem&) const = default;
};

// A pop-up menu: its items, the position of the selected item (-1: none) and its own state.
struct ResizePopupMenu {
    QList<ResizeMenuItem> items;
    int selectedPosition = -1;
    bool enabled = true;
    bool visible = true;

    // The tag of the selected item; -1 when nothing is selected.
    int selectedTag() const;
    // The title of the selected item; empty when nothing is selected.
    QString selectedTitle() const;
    // Position of the first item with `tag`, or -1.
    int positionOfTag(int tag) const;
    // Position of the first item from `from` on whose title is `title` (exact match), or -1.
    int positionOfTitle(const QString& title, int from = 0) const;
    // Selects the first item with `tag`; false (selection unchanged) when there is none.
    bool selectItemWithTag(int tag);
    // The first item with `tag`, or null.
    ResizeMenuItem* itemWithTag(int tag);
    const ResizeMenuItem* itemWithTag(int tag) const;

    bool operator==(const ResizePopupMenu&) const = default;
};

// A menu of which only the selected tag matters (the output format menu, whose items are fixed).
struct ResizeTagMenu {
    int selectedTag = 0;
    bool visible = false;

    bool operator==(const ResizeTagMenu&) const = default;
};

// A text field or combo box: text, grey placeholder shown while the text is empty, enabled.
struct ResizeTextField {
    QString text;
    QString placeholder;
    bool enabled = true;

    bool operator==(const ResizeTextField&) const = default;
};

// A label. A label drawn in the disabled text colour has `enabled` false.
struct ResizeLabel {
    QString text; // set by the model only where it owns the wording (the quality caption)
    bool enabled = true;

    bool operator==(const ResizeLabel&) const = default;
};

struct ResizeCheckBox {
    bool checked = false;
    bool enabled = true;

    bool operator==(const ResizeCheckBox&) const = default;
};

struct ResizeButton {
    bool enabled = true;

    bool operator==(const ResizeButton&) const = default;
};

// The slider of the output quality; the request takes value ÷ maximum.
struct ResizeSlider {
    double value = 0.8;
    double minimum = 0.0;
    double maximum = 1.0;
    bool enabled = true;

    bool operator==(const ResizeSlider&) const = default;
};

// The image shown between the width and height fields.
enum class LockImage {
    Locked,
    Unlocked,
};

// Whether an operation was started by a control (which then returns the size menu to its custom
// entry) or by another rule (which leaves the size menu alone).
enum class ResizeSender {
    None,
    Control,
};

// The text fields whose changes the model follows.
enum class ResizeTextFieldKind {
    Width,
    Height,
    Resolution,
};

// The titles of the scale options (tags 0 to 6). They are stored by name in presets, so they
// are never translated.
inline constexpr const char* kScaleOptionTitles[] = {
    "Fit to Width",
    "Fit to Height",
    "Fit to Rectangle",
    "Crop to Rectangle",
    "Stretch to Fill Rectangle",
    "Fill Rectangle",
    "Fill and Crop to Rectangle",
};

// The titles of the units (tags 1 to 6, index = tag − 1); stored by name in presets as well.
inline constexpr const char* kUnitTitles[] = {
    "percent",
    "pixels",
    "inches",
    "cm",
    "mm",
    "points",
};

// The size menu: positions 0 to 10 are fixed, the presets follow from position 11.
inline constexpr int kSizeMenuCustomPosition = 0;
inline constexpr int kSizeMenuFixedCount = 11;
inline constexpr const char* kSizeMenuCustomTitle = "Custom";

class ResizeControls {
public:
    // The controls as laid out in the window: "Fit to Rectangle" in pixels, 800 × 600, both
    // fields and labels enabled, resampling on, resolution 72 off, the size menu on its custom
    // entry, quality 0.8; no scale option applied yet (`currentScaleOption` −1).
    ResizeControls();

    // --- State of the controls -----------------------------------------------------------

    ResizePopupMenu scaleProprtionallyPopupOutlet; // tags 0 to 6, at positions 0 to 6
    ResizePopupMenu sizeFormatTypePopupButton; // tags 1 to 6, at positions 0 to 5
    ResizeTextField widthTextField;
    ResizeTextField heightTextField;
    ResizeLabel widthLabel;
    ResizeLabel heightLabel;
    bool lockLinesVisible = true; // the bracket joining the two fields
    LockImage lockUnlockImageView = LockImage::Locked;
    ResizeCheckBox resampleImageCheckButton;
    ResizeCheckBox upsampleImageCheckButton;
    ResizeCheckBox sharpenImageCheckButton;
    ResizeCheckBox resolutionCheckBox;
    ResizeTextField resolutionComboBoxOutlet; // dots per inch
    ResizeLabel resolutionStaticText;
    ResizePopupMenu imageDimentionsPopupOutlet; // size menu
    ResizeLabel imageDimentionsLabel;
    ResizeButton savePresetButton;
    ResizeTagMenu destImageTypePopUpButton; // output type code (0: same as the source)
    // The "ImageType" of a preference file: older versions stored it only to enable the quality
    // controls, never to choose the output's format. While the output keeps the source's format
    // and it is not 0, it still decides the quality controls, as it did there.
    int32_t storedImageType = kImageTypeSameAsSource;
    ResizeSlider imageQualitySlider;
    ResizeLabel imageQualityStaticText; // the caption with the quality
    ResizeLabel imageQualityLowStaticText;
    ResizeLabel imageQualityMediumStaticText;
    ResizeLabel imageQualityBestStaticText;

    // --- State of the rules ----------------------------------------------------------------

    int32_t currentScaleOption = -1; // scale option last applied; −1: none yet
    int32_t currentSizeFormatType = kUnitPixels; // unit last applied
    int64_t currentSelectedImageIndex = -1; // reference image: index in the image list; −1 none

    // The image list that `currentSelectedImageIndex` indexes. Not owned: it must outlive the
    // model or be replaced first. Null (the default) is an empty list.
    void setImageList(const std::vector<ImageListEntry>* list) { m_imageList = list; }

    // The reference image's pixel size and resolution, read as single-precision numbers.
    struct ReferenceImage {
        double width = 0.0;
        double height = 0.0;
        double resolution = 0.0;
    };
    // None when the index names no entry of the list, or when the entry has no usable size or
    // resolution (any of them not a positive finite number): then no conversion could give a
    // number, and the controls behave as without a reference image.
    std::optional<ReferenceImage> referenceImage() const;

    // Shortcuts to the menu items that the rules enable and disable.
    ResizeMenuItem& scaleByMaxMenuItem() { return *scaleProprtionallyPopupOutlet.itemWithTag(2); }
    ResizeMenuItem& scaleNoneMenuItem() { return *scaleProprtionallyPopupOutlet.itemWithTag(4); }
    ResizeMenuItem& sizeFormatTypePixelItem() { return *sizeFormatTypePopupButton.itemWithTag(2); }
    ResizeMenuItem& sizeFormatTypePercentItem()
    {
        return *sizeFormatTypePopupButton.itemWithTag(1);
    }

    // --- Operations ------------------------------------------------------------------------

    // Returns the size menu to its custom entry when started by a control; nothing otherwise.
    void changeResizeOptionAction(ResizeSender sender);

    // The text of the width, height or resolution field changed (the new text is already in the
    // state): the size menu returns to its custom entry.
    void controlTextDidChange(ResizeTextFieldKind field);

    // The scale menu's selected tag became the scale option: carries the value of the field
    // going out of use into the field coming into use, sets which fields, labels, bracket and
    // lock image show, and switches a percent unit to pixels where percent is not allowed.
    // Nothing happens when the tag is the current scale option or not a scale option.
    void changeInScaleProportionalityAction();

    // The unit menu's selected tag became the unit: converts the field values in use with the
    // reference image, or puts the unit's default values without one. Nothing happens when the
    // tag is the current unit or not a unit.
    void changeImageResizeTypePopupAction();

    // The field values in use converted from `currentSizeFormatType` to the unit menu's selected
    // unit with the reference image; a field out of use for the scale option, or whose
    // conversion has no value, is left as none.
    void changeImageResizeTypePopup(
        std::optional<QString>* width, std::optional<QString>* height) const;

    // `value` in `currentSizeFormatType` converted to the unit menu's selected unit, with the
    // reference image's pixel width (or height) and resolution, as text. None without a
    // reference image or for a unit outside 1 to 6.
    std::optional<QString> GetSizebasedOnImageResizeTypeForWidth(double value) const;
    std::optional<QString> GetSizebasedOnImageResizeTypeForHeight(double value) const;

    // `value` as shown in a field of unit `type`: "%.0f" for pixels, "%.2f" for the other units,
    // formatted exactly as printf does in the C locale. None for a unit outside 1 to 6.
    static std::optional<QString> GetStringValueFromNumberForType(int32_t type, double value);

    // The size menu's selected entry was chosen: a size shortcut sets "Fit to Rectangle" in
    // pixels with its size, resampling and enlarging on, sharpening and resolution off; a preset
    // is applied from the presets file; the entry stays selected. The custom entry and the
    // entries without a size change nothing.
    void changeImageDimentionPopupAction();

    // Whether the size menu's entry at `position` gives a size: a size shortcut or a preset
    // (not the custom entry, a separator, or a position the menu does not have).
    bool isSizeEntry(int position) const;

    // The resolution value and its caption are enabled exactly when the resolution box is
    // enabled and on; a control as sender also returns the size menu to its custom entry.
    void SetResolution(ResizeSender sender);
    void SetResolutionControlState(bool enabled);

    // The resample box changed: enables or disables the controls that need resampling (the
    // size menu and its caption, the preset button, the scale options 2 to 6, the pixels unit,
    // the upsample, sharpen and resolution boxes); turning it off moves a scale option of 2 to 6
    // to "Fit to Width" and pixels to centimetres. Then the custom entry is selected.
    void changeReSampleImageAction();

    // The upsample box changed: selects the custom entry.
    void changeUpSampleImageAction();

    // The default resize options: "Fit to Width" at 100 percent, height "Auto", resolution 72
    // off, sharpening and enlarging off.
    void DefaultResizeOption();

    // Enables the quality controls when some output of the list would take a quality: with an
    // output type chosen in the menu, when that type takes one; with the source's own type
    // (0), as the stored "ImageType" says when it is not 0, else when the output of some entry
    // of the list does (each entry's source type, or JPEG for a source type that is not kept),
    // or when the list is empty. Run again whenever the list changes.
    void SetImageTypeSecondaryOption();

    // Refreshes the quality caption from the slider.
    void changeImageQualityAction();

    // Fills the resize and quality fields of `snapshot` (every field but preserveMetadata) from
    // the controls, for the options capture of a batch.
    void captureResizeOptions(ConversionControlsSnapshot* snapshot) const;

    bool operator==(const ResizeControls&) const = default;

private:
    // `value` from `currentSizeFormatType` to the unit menu's unit, through pixels of an image
    // side `pixelExtent` pixels long at `resolution` dots per inch (both positive).
    std::optional<QString> convertForUnit(
        double value, double pixelExtent, double resolution) const;
    void resetSizeMenu() { changeResizeOptionAction(ResizeSender::Control); }

    const std::vector<ImageListEntry>* m_imageList = nullptr;
};
