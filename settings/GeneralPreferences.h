// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The keys of the general preference file ("%@-Pref.plist"), each declared once here with its
// value type and the value used when it is absent; typed readers that accept files written by
// older versions or by hand; and the model of the general check boxes of the preferences sheet.
//
// Readers never fail: a missing key, a value of the wrong type or a value out of range counts as
// absent and gives the key's default (or none where the key has no default). Main thread only.

#include "SettingsAlert.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <optional>

// How a value is stored in the file.
enum class PreferenceValueType {
    Integer, // integer
    CheckBox, // integer 0 (off) or 1 (on); on reading any non-zero number or true means on
    Real, // real
    String, // string
    Data, // data
    Boolean, // boolean
    Array, // array
    Dictionary, // dictionary
};

// One key of the general preference file. `defaultValue` is the value used when the key is
// absent (for a check box 0 or 1); none means that the control keeps its laid-out value, or for
// "ImageQuality" and "DestinationURL" that there is no value.
struct PreferenceKey {
    const char* name;
    PreferenceValueType type;
    std::optional<int> defaultValue;
};

inline constexpr PreferenceKey kPresetIndexKey { "PresetIndex", PreferenceValueType::Integer, 0 };
inline constexpr PreferenceKey kNameTypeKey { "NameType", PreferenceValueType::Integer, 0 };
inline constexpr PreferenceKey kPrefixKey { "Prefix", PreferenceValueType::String, {} };
inline constexpr PreferenceKey kSuffixKey { "Suffix", PreferenceValueType::String, {} };
inline constexpr PreferenceKey kNumberTypeKey { "NumberType", PreferenceValueType::Integer, {} };
inline constexpr PreferenceKey kLead0Key { "Lead0", PreferenceValueType::String, {} };
inline constexpr PreferenceKey kStartFromKey { "StartFrom", PreferenceValueType::String, {} };
inline constexpr PreferenceKey kImageQualityKey { "ImageQuality", PreferenceValueType::Real, {} };
// Older versions stored "ImageType" only to enable the quality controls; it never chose the
// output's format, and it is read for that alone. The format menu's choice is "OutputFormat"; a
// file without it (any file of an older version) keeps each source's format.
inline constexpr PreferenceKey kImageTypeKey { "ImageType", PreferenceValueType::Integer, 0 };
inline constexpr PreferenceKey kOutputFormatKey { "OutputFormat", PreferenceValueType::Integer, 0 };
// The misspelt key names are those of existing files and must stay as they are.
inline constexpr PreferenceKey kAddRecursivelyKey { "AddRecusrsively",
    PreferenceValueType::CheckBox, 1 };
inline constexpr PreferenceKey kMaintainDirectoryKey { "MaintainDirectory",
    PreferenceValueType::CheckBox, 1 };
inline constexpr PreferenceKey kOverWriteFileKey { "OverWriteFile", PreferenceValueType::CheckBox,
    0 };
inline constexpr PreferenceKey kMetaDataKey { "MetaData", PreferenceValueType::CheckBox, 1 };
// With "MetaData" on: 1 removes the location and what names a person or identifies a device.
// Files older than this key lack it, and keep meaning "keep all" (its default).
inline constexpr PreferenceKey kMetaDataPrivacyKey { "MetaDataPrivacy",
    PreferenceValueType::CheckBox, 0 };
inline constexpr PreferenceKey kPreserveCreationDateKey { "PrsereveCreationDate",
    PreferenceValueType::CheckBox, 0 };
inline constexpr PreferenceKey kPreserveModificationDateKey { "PrsereveModificaionDate",
    PreferenceValueType::CheckBox, 1 };
inline constexpr PreferenceKey kUseAsDestinationFolderKey { "UseAsDestinationFolder",
    PreferenceValueType::CheckBox, 1 };
inline constexpr PreferenceKey kDoNotShowAlertKey { "DoNotShowAlert", PreferenceValueType::CheckBox,
    0 };
inline constexpr PreferenceKey kDestinationURLKey { "DestinationURL", PreferenceValueType::Data,
    {} };
// Addresses of the rating link: the store lookup service and the rating page. Set by hand (or by
// whoever packages the program); kept as found.
inline constexpr PreferenceKey kRatingLookupServiceKey { "RatingLookupService",
    PreferenceValueType::String, {} };
