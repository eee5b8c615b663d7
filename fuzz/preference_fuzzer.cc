// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the preference file reader: the input is parsed as a property list; a
// dictionary is read as general preferences, written back as XML and must parse again, with
// the same check box states.

#include "DestinationSetting.h"
#include "GeneralPreferences.h"
#include "PreferenceFile.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

GeneralOptions readEverything(const QVariantMap& dictionary)
{
    for (const PreferenceKey& key : kGeneralPreferenceKeys) {
        switch (key.type) {
        case PreferenceValueType::CheckBox:
            readCheckBox(dictionary, key);
            break;
        case PreferenceValueType::Integer:
            readInteger(dictionary, key);
            break;
        case PreferenceValueType::String:
            readString(dictionary, key);
            break;
        default:
            break;
        }
    }
    readImageQuality(dictionary);
    if (const std::optional<QByteArray> bookmark = readDestinationURL(dictionary))
        ResolveFolderBookmark(*bookmark);
    return ReadGeneralOptions(dictionary);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QVariantMap> dictionary = ParsePropertyList(bytes);
    if (!dictionary)
        return 0;
    const GeneralOptions options = readEverything(*dictionary);

    // What was read must survive being written: a saved file that cannot be read back would
    // lose every setting at the next start.
    const std::optional<QVariantMap> again = ParsePropertyList(SerializePropertyList(*dictionary));
    if (!again || !(readEverything(*again) == options))
        std::abort();
    return 0;
}
