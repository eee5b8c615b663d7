// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneralPreferences.h"

#include "ByteSize.h"

#include <QLocale>
#include <QMetaType>
#include <cmath>
#include <limits>

namespace {

// A stored number. Files from other writers may hold any type under any key, so only the types
// that are numbers in a property list count; a string never does.
struct Number {
    bool integral; // an integer or a boolean: `integer` holds it exactly
    long long integer;
    double real;
};

std::optional<Number> numberOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        // true becomes 1 and false 0 in both fields, so readCheckBox and readInteger see them as 1
        // and 0.
        return Number { true, value.toBool() ? 1 : 0, value.toBool() ? 1.0 : 0.0 };
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Each of these types fits in long long, so toLongLong holds the value exactly.
        return Number { true, value.toLongLong(), value.toDouble() };
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // An unsigned value beyond the signed range is still a non-zero number, but no
        // integer setting can use it.
        const qulonglong u = value.toULongLong();
        // For example 2^63 exceeds the signed maximum: readCheckBox still sees a non-zero number
        // (on), while readInteger and readString use only the real.
        if (u > static_cast<qulonglong>(std::numeric_limits<long long>::max()))
            return Number { false, 0, static_cast<double>(u) };
        return Number { true, static_cast<long long>(u), static_cast<double>(u) };
    }
    case QMetaType::Float:
    case QMetaType::Double:
        // A real is never integral, even when whole; `integer` stays 0, and each reader tests
        // `real` instead.
        return Number { false, 0, value.toDouble() };
    default:
        // Strings, data, lists, maps and any other type give none, and each reader then falls
        // back.
        return std::nullopt;
    }
}