inline constexpr PreferenceKey kRatingPageKey { "RatingPage", PreferenceValueType::String, {} };
// The main window's layout (WindowLayout.h): its saved geometry, the pane sizes of each splitter
// by name, the widths of the list's columns.
inline constexpr PreferenceKey kWindowGeometryKey { "WindowGeometry", PreferenceValueType::Data,
    {} };
inline constexpr PreferenceKey kWindowSplitterSizesKey { "WindowSplitterSizes",
    PreferenceValueType::Dictionary, {} };
inline constexpr PreferenceKey kImageListColumnWidthsKey { "ImageListColumnWidths",
    PreferenceValueType::Array, {} };
// The file size options of the preferences sheet: copy a source that already is the output,
// write the source when the output would be larger, the largest output as typed ("500k", empty
// for none; see ByteSize.h), and reducing an image further until it fits.
inline constexpr PreferenceKey kSkipUnchangedKey { "SkipUnchanged", PreferenceValueType::CheckBox,
    0 };
inline constexpr PreferenceKey kNeverLargerKey { "NeverLarger", PreferenceValueType::CheckBox, 0 };
inline constexpr PreferenceKey kMaxFileSizeKey { "MaxFileSize", PreferenceValueType::String, {} };
inline constexpr PreferenceKey kShrinkToFitKey { "ShrinkToFit", PreferenceValueType::CheckBox, 0 };
// Written by earlier versions only; read but never written, and without effect.
inline constexpr PreferenceKey kOptimizationTypeKey { "OptimizationType",
    PreferenceValueType::Integer, 1 };
inline constexpr PreferenceKey kDoNotShowPNGOptimizationAlertKey { "DoNotShowPNGOptimizationAlert",
    PreferenceValueType::Boolean, {} };

// The resize presets ticked for a run of several sizes, by name, in the order ticked: an array of
// strings. Not in the list below, which holds the keys of the preferences sheet's era.
inline constexpr PreferenceKey kSizeVariantsKey { "SizeVariants", PreferenceValueType::Array, {} };
inline constexpr int kMaxSizeVariants = 16;

// Every key of the general preference file, in the order of its documentation.
inline constexpr std::array kGeneralPreferenceKeys {
    kPresetIndexKey,
    kNameTypeKey,
    kPrefixKey,
    kSuffixKey,
    kNumberTypeKey,
    kLead0Key,
    kStartFromKey,
    kImageQualityKey,
    kImageTypeKey,
    kOutputFormatKey,
    kAddRecursivelyKey,
    kMaintainDirectoryKey,
    kOverWriteFileKey,
    kMetaDataKey,
    kMetaDataPrivacyKey,
    kPreserveCreationDateKey,
    kPreserveModificationDateKey,
    kUseAsDestinationFolderKey,
    kDoNotShowAlertKey,
    kDestinationURLKey,
    kOptimizationTypeKey,
    kDoNotShowPNGOptimizationAlertKey,
    kRatingLookupServiceKey,
    kRatingPageKey,
    kWindowGeometryKey,
    kWindowSplitterSizesKey,
    kImageListColumnWidthsKey,
    kSkipUnchangedKey,
    kNeverLargerKey,
    kMaxFileSizeKey,
    kShrinkToFitKey,
};

// The key's name as stored in the file.
inline QString preferenceKeyName(const PreferenceKey& key)
{
    return QString::fromLatin1(key.name);
}

// A check box state: on for any non-zero number (integer, real, boolean true); the key's default
// when the value is missing or of another type (a string "1" is another type).
bool readCheckBox(const QVariantMap& dictionary, const PreferenceKey& key);

// An integer setting (a tag or a position): an integer, a boolean (0/1) or a real without a
// fraction, within the range of int. Otherwise the key's default (none for "NumberType").
std::optional<int> readInteger(const QVariantMap& dictionary, const PreferenceKey& key);

// A text setting: a string as it is, or a number stored by hand as its decimal text ("7",
// "2.5", a whole real in full: "20240101"). Otherwise none: the field keeps its laid-out text.
std::optional<QString> readString(const QVariantMap& dictionary, const PreferenceKey& key);

// "ImageQuality": a finite real or integer, clamped to the slider's range 0 to 1. Otherwise
// none: the slider keeps its value and is disabled.
std::optional<double> readImageQuality(const QVariantMap& dictionary);

// "DestinationURL": the stored bookmark data, or none when missing or not data.
std::optional<QByteArray> readDestinationURL(const QVariantMap& dictionary);

