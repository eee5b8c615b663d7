// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSettings.h"

#include "PreferenceFile.h"

namespace {

bool hasTag(const QList<RenameChoice>& choices, int32_t tag)
{
    for (const RenameChoice& choice : choices) {
        if (choice.tag == tag)
            return true;
    }
    return false;
}

} // namespace

WindowSettings::WindowSettings(AlertHost& alerts)
    : presets(resize, alerts)
    , general(alerts)
{
}

void WindowSettings::launch()
{
    presets.SetResizePresets();
    resize.currentSelectedImageIndex = -1;
    applyStoredPreferences(LoadPreferenceFile(kGeneralPreferenceFile));
}

void WindowSettings::applyStoredPreferences(const std::optional<QVariantMap>& dictionary)
{
    ratingLookupService.reset();
    ratingPage.reset();
    if (dictionary) {
        ratingLookupService = readString(*dictionary, kRatingLookupServiceKey);
        ratingPage = readString(*dictionary, kRatingPageKey);
        // The size menu entry: a shortcut or a preset is applied as if the user chose it again;
        // the custom entry, or a position the menu no longer has, gives the defaults.
        const int position = readInteger(*dictionary, kPresetIndexKey).value_or(0);
        const int entries = static_cast<int>(resize.imageDimentionsPopupOutlet.items.size());
        if (position < 1 || position > entries - 1) {
            resize.DefaultResizeOption();
        } else {
            resize.currentSizeFormatType = kUnitPercent;
            resize.currentScaleOption = -1;
            resize.imageDimentionsPopupOutlet.selectedPosition = position;
            resize.changeImageDimentionPopupAction();
        }
        SetRenameOptions(*dictionary);
        OptimizationPopupOutlet = readInteger(*dictionary, kOptimizationTypeKey).value_or(1);
        SetImageConversionOption(*dictionary);
    } else {
        DefaultImageConversionOption();
        OptimizationPopupOutlet = 1;
        rename.EnableDisableRenameOptions(false, NameTypeKeep);
        resize.DefaultResizeOption();
    }
    const StoredDestinationPreferences stored = general.SetGeneralPrefOptions(dictionary);
    destination.restoreStoredPreferences(stored.destinationURLData, stored.useAsDestinationFolder);
}

void WindowSettings::SetRenameOptions(const QVariantMap& dictionary)
{
    const int32_t mode = readInteger(dictionary, kNameTypeKey).value_or(NameTypeKeep);
    // A mode the matrix does not offer selects the first cell, keeping the source's name.
    rename.renameOptionMatrixOutlet.selectedTag
        = hasTag(rename.renameOptionMatrixOutlet.cells, mode) ? mode : NameTypeKeep;
    rename.ChangeRenameOptionActions();
    if (const auto prefix = readString(dictionary, kPrefixKey))
        rename.fileNameTextField.text = *prefix;
    if (const auto suffix = readString(dictionary, kSuffixKey))
        rename.suffixTextField.text = *suffix;
    if (const auto position = readInteger(dictionary, kNumberTypeKey)) {
        if (hasTag(rename.addNumberPopupButton.items, *position)) {
            rename.addNumberPopupButton.selectedTag = *position;
            // A file edited by hand may hold a position with the source's own name; the number
            // controls then stay disabled, as the pop-up is.
            if (rename.addNumberPopupButton.enabled)
                rename.changeAddNumberPositionPopupAction();
        }
    }
    if (const auto zeros = readString(dictionary, kLead0Key))
        rename.zeroPaddingNumberField.text = *zeros;
    if (const auto start = readString(dictionary, kStartFromKey))
        rename.startDigitNumberField.text = *start;
    rename.updateRenameExampleString();
}

void WindowSettings::SetImageConversionOption(const QVariantMap& dictionary)
{
    resize.destImageTypePopUpButton.selectedTag
        = readInteger(dictionary, kImageTypeKey).value_or(0);
    resize.SetImageTypeSecondaryOption();
    if (const auto quality = readImageQuality(dictionary))
        resize.imageQualitySlider.value = *quality;
    else
        resize.imageQualitySlider.enabled = false;
    resize.changeImageQualityAction();
}

void WindowSettings::DefaultImageConversionOption()
{
    resize.destImageTypePopUpButton.selectedTag = 0;
    resize.SetImageTypeSecondaryOption();
    resize.imageQualitySlider.value = 0.8;
    resize.changeImageQualityAction();
}

QVariantMap WindowSettings::collectGeneralPreferences() const
{
    QVariantMap dictionary;
    dictionary.insert(preferenceKeyName(kPresetIndexKey),
        qlonglong(resize.imageDimentionsPopupOutlet.selectedPosition));
    StoreGeneralOptions(
        general.options(destination.useAsDestinationFolderCheckBox.checked), dictionary);
    destination.storeDestinationURL(dictionary);
    dictionary.insert(
        preferenceKeyName(kNameTypeKey), qlonglong(rename.renameOptionMatrixOutlet.selectedTag));
    if (rename.fileNameTextField.enabled)
        dictionary.insert(preferenceKeyName(kPrefixKey), rename.fileNameTextField.text);
    if (rename.suffixTextField.enabled)
        dictionary.insert(preferenceKeyName(kSuffixKey), rename.suffixTextField.text);
    if (rename.addNumberPopupButton.enabled) {
        dictionary.insert(
            preferenceKeyName(kNumberTypeKey), qlonglong(rename.addNumberPopupButton.selectedTag));
    }
    if (rename.zeroPaddingNumberField.enabled)
        dictionary.insert(preferenceKeyName(kLead0Key), rename.zeroPaddingNumberField.text);
    if (rename.startDigitNumberField.enabled)
        dictionary.insert(preferenceKeyName(kStartFromKey), rename.startDigitNumberField.text);
    dictionary.insert(preferenceKeyName(kImageQualityKey), resize.imageQualitySlider.value);
    if (ratingLookupService)
        dictionary.insert(preferenceKeyName(kRatingLookupServiceKey), *ratingLookupService);
    if (ratingPage)
        dictionary.insert(preferenceKeyName(kRatingPageKey), *ratingPage);
    return dictionary;
}

bool WindowSettings::WriteGeneralPrefOptions() const
{
    return SavePreferenceFile(collectGeneralPreferences(), kGeneralPreferenceFile);
}

ConversionControlsSnapshot WindowSettings::conversionControls() const
{
    ConversionControlsSnapshot snapshot;
    resize.captureResizeOptions(&snapshot);
    snapshot.preserveMetadata = general.preserveMetadataCheckButton.checked;
    return snapshot;
}
