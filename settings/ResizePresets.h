// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Resize presets: named snapshots of the resize option controls (scale option, unit, width,
// height, resample, upsample, sharpen, resolution and output format) kept in the presets file
// ("%@-ResizePref.plist"). They are listed in the size menu after its fixed entries, applied
// when chosen there, and created, replaced and removed in a modal preset dialog, modelled here
// by `ResizePresets`. Output quality, renaming and destination are not part of a preset; the
// output format is.
//
// The file's top-level dictionary maps each preset name to an entry dictionary with the keys
// below; "PresetIndex" orders the presets (0 to n − 1, the preset with index k is at position
// 11 + k of the size menu). Files edited by hand may hold anything: a key of the wrong type
// counts as absent, and nothing here fails on such a file.
//
// Main thread only (or one thread at a time). Nothing is shown except through the AlertHost, and
// nothing is logged.

#include "ResizeControls.h"
#include "SettingsAlert.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The keys of a preset entry, with their types in the file.
inline constexpr const char* kPresetIndexEntryKey = "PresetIndex"; // integer, from 0
inline constexpr const char* kPresetScaleOptionKey = "ScaleOption"; // string, scale menu title
inline constexpr const char* kPresetInputTypeKey = "InputType"; // string, unit menu title
inline constexpr const char* kPresetWidthKey = "Width"; // string; only when the field is enabled
inline constexpr const char* kPresetHeightKey = "Height"; // string; only when the field is enabled
inline constexpr const char* kPresetResampleKey = "Resample"; // boolean
inline constexpr const char* kPresetUpscalingKey = "Upscaling"; // boolean
inline constexpr const char* kPresetSharpenKey = "Sharpen"; // boolean
inline constexpr const char* kPresetResolutionFlagKey = "ResolutionFlag"; // boolean
inline constexpr const char* kPresetResolutionValueKey = "ResolutionValue"; // string, dpi
// string: "keep", "jpeg", "png", "webp", "avif", "jxl" or "tiff"; absent, of another type or
// unknown: "keep"
inline constexpr const char* kPresetOutputFormatKey = "OutputFormat";

// The title of the scale option to select for a title stored in a preset, compared without
// regard to letter case: none or empty gives "Fit to Rectangle", the titles of earlier versions
// "By Width", "By Height", "By Max" and "None" give "Fit to Width", "Fit to Height", "Fit to
// Rectangle" and "Stretch to Fill Rectangle"; any other title is returned unchanged.
QString GetOldScaleTypeAsNew(const std::optional<QString>& storedTitle);

// Stores the preset keys of the controls into `entry` (every key but "PresetIndex"; "Width"
// and "Height" only for enabled fields). Nothing happens when `entry` is null.
void GetPreferenceValue(const ResizeControls& controls, QVariantMap* entry);

// Applies the preset `name` from the presets file to the controls: the unit (without
// converting), the scale option (with its rule), the field values, the four boxes (set
// directly) and the resolution value, then the resolution rule, and the output format (with the
// quality rule). Nothing happens when there is
// no presets file; a name the file does not hold is applied as an entry without keys.
void ChangeAndSetPrefOptions(ResizeControls& controls, const QString& name);

// Appends the presets of the file to the size menu, ordered by "PresetIndex". Nothing happens
// without a file or presets.
void SetResizePresets(ResizeControls& controls);

// For the command line: the preset names in the order of the size menu (empty without a file).
QStringList ResizePresetNames();

// For the command line: applies the preset `name` as the size menu would. False, with the
// controls unchanged, when the presets file is missing or holds no preset of that name.
bool ApplyResizePreset(ResizeControls& controls, const QString& name);

// The name combo box of the preset dialog: the existing presets to choose from, and the text
// the user may also type.
struct PresetNameComboBox {
    QStringList items;
    int selectedIndex = -1; // position in `items`, −1: none
    QString text;

    bool operator==(const PresetNameComboBox&) const = default;
};

// The preset dialog and its commands, over the resize controls of the window (which own the
// size menu) and the presets file.
class ResizePresets {
public:
    // Keeps references to both; they must outlive this object.
    ResizePresets(ResizeControls& controls, AlertHost& alerts);

    // --- State of the dialog ---------------------------------------------------------------

    bool dialogOpen = false; // the dialog is shown and runs modally
    PresetNameComboBox PresetNameComboboxOutlet;

    // --- Operations ------------------------------------------------------------------------

    // Fills the size menu with the presets of the file (see SetResizePresets above).
    void SetResizePresets();

    // Opens the dialog: lists the presets, and selects the one chosen in the size menu or
    // proposes a name made of the field values and the unit ("800 x 600 (pixels)"), with
    // " New 1", " New 2", … added when the size menu already holds that name.
    void AddPresetAction();

    // Saves the controls under the combo box text. Refuses an empty name or the title of a
    // fixed size menu entry (alert; the dialog stays open); asks before replacing a preset
    // ("No" leaves everything as it was, the dialog open). After writing the file a new preset
    // is appended to the size menu, and the saved preset is selected there. The dialog closes,
    // also when the file could not be written (then the size menu is left alone).
    void SavePresetAction();

    // Removes the preset named by the combo box text after asking: renumbers the presets after
    // it, writes the file, and removes the name from the combo box and the size menu (which
    // selects its custom entry when the removed preset was selected). The dialog stays open.
    // An empty name does nothing; a name the file does not hold gives an alert.
    void RemovePresetAction();

    // Closes the dialog.
    void CancelPresetButtonAction();

    // Applies the preset `name` to the controls (see ChangeAndSetPrefOptions above).
    void ChangeAndSetPrefOptions(const QString& name);

private:
    QString proposedPresetName() const;

    ResizeControls& m_controls;
    AlertHost& m_alerts;
};