// "SizeVariants": the preset names stored, in order, without repeats; anything that is not a
// non-empty string of at most 255 characters is left out, and no more than kMaxSizeVariants
// names are kept. Empty when the value is missing or not an array.
QStringList ReadSizeVariants(const QVariantMap& dictionary);

// Stores `names` as "SizeVariants" (an empty list removes the key).
void StoreSizeVariants(const QStringList& names, QVariantMap& dictionary);

// The general check boxes as stored in the file. The initial values are the defaults of a
// missing file.
struct GeneralOptions {
    bool addRecursively = true;
    bool maintainDirectory = true;
    bool overwriteFile = false;
    bool metaData = true;
    bool metaDataPrivacy = false; // with metaData; stored only as 0 or 1, anything else is 0
    bool preserveCreationDate = false;
    bool preserveModificationDate = true;
    bool useAsDestinationFolder = true;
    bool doNotShowAlert = false;
    bool skipUnchanged = false;
    bool neverLarger = false;
    QString maxFileSize; // a size ParseByteSize reads, or empty for none
    bool shrinkToFit = false;

    bool operator==(const GeneralOptions&) const = default;
};

// The check boxes of `dictionary`, each key read with readCheckBox; all defaults without one.
GeneralOptions ReadGeneralOptions(const std::optional<QVariantMap>& dictionary);

// Stores the check box states into `dictionary` as integers 0 and 1, and the largest file size as
// its text, replacing any value those keys had. Other keys are left as they are.
void StoreGeneralOptions(const GeneralOptions& options, QVariantMap& dictionary);

// What applying stored preferences leaves to the destination setting (DestinationSetting),
// which holds `useAsDestinationFolderCheckBox` and the remembered folder.
struct StoredDestinationPreferences {
    std::optional<QByteArray> destinationURLData; // "DestinationURL" when stored as data
    bool useAsDestinationFolder = true; // "UseAsDestinationFolder", or its default
};

// The general check boxes of the preferences sheet (all but the use-as-destination box, which
// belongs to DestinationSetting) and their rules. The view stores a user's click in the state,
// then calls the box's action, then re-reads the whole state. Main thread only.
class GeneralPreferences {
public:
    struct CheckBox {
        bool checked = false;
        bool enabled = true;
    };

    // The boxes start as with no preference file. `alerts` must outlive the model.
    explicit GeneralPreferences(AlertHost& alerts);

    CheckBox mAddRecursiveCheckBoxButton;
    CheckBox maintainDirectoryCheckButton;
    CheckBox overwriteExistingCheckButton;
    CheckBox preserveMetadataCheckButton;
    // With the metadata box on: remove the location and personal data. The window shows the two
    // as one choice of three: keep all, remove location and personal data, remove all.
    CheckBox removePersonalDataCheckButton;
    CheckBox preserveCreatedDateCheckButton;
    CheckBox preserveModifiedDateCheckButton;
    CheckBox doNotShowAlertCheckBox;
    CheckBox skipUnchangedCheckButton;
    CheckBox neverLargerCheckButton;
    // The largest output, as typed; empty for none. Enables the shrink box.
    QString maxFileSizeText;
    CheckBox shrinkToFitCheckButton;

    // Takes a new largest output size: a size ParseByteSize reads, or an empty text for none.
    // Other text is refused (false), and the size stays as it was.
    bool setMaxFileSizeText(const QString& text);
    // The largest output in bytes, 0 for none.
    uint64_t maxFileBytes() const;

    // Action of the overwrite box, after the view stored its new state: turning it on asks for
    // confirmation, and the first button turns it off again. Turning it off asks nothing.
    void changeOverwriteExistingFile();

    // Action of the creation-date box: the modification-date box is enabled exactly when the
    // creation-date box is on; its checked state is kept either way.
    void PreserveCreationDateAction();

    // Applies the stored check boxes (defaults without a dictionary) in the order add
    // recursively, maintain directory, overwrite (without confirmation), metadata, creation
    // date, modification date, the creation-date rule, do not show alert. The caller hands the
    // result to DestinationSetting::restoreStoredPreferences, which restores the remembered
    // folder and sets the use-as-destination box.
    StoredDestinationPreferences SetGeneralPrefOptions(
        const std::optional<QVariantMap>& dictionary);

    // The states to write at close; the use-as-destination state comes from DestinationSetting.
    GeneralOptions options(bool useAsDestinationFolder) const;

private:
    AlertHost& m_alerts;
};
