// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSettings.h"

#include "ImageTypes.h"
#include "PreferenceFile.h"

#include <QAbstractEventDispatcher>
#include <QDebug>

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

int WindowSettings::AlertGate::showAlert(const SettingsAlert& alert)
{
    ++m_waiting;
    const int answer = m_host.showAlert(alert);
    --m_waiting;
    // The rule that asked applies the answer only after this returns; whatever `answered` does
    // must wait for the event loop.
    if (m_waiting == 0 && answered)
        answered();
    return answer;
}

WindowSettings::WindowSettings(AlertHost& alerts)
    : m_alerts(alerts)
    , presets(resize, m_alerts)
    , general(m_alerts)
{
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(kPreferenceWriteDelayMs);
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
    windowLayout = dictionary ? ReadWindowLayout(*dictionary) : WindowLayout();
    sizeVariants = dictionary ? ReadSizeVariants(*dictionary) : QStringList();
    if (dictionary) {
        ratingLookupService = readString(*dictionary, kRatingLookupServiceKey);
        ratingPage = readString(*dictionary, kRatingPageKey);
        // The size menu entry: a shortcut or a preset is applied as if the user chose it again;
        // the custom entry, a separator, or a position the menu no longer has gives the
        // defaults.
        const int position = readInteger(*dictionary, kPresetIndexKey).value_or(0);
        if (!resize.isSizeEntry(position)) {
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
    rename.setOutputType(resize.destImageTypePopUpButton.selectedTag);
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
        rename.restoreNumberField(RenameField::ZeroPadding, *zeros);
    if (const auto start = readString(dictionary, kStartFromKey))
        rename.restoreNumberField(RenameField::StartDigit, *start);
    rename.updateRenameExampleString();
}

void WindowSettings::SetImageConversionOption(const QVariantMap& dictionary)
{
    // A code the format menu does not offer (from an edited file) keeps the source's format.
    const int format = readInteger(dictionary, kOutputFormatKey).value_or(kImageTypeSameAsSource);
    resize.destImageTypePopUpButton.selectedTag
        = IsChoosableOutputType(format) ? format : int(kImageTypeSameAsSource);
    resize.storedImageType
        = readInteger(dictionary, kImageTypeKey).value_or(kImageTypeSameAsSource);
    resize.SetImageTypeSecondaryOption();
    if (const auto quality = readImageQuality(dictionary))
        resize.imageQualitySlider.value = *quality;
    else
        resize.imageQualitySlider.enabled = false;
    resize.changeImageQualityAction();
}

void WindowSettings::DefaultImageConversionOption()
{
    resize.destImageTypePopUpButton.selectedTag = kImageTypeSameAsSource;
    resize.storedImageType = kImageTypeSameAsSource;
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
    dictionary.insert(preferenceKeyName(kOutputFormatKey),
        qlonglong(resize.destImageTypePopUpButton.selectedTag));
    // Written back as found, for the older versions that read it.
    if (resize.storedImageType != kImageTypeSameAsSource)
        dictionary.insert(preferenceKeyName(kImageTypeKey), qlonglong(resize.storedImageType));
    if (ratingLookupService)
        dictionary.insert(preferenceKeyName(kRatingLookupServiceKey), *ratingLookupService);
    if (ratingPage)
        dictionary.insert(preferenceKeyName(kRatingPageKey), *ratingPage);
    StoreWindowLayout(windowLayout, dictionary);
    StoreSizeVariants(sizeVariants, dictionary);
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
    snapshot.removePersonalData = general.preserveMetadataCheckButton.checked
        && general.removePersonalDataCheckButton.checked;
    snapshot.copyUnchanged = general.skipUnchangedCheckButton.checked;
    snapshot.neverLarger = general.neverLargerCheckButton.checked;
    snapshot.maxFileBytes = general.maxFileBytes();
    snapshot.shrinkToFitFileBytes = general.shrinkToFitCheckButton.checked;
    return snapshot;
}

void WindowSettings::startWritingChanges()
{
    if (m_writing)
        return;
    m_writing = true;
    m_written = collectGeneralPreferences();
    m_seen = m_written;
    // The connections end with the timer, which goes first when this object does.
    QObject::connect(&m_writeTimer, &QTimer::timeout, &m_writeTimer, [this] { writeChanges(); });
    // Settings change only through the main thread's events (a click, a key, a dialog's answer,
    // a call from the background thread): looking each time the loop wakes or is about to wait
    // sees every change, whichever code made it.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &m_writeTimer,
            [this] { noticeChanges(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_writeTimer,
            [this] { noticeChanges(); });
    }
    m_alerts.answered = [this] {
        if (m_writing && m_deferred) {
            m_deferred = false;
            m_writeTimer.start();
        }
    };
}

bool WindowSettings::finishWritingChanges()
{
    m_writing = false;
    m_writeTimer.stop();
    // Closed while a question waits (the session ends): its unanswered state is not agreed to,
    // so the file keeps what it was last given.
    if (m_alerts.waiting()) {
        qWarning("The last settings were not saved: a question about them had no answer.");
        return false;
    }
    const QVariantMap current = collectGeneralPreferences();
    QString reason;
    if (!SavePreferenceFile(current, kGeneralPreferenceFile, &reason)) {
        qWarning().noquote() << "The settings could not be saved:" << reason;
        return false;
    }
    m_written = current;
    return true;
}

bool WindowSettings::hasUnwrittenChanges() const
{
    return collectGeneralPreferences() != m_written;
}

void WindowSettings::noticeChanges()
{
    if (!m_writing)
        return;
    QVariantMap current = collectGeneralPreferences();
    if (current == m_seen)
        return;
    m_seen = std::move(current);
    m_writeTimer.start();
}

void WindowSettings::writeChanges()
{
    if (!m_writing)
        return;
    if (m_alerts.waiting()) {
        m_deferred = true; // until the answer
        return;
    }
    const QVariantMap current = collectGeneralPreferences();
    if (current == m_written)
        return;
    QString reason;
    const bool written = SavePreferenceFile(current, kGeneralPreferenceFile, &reason);
    if (written) {
        m_written = current;
        m_failureReported = false;
    } else if (!m_failureReported) {
        m_failureReported = true;
        SettingsAlert alert;
        alert.titleKey = QStringLiteral("SettingsNotSavedTitle");
        //% "Your settings could not be saved"
        alert.title = qtTrId("SettingsNotSavedTitle");
        //% "They apply until Kestrane ends, but its next start would not find them. Kestrane "
        //% "tries again after each change.\n\n%1"
        alert.message = qtTrId("SettingsNotSavedMessage").arg(reason);
        //% "OK"
        alert.buttons << qtTrId("OkButtonString");
        m_alerts.showAlert(alert);
    }
    if (preferencesWritten)
        preferencesWritten(written);
}