std::optional<QVariant> valueOf(const QVariantMap& dictionary, const PreferenceKey& key)
{
    const auto found = dictionary.constFind(preferenceKeyName(key));
    if (found == dictionary.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

bool readCheckBox(const QVariantMap& dictionary, const PreferenceKey& key)
{
    // A check box default is 0 or 1; a key without one counts as off.
    const bool fallback = key.defaultValue.value_or(0) != 0;
    const std::optional<QVariant> value = valueOf(dictionary, key);
    if (!value)
        return fallback;
    const std::optional<Number> number = numberOf(*value);
    if (!number)
        return fallback;
    if (number->integral)
        return number->integer != 0;
    // NaN is neither zero nor non-zero in any useful sense: treat it as unreadable.
    if (std::isnan(number->real))
        return fallback;
    // For example 0.5 is on, while -0.0 is off because it compares equal to 0.0.
    return number->real != 0.0;
}

std::optional<int> readInteger(const QVariantMap& dictionary, const PreferenceKey& key)
{
    const std::optional<QVariant> value = valueOf(dictionary, key);
    if (!value)
        return key.defaultValue;
    const std::optional<Number> number = numberOf(*value);
    if (!number)
        return key.defaultValue;
    constexpr long long low = std::numeric_limits<int>::min();
    constexpr long long high = std::numeric_limits<int>::max();
    if (number->integral) {
        // For example 3000000000 is above the int maximum and gives the default rather than a
        // wrapped value.
        if (number->integer < low || number->integer > high)
            return key.defaultValue;
        return static_cast<int>(number->integer);
    }
    // A real is taken only when it is a whole number that fits; the range test comes first so
    // that the conversion below is defined.
    const double real = number->real;
    // For example 3.0 gives 3, while 2.5, 1e10, NaN and infinity give the default; isfinite fails
    // first for NaN and infinity. Both bounds convert to double exactly.
    if (!std::isfinite(real) || real < static_cast<double>(low) || real > static_cast<double>(high)
        || std::trunc(real) != real)
        return key.defaultValue;
    return static_cast<int>(real);
}

std::optional<QString> readString(const QVariantMap& dictionary, const PreferenceKey& key)
{
    const std::optional<QVariant> value = valueOf(dictionary, key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::QString)
        return value->toString();
    // A boolean is not a number someone typed into a numeric field.
    if (value->typeId() == QMetaType::Bool)
        return std::nullopt;
    const std::optional<Number> number = numberOf(*value);
    if (!number)
        return std::nullopt;
    if (number->integral)
        return QString::number(number->integer);
    if (!std::isfinite(number->real))
        return std::nullopt;
    // A whole number is written out in full ("20240101", never "2.02401e+07"), as it was typed.
    constexpr double kWholeLimit = 9007199254740992.0; // 2^53: every whole double below is exact
    // For example 20240101.0 is whole and below 2^53, giving "20240101"; a whole value at or above
    // 2^53 falls through to the shortest form. The bound also keeps the qint64 cast defined.
    if (std::trunc(number->real) == number->real && std::abs(number->real) < kWholeLimit)
        return QString::number(static_cast<qint64>(number->real));
    // The shortest form is the fewest digits that read back as the same double: 2.5 gives "2.5".
    return QString::number(number->real, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> readImageQuality(const QVariantMap& dictionary)
{
    const std::optional<QVariant> value = valueOf(dictionary, kImageQualityKey);
    // A boolean is refused, so true never becomes quality 1.0.
    if (!value || value->typeId() == QMetaType::Bool)
        return std::nullopt;
    const std::optional<Number> number = numberOf(*value);
    // `real` is filled for every number kind, so an integer 1 counts as 1.0.
    if (!number || !std::isfinite(number->real))
        return std::nullopt;
    // Out-of-range numbers are clamped rather than refused: -3 gives 0.0, 75 gives 1.0, and 0.8
    // stays 0.8.
    if (number->real < 0.0)
        return 0.0;
    if (number->real > 1.0)
        return 1.0;
    return number->real;
}

std::optional<QByteArray> readDestinationURL(const QVariantMap& dictionary)
{
    const std::optional<QVariant> value = valueOf(dictionary, kDestinationURLKey);
    // Only data is accepted; a path stored as a string gives none.
    if (!value || value->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value->toByteArray();
}

namespace {

// A check box that only an integer or boolean 0 or 1 sets: a value of any other kind or number
// (a damaged or hand-edited file) leaves the key's default.
bool readStrictCheckBox(const QVariantMap& dictionary, const PreferenceKey& key)
{
    const auto it = dictionary.constFind(preferenceKeyName(key));
    const bool fallback = key.defaultValue.value_or(0) != 0;
    if (it == dictionary.constEnd())
        return fallback;
    const QVariant& value = *it;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Only these three integer type ids are read; a real 1.0 or any other integer type gives the
    // default.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
        || value.typeId() == QMetaType::ULongLong) {
        const qlonglong number = value.toLongLong();
        // For example 1 gives on, 0 gives off, and 2 or -1 give the default (off for
        // MetaDataPrivacy).
        return number == 1 ? true : number == 0 ? false : fallback;
    }
    return fallback;
}

} // namespace
QStringList ReadSizeVariants(const QVariantMap& dictionary)
{
    QStringList names;
    const std::optional<QVariant> value = valueOf(dictionary, kSizeVariantsKey);
    if (!value || value->typeId() != QMetaType::QVariantList)
        return names;
    for (const QVariant& item : value->toList()) {
        // A non-string item is skipped; reading carries on with the next.
        if (item.typeId() != QMetaType::QString)
            continue;
        const QString name = item.toString();
        // A repeated name keeps its first position; the 255 limit counts UTF-16 code units, as
        // QString::size does.
        if (name.isEmpty() || name.size() > 255 || names.contains(name))
            continue;
        names.append(name);
        // Stops once kMaxSizeVariants names are kept; later items, valid or not, are not read.
        if (names.size() == kMaxSizeVariants)
            break;
    }
    return names;
}

void StoreSizeVariants(const QStringList& names, QVariantMap& dictionary)
{
    // The key is removed rather than set to an empty array; ReadSizeVariants reads a missing key
    // as an empty list, so both read the same.
    if (names.isEmpty()) {
        dictionary.remove(preferenceKeyName(kSizeVariantsKey));
        return;
    }
    QVariantList list;
    for (const QString& name : names)
        list.append(name);
    dictionary.insert(preferenceKeyName(kSizeVariantsKey), list);
}

GeneralOptions ReadGeneralOptions(const std::optional<QVariantMap>& dictionary)
{
    GeneralOptions options;
    // Without a dictionary, the struct's initial values are the defaults.
    if (!dictionary)
        return options;
    options.addRecursively = readCheckBox(*dictionary, kAddRecursivelyKey);
    options.maintainDirectory = readCheckBox(*dictionary, kMaintainDirectoryKey);
    options.overwriteFile = readCheckBox(*dictionary, kOverWriteFileKey);
    options.metaData = readCheckBox(*dictionary, kMetaDataKey);
    // Privacy alone uses the strict reader, so a hand-edited 2 or 0.5 turns it off instead of on.
    options.metaDataPrivacy = readStrictCheckBox(*dictionary, kMetaDataPrivacyKey);
    options.preserveCreationDate = readCheckBox(*dictionary, kPreserveCreationDateKey);
    options.preserveModificationDate = readCheckBox(*dictionary, kPreserveModificationDateKey);
    options.useAsDestinationFolder = readCheckBox(*dictionary, kUseAsDestinationFolderKey);
    options.doNotShowAlert = readCheckBox(*dictionary, kDoNotShowAlertKey);
    options.skipUnchanged = readCheckBox(*dictionary, kSkipUnchangedKey);
    options.neverLarger = readCheckBox(*dictionary, kNeverLargerKey);
    // A size that cannot be read is no limit, as a field left empty.
    const QString size = readString(*dictionary, kMaxFileSizeKey).value_or(QString()).trimmed();
    // Only text that ParseByteSize accepts is kept; any other text leaves maxFileSize at its
    // initial empty value.
    if (ParseByteSize(size.toStdString()))
        options.maxFileSize = size;
    options.shrinkToFit = readCheckBox(*dictionary, kShrinkToFitKey);
    return options;
}

void StoreGeneralOptions(const GeneralOptions& options, QVariantMap& dictionary)
{
    const auto store = [&dictionary](const PreferenceKey& key, bool on) {
        // Written as qlonglong, so each box is stored as the integer 0 or 1, which
        // readStrictCheckBox reads back.
        dictionary.insert(preferenceKeyName(key), QVariant::fromValue<qlonglong>(on ? 1 : 0));
    };
    store(kAddRecursivelyKey, options.addRecursively);
    store(kMaintainDirectoryKey, options.maintainDirectory);
    store(kMetaDataKey, options.metaData);
    // Privacy is stored as on only together with metadata, as SetGeneralPrefOptions and options()
    // also require.
    store(kMetaDataPrivacyKey, options.metaData && options.metaDataPrivacy);
    store(kOverWriteFileKey, options.overwriteFile);
    store(kPreserveCreationDateKey, options.preserveCreationDate);
    store(kPreserveModificationDateKey, options.preserveModificationDate);
    store(kUseAsDestinationFolderKey, options.useAsDestinationFolder);
    store(kDoNotShowAlertKey, options.doNotShowAlert);
    store(kSkipUnchangedKey, options.skipUnchanged);
    store(kNeverLargerKey, options.neverLarger);
    // The text is written even when empty, replacing any stored limit.
    dictionary.insert(preferenceKeyName(kMaxFileSizeKey), options.maxFileSize);
    store(kShrinkToFitKey, options.shrinkToFit);
}

GeneralPreferences::GeneralPreferences(AlertHost& alerts)
    : m_alerts(alerts)
{
    // Applying no dictionary sets every box to its default; the returned destination preferences
    // are not used here.
    SetGeneralPrefOptions(std::nullopt);
}

void GeneralPreferences::changeOverwriteExistingFile()
{
    // The view has already stored the new state, so turning the box off needs nothing more.
    if (!overwriteExistingCheckButton.checked)
        return;
    SettingsAlert alert;
    alert.titleKey = QStringLiteral("overwriteExistinFileConfirmTitle");
    //% "Overwrite existing files?"
    alert.title = qtTrId("overwriteExistinFileConfirmTitle");
    //% "A converted image will replace any file of the same name in its destination folder, "
    //% "including its own source image. Replaced files are moved to the Trash."
    alert.message = qtTrId("overwriteExistinFileConfirmMsg");
    //% "Cancel"
    alert.buttons << qtTrId("DiscardButtonTitle1");
    //% "OK"
    alert.buttons << qtTrId("OkButtonString");
    // The first button is Cancel (appended first), so choosing it undoes the check the view
    // stored.
    if (m_alerts.showAlert(alert) == kAlertFirstButton)
        overwriteExistingCheckButton.checked = false;
}

void GeneralPreferences::PreserveCreationDateAction()
{
    preserveModifiedDateCheckButton.enabled = preserveCreatedDateCheckButton.checked;
}

StoredDestinationPreferences GeneralPreferences::SetGeneralPrefOptions(
    const std::optional<QVariantMap>& dictionary)
{
    const GeneralOptions options = ReadGeneralOptions(dictionary);
    mAddRecursiveCheckBoxButton.checked = options.addRecursively;
    maintainDirectoryCheckButton.checked = options.maintainDirectory;
    // Restoring a stored choice is not a new decision, so no confirmation is asked here.
    overwriteExistingCheckButton.checked = options.overwriteFile;
    preserveMetadataCheckButton.checked = options.metaData;
    removePersonalDataCheckButton.checked = options.metaData && options.metaDataPrivacy;
    preserveCreatedDateCheckButton.checked = options.preserveCreationDate;
    preserveModifiedDateCheckButton.checked = options.preserveModificationDate;
    // Called after both date boxes are set, so the enabled state follows the restored
    // creation-date box.
    PreserveCreationDateAction();
    doNotShowAlertCheckBox.checked = options.doNotShowAlert;
    skipUnchangedCheckButton.checked = options.skipUnchanged;
    neverLargerCheckButton.checked = options.neverLarger;
    shrinkToFitCheckButton.checked = options.shrinkToFit;
    // The text came through ParseByteSize or is empty, so this call accepts it, and it also sets
    // whether the shrink box is enabled.
    setMaxFileSizeText(options.maxFileSize);

    StoredDestinationPreferences stored;
    stored.useAsDestinationFolder = options.useAsDestinationFolder;
    // Without a dictionary the destination data stays none, so restoreStoredPreferences leaves the
    // current folder as it is.
    if (dictionary)
        stored.destinationURLData = readDestinationURL(*dictionary);
    return stored;
}

GeneralOptions GeneralPreferences::options(bool useAsDestinationFolder) const
{
    GeneralOptions options;
    options.addRecursively = mAddRecursiveCheckBoxButton.checked;
    options.maintainDirectory = maintainDirectoryCheckButton.checked;
    options.overwriteFile = overwriteExistingCheckButton.checked;
    options.metaData = preserveMetadataCheckButton.checked;
    options.metaDataPrivacy
        = preserveMetadataCheckButton.checked && removePersonalDataCheckButton.checked;
    options.preserveCreationDate = preserveCreatedDateCheckButton.checked;
    options.preserveModificationDate = preserveModifiedDateCheckButton.checked;
    options.useAsDestinationFolder = useAsDestinationFolder;
    options.doNotShowAlert = doNotShowAlertCheckBox.checked;
    options.skipUnchanged = skipUnchangedCheckButton.checked;
    options.neverLarger = neverLargerCheckButton.checked;
    options.maxFileSize = maxFileSizeText;
    options.shrinkToFit = shrinkToFitCheckButton.checked;
    return options;
}

bool GeneralPreferences::setMaxFileSizeText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // An empty text is taken without parsing: it means no limit.
    if (!trimmed.isEmpty() && !ParseByteSize(trimmed.toStdString()))
        return false;
    maxFileSizeText = trimmed;
    // Shrinking applies only to a limit; its state is kept for the next one.
    shrinkToFitCheckButton.enabled = !trimmed.isEmpty();
    return true;
}

uint64_t GeneralPreferences::maxFileBytes() const
{
    // Text that ParseByteSize refuses, including empty text, gives 0, which means no limit.
    return ParseByteSize(maxFileSizeText.toStdString()).value_or(0);
}
