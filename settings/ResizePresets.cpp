// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResizePresets.h"

#include "ImageTypes.h"
#include "NumberFields.h"
#include "PreferenceFile.h"

#include <QMetaType>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

QString presetsFile()
{
    return QString::fromLatin1(kPresetsPreferenceFile);
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The entry dictionary of a preset; an entry of another type counts as one without keys.
QVariantMap entryOf(const QVariantMap& presets, const QString& name)
{
    const QVariant value = presets.value(name);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

std::optional<QString> stringValue(const QVariantMap& entry, const char* name)
{
    const QVariant value = entry.value(key(name));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// A boolean written by hand as a number counts by being non-zero.
bool boolValue(const QVariantMap& entry, const char* name)
{
    const QVariant value = entry.value(key(name));
    if (!isNumber(value))
        return false;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return value.toDouble() != 0.0;
    return value.toBool();
}

std::optional<qint64> integerValue(const QVariantMap& entry, const char* name)
{
    const QVariant value = entry.value(key(name));
    if (!isNumber(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        // Outside this range the conversion to an integer would be undefined.
        if (!std::isfinite(number) || std::fabs(number) >= 9.0e18)
            return std::nullopt;
        return qint64(number);
    }
    if (value.typeId() == QMetaType::ULongLong) {
        const qulonglong number = value.toULongLong();
        return number > qulonglong(std::numeric_limits<qint64>::max())
            ? std::numeric_limits<qint64>::max()
            : qint64(number);
    }
    return value.toLongLong();
}

// A stable merge sort that needs nothing of `less` but that it answers the same for the same
// pair: entries without an index compare as equal to every other, which no ordering of the
// standard algorithms may be given.
template <typename T, typename Less> void mergeSort(std::vector<T>& items, Less less)
{
    // A bottom-up merge: each pass merges neighbouring runs of `width` items into `merged`, and
    // `width` doubles (1, 2, 4, …). For 5 items, pass 1 merges [0,1] and [2,3] and copies [4];
    // pass 2 merges [0..3] with [4]; pass 3 ends the loop because 4 < 5 is the last width.
    const size_t count = items.size();
    std::vector<T> merged(count);
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t low = 0; low < count; low += 2 * width) {
            // `middle` and `high` are clamped to `count`, so a last run shorter than `width` (or
            // with no right half) is still copied through by the loops below.
            const size_t middle = std::min(low + width, count);
            const size_t high = std::min(low + 2 * width, count);
            size_t left = low;
            size_t right = middle;
            size_t out = low;
            while (left < middle && right < high)
                merged[out++] = less(items[right], items[left]) ? items[right++] : items[left++];
            while (left < middle)
                merged[out++] = items[left++];
            while (right < high)
                merged[out++] = items[right++];
        }
        // Every slot of `merged` was written in this pass, so after the swap `items` holds the
        // merged runs and the old buffer serves as scratch for the next pass.
        items.swap(merged);
    }
}

// The preset names in the order of the size menu.
QStringList orderedNames(const QVariantMap& presets)
{
    struct Named {
        QString name;
        std::optional<qint64> index;
    };
    // A QVariantMap iterates in key order, so the names start sorted by name; the merge sort only
    // moves indexed presets past one another and keeps that order otherwise.
    std::vector<Named> named;
    named.reserve(size_t(presets.size()));
    for (auto it = presets.cbegin(); it != presets.cend(); ++it)
        named.push_back(
            { it.key(), integerValue(entryOf(presets, it.key()), kPresetIndexEntryKey) });
    // Zero or one preset needs no ordering.
    if (named.size() > 1) {
        mergeSort(named, [](const Named& a, const Named& b) {
            // Only two indexed entries are ever ordered. Example: "a" with index 2, "b" without,
            // "c" with index 0. Pass 1 keeps "a", "b" ("b" is never less). Pass 2 puts "c" first
            // because 0 < 2, giving "c", "a", "b".
            return a.index && b.index && *a.index < *b.index;
        });
    }
    QStringList names;
    names.reserve(qsizetype(named.size()));
    for (const Named& preset : named)
        names.append(preset.name);
    return names;
}

// The position of the menu item titled `title`: the exact title first, then the same title in
// other letter case (hand-edited files), or -1.
int positionOfStoredTitle(const ResizePopupMenu& menu, const QString& title)
{
    const int exact = menu.positionOfTitle(title);
    if (exact >= 0)
        return exact;
    // The first item whose title matches without regard to case wins when the exact title is
    // absent.
    for (qsizetype i = 0; i < menu.items.size(); ++i) {
        if (menu.items[i].title.compare(title, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

SettingsAlert makeAlert(const char* titleKey, const QString& title, const QStringList& buttons,
    int safeButton = kAlertFirstButton)
{
    return { QString::fromLatin1(titleKey), title, QString(), buttons, safeButton };
}

} // namespace

QString GetOldScaleTypeAsNew(const std::optional<QString>& storedTitle)
{
    struct Mapping {
        const char* stored;
        const char* used;
    };
    static constexpr Mapping kMappings[] = {
        { "By Width", "Fit to Width" },
        { "By Height", "Fit to Height" },
        { "By Max", "Fit to Rectangle" },
        { "None", "Stretch to Fill Rectangle" },
    };
    if (!storedTitle || storedTitle->isEmpty())
        return QString::fromLatin1(kScaleOptionTitles[kScaleFitRectangle]);
    for (const Mapping& mapping : kMappings) {
        if (storedTitle->compare(QLatin1String(mapping.stored), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(mapping.used);
    }
    return *storedTitle;
}

void GetPreferenceValue(const ResizeControls& controls, QVariantMap* entry)
{
    if (!entry)
        return;
    entry->insert(key(kPresetResampleKey), controls.resampleImageCheckButton.checked);
    entry->insert(key(kPresetUpscalingKey), controls.upsampleImageCheckButton.checked);
    entry->insert(
        key(kPresetScaleOptionKey), controls.scaleProprtionallyPopupOutlet.selectedTitle());
    entry->insert(key(kPresetInputTypeKey), controls.sizeFormatTypePopupButton.selectedTitle());
    // A disabled field leaves its key out, so applying the preset later keeps whatever text that
    // field holds (only a string value replaces it).
    if (controls.widthTextField.enabled)
        entry->insert(key(kPresetWidthKey), controls.widthTextField.text);
    if (controls.heightTextField.enabled)
        entry->insert(key(kPresetHeightKey), controls.heightTextField.text);
    entry->insert(key(kPresetSharpenKey), controls.sharpenImageCheckButton.checked);
    entry->insert(key(kPresetResolutionFlagKey), controls.resolutionCheckBox.checked);
    entry->insert(key(kPresetResolutionValueKey), controls.resolutionComboBoxOutlet.text);
    // The tag is stored as a format name, and ChangeAndSetPrefOptions turns it back with
    // OutputTypeForFormatName.
    entry->insert(key(kPresetOutputFormatKey),
        QString::fromStdString(OutputFormatName(controls.destImageTypePopUpButton.selectedTag)));
}

void ChangeAndSetPrefOptions(ResizeControls& controls, const QString& name)
{
    // The file is read anew on each call; nothing is cached between presets.
    const std::optional<QVariantMap> presets = LoadPreferenceFile(presetsFile());
    if (!presets)
        return;
    const QVariantMap entry = entryOf(*presets, name);

    // The unit first, without converting: the values that follow are in it already.
    ResizePopupMenu& units = controls.sizeFormatTypePopupButton;
    const std::optional<QString> unit = stringValue(entry, kPresetInputTypeKey);
    // A missing title, or one that matches no unit, selects percent.
    int unitPosition = unit ? positionOfStoredTitle(units, *unit) : -1;
    if (unitPosition < 0)
        unitPosition = units.positionOfTag(kUnitPercent);
    units.selectedPosition = unitPosition;
    // The menu position and `currentSizeFormatType` are set together, so both name the same unit
    // before any value is read.
    controls.currentSizeFormatType = units.selectedTag();

    ResizePopupMenu& scales = controls.scaleProprtionallyPopupOutlet;
    // The stored title first goes through the old-name mapping, so "By Max" finds "Fit to
    // Rectangle"; a title that matches nothing falls back to that same entry.
    int scalePosition = positionOfStoredTitle(
        scales, GetOldScaleTypeAsNew(stringValue(entry, kPresetScaleOptionKey)));
    if (scalePosition < 0)
        scalePosition = scales.positionOfTag(kScaleFitRectangle);
    scales.selectedPosition = scalePosition;
    // The field values are written after this rule runs, so the preset's width and height are the
    // values left in the fields.
    controls.changeInScaleProportionalityAction();

    if (const std::optional<QString> width = stringValue(entry, kPresetWidthKey))
        controls.widthTextField.text = *width;
    if (const std::optional<QString> height = stringValue(entry, kPresetHeightKey))
        controls.heightTextField.text = *height;

    // Unlike the fields, an absent or non-numeric box key clears the box, because boolValue gives
    // false.
    controls.resampleImageCheckButton.checked = boolValue(entry, kPresetResampleKey);
    controls.upsampleImageCheckButton.checked = boolValue(entry, kPresetUpscalingKey);
    controls.sharpenImageCheckButton.checked = boolValue(entry, kPresetSharpenKey);
    controls.resolutionCheckBox.checked = boolValue(entry, kPresetResolutionFlagKey);

    if (const std::optional<QString> resolution = stringValue(entry, kPresetResolutionValueKey))
        controls.resolutionComboBoxOutlet.text = *resolution;

    // This runs after both the flag and the value are set, so the resolution rule sees the
    // preset's values.
    controls.SetResolution(ResizeSender::None);

    // Presets saved before the format was part of them keep the source's format.
    const std::optional<QString> format = stringValue(entry, kPresetOutputFormatKey);
    const std::optional<int32_t> type
        = format ? OutputTypeForFormatName(format->toStdString()) : std::nullopt;
    // An absent format, or a name that OutputTypeForFormatName does not know, selects the source's
    // format.
    controls.destImageTypePopUpButton.selectedTag = type.value_or(kImageTypeSameAsSource);
    // The quality rule runs after the new output type is selected, so it sees that type.
    controls.SetImageTypeSecondaryOption();
}

void SetResizePresets(ResizeControls& controls)
{
    const std::optional<QVariantMap> presets = LoadPreferenceFile(presetsFile());
    if (!presets || presets->isEmpty())
        return;
    // Presets are appended after whatever the menu already holds; nothing is removed first. Each
    // is added with tag 0.
    for (const QString& name : orderedNames(*presets))
        controls.imageDimentionsPopupOutlet.items.append({ name, 0 });
}

QStringList ResizePresetNames()
{
    const std::optional<QVariantMap> presets = LoadPreferenceFile(presetsFile());
    return presets ? orderedNames(*presets) : QStringList();
}

bool ApplyResizePreset(ResizeControls& controls, const QString& name)
{
    const std::optional<QVariantMap> presets = LoadPreferenceFile(presetsFile());
    // Checking the name here, before ChangeAndSetPrefOptions reads the file again, is what keeps
    // an unknown name from being applied as an entry without keys.
    if (!presets || !presets->contains(name))
        return false;
    ChangeAndSetPrefOptions(controls, name);
    return true;
}

ResizePresets::ResizePresets(ResizeControls& controls, AlertHost& alerts)
    : m_controls(controls)
    , m_alerts(alerts)
{
}

void ResizePresets::SetResizePresets()
{
    ::SetResizePresets(m_controls);
}

void ResizePresets::ChangeAndSetPrefOptions(const QString& name)
{
    ::ChangeAndSetPrefOptions(m_controls, name);
}

namespace {

// The unit of a proposed preset name, in the user's language ("800 x 600 (pixels)").
QString proposedUnitName(const ResizePopupMenu& units)
{
    switch (units.selectedTag()) {
    case kUnitPercent:
        //% "percent"
        return qtTrId("PresetNameUnitPercent");
    case kUnitPixels:
        //% "pixels"
        return qtTrId("PresetNameUnitPixels");
    case kUnitInches:
        //% "inches"
        return qtTrId("PresetNameUnitInches");
    case kUnitCentimetres:
        //% "cm"
        return qtTrId("PresetNameUnitCentimetres");
    case kUnitMillimetres:
        //% "mm"
        return qtTrId("PresetNameUnitMillimetres");
    case kUnitPoints:
        //% "points"
        return qtTrId("PresetNameUnitPoints");
    // A unit without a translated name uses its menu title as it stands.
    default:
        return units.selectedTitle();
    }
}

} // namespace

QString ResizePresets::proposedPresetName() const
{
    const ResizeControls& controls = m_controls;
    QString name;
    // Examples: width 800 and height 600 in pixels give "800 x 600 (pixels)"; only height 600
    // gives "600 (pixels)"; with neither field enabled the name is just "(pixels)".
    if (controls.widthTextField.enabled)
        name = QString::number(leadingIntegerValue(controls.widthTextField.text)) + u' ';
    if (controls.heightTextField.enabled) {
        const QString height = QString::number(leadingIntegerValue(controls.heightTextField.text));
        name += name.isEmpty() ? height + u' ' : QStringLiteral("x ") + height + u' ';
    }
    name += u'(' + proposedUnitName(controls.sizeFormatTypePopupButton) + u')';

    // The custom entry (position 0) does not count: no preset could be confused with it.
    const ResizePopupMenu& sizes = controls.imageDimentionsPopupOutlet;
    // The search starts at position 1, past the custom entry.
    if (sizes.positionOfTitle(name, 1) < 0)
        return name;
    // The loop ends at the first unused number; the menu holds finitely many titles, so one is
    // always found. In English the first candidate reads "800 x 600 (pixels) New 1".
    for (qint64 n = 1;; ++n) {
        //% "%1 New %2"
        const QString candidate = qtTrId("PresetNameNew").arg(name, QString::number(n));
        if (sizes.positionOfTitle(candidate, 1) < 0)
            return candidate;
    }
}

void ResizePresets::AddPresetAction()
{
    const ResizePopupMenu& sizes = m_controls.imageDimentionsPopupOutlet;
    PresetNameComboBox& combo = PresetNameComboboxOutlet;
    combo.items.clear();
    // The combo box lists the menu from its first preset on, so combo index i matches menu
    // position i + kSizeMenuFixedCount.
    for (qsizetype i = kSizeMenuFixedCount; i < sizes.items.size(); ++i)
        combo.items.append(sizes.items[i].title);

    const int selected = sizes.selectedPosition;
    // A selected preset is offered by its own name, so saving replaces it; a fixed entry (or no
    // valid selection) gets a proposed name instead.
    if (selected >= kSizeMenuFixedCount && selected < sizes.items.size()) {
        combo.selectedIndex = selected - kSizeMenuFixedCount;
        combo.text = combo.items[combo.selectedIndex];
    } else {
        combo.selectedIndex = -1;
        combo.text = proposedPresetName();
    }
    dialogOpen = true;
}

void ResizePresets::SavePresetAction()
{
    const QString name = PresetNameComboboxOutlet.text;
    //% "OK"
    const QString ok = qtTrId("OkButtonString");
    if (name.isEmpty()) {
        //% "Please enter a name for the preset."
        m_alerts.showAlert(
            makeAlert("EmptyPresetAlertTitle", qtTrId("EmptyPresetAlertTitle"), { ok }));
        return;
    }
    ResizePopupMenu& sizes = m_controls.imageDimentionsPopupOutlet;
    // The bound is clamped to the menu size so that a menu shorter than its fixed part is never
    // read past its end.
    const int fixedCount = std::min<int>(kSizeMenuFixedCount, int(sizes.items.size()));
    for (int position = 0; position < fixedCount; ++position) {
        // This comparison is case-sensitive, so a name that differs from a built-in title only in
        // letter case is accepted.
        if (sizes.items[position].title == name) {
            //% "“%1” is the name of a built-in size. Please choose another name for the preset."
            const QString title = qtTrId("DefaultPresetAlertTitle").arg(name);
            m_alerts.showAlert(makeAlert("DefaultPresetAlertTitle", title, { ok }));
            return;
        }
    }

    QVariantMap presets = LoadPreferenceFile(presetsFile()).value_or(QVariantMap());
    // A new preset goes after all others: with indices 0 to 2 in the file it gets 3.
    qint64 index = presets.size();
    const bool replaced = presets.contains(name);
    const int menuPosition = sizes.positionOfTitle(name, kSizeMenuFixedCount);
    if (replaced) {
        //% "A preset named “%1” already exists. Do you want to replace it?"
        const QString title = qtTrId("PresetExistAlertMsg").arg(name);
        //% "Replace"
        const QString replace = qtTrId("ReplaceButtonTitle");
        //% "No"
        const QString no = qtTrId("NoTitle");
        // The second button, "No", is the safe one, and any answer other than the first button
        // returns with the file, the menu and the dialog unchanged.
        if (m_alerts.showAlert(
                makeAlert("PresetExistAlertMsg", title, { replace, no }, kAlertSecondButton))
            != kAlertFirstButton)
            return;
        // An entry edited by hand may have lost its index; its place in the menu stands in.
        const std::optional<qint64> stored
            = integerValue(entryOf(presets, name), kPresetIndexEntryKey);
        // Example: an entry without an index that sits at menu position kSizeMenuFixedCount + 2
        // gets index 2. If it is not in the menu it gets the last index, presets.size() − 1, since
        // the name already counts among the presets.
        index = stored
            ? *stored
            : (menuPosition >= 0 ? menuPosition - kSizeMenuFixedCount : presets.size() - 1);
    }

    QVariantMap entry;
    GetPreferenceValue(m_controls, &entry);
    entry.insert(key(kPresetIndexEntryKey), qlonglong(index));
    presets.insert(name, entry);

    // When the write fails the size menu is not touched, but the dialog still closes below.
    if (SavePreferenceFile(presets, presetsFile())) {
        // A replaced preset missing from the menu (the file was changed behind the window's
        // back) is added like a new one, so that the selection below always finds it.
        if (menuPosition < 0)
            sizes.items.append({ name, 0 });
        // The index is trusted only when the menu item at that position really has this name; a
        // hand-edited file whose indices disagree with the menu falls back to a search by title.
        const qint64 position = kSizeMenuFixedCount + index;
        if (position >= kSizeMenuFixedCount && position < sizes.items.size()
            && sizes.items[qsizetype(position)].title == name)
            sizes.selectedPosition = int(position);
        else
            sizes.selectedPosition = sizes.positionOfTitle(name, kSizeMenuFixedCount);
    }
    dialogOpen = false;
}

void ResizePresets::RemovePresetAction()
{
    const QString name = PresetNameComboboxOutlet.text;
    if (name.isEmpty())
        return;
    //% "OK"
    const QString ok = qtTrId("OkButtonString");
    std::optional<QVariantMap> presets = LoadPreferenceFile(presetsFile());
    if (!presets || presets->isEmpty() || !presets->contains(name)) {
        //% "There is no saved preset named “%1”."
        const QString title = qtTrId("PresetNotExistAlertMsg").arg(name);
        m_alerts.showAlert(makeAlert("PresetNotExistAlertMsg", title, { ok }));
        return;
    }
    //% "Do you want to remove the preset “%1”?"
    const QString title = qtTrId("RemoveExistPresetAlertMsg").arg(name);
    //% "Remove"
    const QString remove = qtTrId("RemoveButtonTitle");
    //% "No"
    const QString no = qtTrId("NoTitle");
    if (m_alerts.showAlert(
            makeAlert("RemoveExistPresetAlertMsg", title, { remove, no }, kAlertSecondButton))
        != kAlertFirstButton)
        return;

    // Renumbering needs another preset and an index on the removed one. Example: indices 0, 1 and
    // 2, removing 1, turns 2 into 1 and keeps the indices contiguous.
    if (presets->size() > 1) {
        if (const std::optional<qint64> removed
            = integerValue(entryOf(*presets, name), kPresetIndexEntryKey)) {
            for (auto it = presets->begin(); it != presets->end(); ++it) {
                // Entries that are not dictionaries have no index to shift and are left as they
                // are.
                if (it.key() == name || it.value().typeId() != QMetaType::QVariantMap)
                    continue;
                QVariantMap entry = it.value().toMap();
                const std::optional<qint64> index = integerValue(entry, kPresetIndexEntryKey);
                if (index && *index > *removed) {
                    entry.insert(key(kPresetIndexEntryKey), qlonglong(*index - 1));
                    // The map holds copies, so the changed entry dictionary must be written back
                    // into the presets.
                    it.value() = entry;
                }
            }
        }
    }
    presets->remove(name);
    // A failed write still takes the preset out of the window; the file keeps it, and it
    // returns at the next start.
    SavePreferenceFile(*presets, presetsFile());

    PresetNameComboBox& combo = PresetNameComboboxOutlet;
    // The selected name is taken before the list changes, so the selection can follow that name to
    // its new index.
    const QString selectedName
        = combo.selectedIndex >= 0 && combo.selectedIndex < combo.items.size()
        ? combo.items[combo.selectedIndex]
        : QString();
    combo.items.removeAll(name);
    // When the selected preset itself is removed nothing stays selected; otherwise indexOf finds
    // the new index, and it gives −1 when no valid name was selected.
    combo.selectedIndex = selectedName == name ? -1 : int(combo.items.indexOf(selectedName));

    ResizePopupMenu& sizes = m_controls.imageDimentionsPopupOutlet;
    // The search starts after the fixed entries, so a built-in entry with the same title is never
    // removed.
    const int position = sizes.positionOfTitle(name, kSizeMenuFixedCount);
    if (position >= 0) {
        sizes.items.removeAt(position);
        // Removing the selected item selects the custom entry; a selection after it moves up one
        // place so that it keeps the same preset.
        if (sizes.selectedPosition == position)
            sizes.selectedPosition = kSizeMenuCustomPosition;
        else if (sizes.selectedPosition > position)
            --sizes.selectedPosition;
    }
}

void ResizePresets::CancelPresetButtonAction()
{
    dialogOpen = false;
}
