// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenamePattern.h"

#include "DestinationNaming.h"
#include "ImageConversion.h"

#include <algorithm>
#include <filesystem>

namespace {

bool isNumbered(int32_t position)
{
    return position != NumberTypeNone;
}

std::string withoutSeparators(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\0', '_');
    return name;
}

} // namespace

std::optional<RenameTemplate> CheckAndGetNewFileName(
    const RenameSettings& settings, bool* usesSourceName, int32_t* numberPosition)
{
    if (numberPosition)
        *numberPosition = settings.numberType;
    if (settings.nameType != NameTypeNew && settings.nameType != NameTypePrefixSuffix)
        return std::nullopt;

    RenameTemplate result;
    result.head = settings.firstText;
    result.minimumDigits = static_cast<int>(std::clamp<int64_t>(settings.leadingZeros, 0, 9)) + 1;
    if (settings.nameType == NameTypePrefixSuffix) {
        result.tail = settings.suffix;
        if (usesSourceName)
            *usesSourceName = true;
    }
    return result;
}

std::string FormatFileNumber(int64_t number, int minimumDigits)
{
    std::string digits = std::to_string(std::max<int64_t>(number, 0));
    if (static_cast<int>(digits.size()) < minimumDigits)
        digits.insert(0, static_cast<size_t>(minimumDigits) - digits.size(), '0');
    return digits;
}

std::string ApplyRenameTemplate(const std::optional<RenameTemplate>& nameTemplate,
    bool usesSourceName, int32_t numberPosition, int64_t number, const std::string& sourceBaseName)
{
    if (!nameTemplate)
        return sourceBaseName;
    const std::string digits
        = isNumbered(numberPosition) ? FormatFileNumber(number, nameTemplate->minimumDigits) : "";
    const std::string middle = usesSourceName
        ? nameTemplate->head + sourceBaseName + nameTemplate->tail
        : nameTemplate->head;
    const std::string name = numberPosition == NumberTypeBefore ? digits + middle : middle + digits;
    return withoutSeparators(name);
}

std::string RenameExampleName(
    const RenameSettings& settings, std::optional<int64_t> row, const std::string& fileName)
{
    if (!row)
        return {};
    bool usesSourceName = false;
    int32_t position = NumberTypeNone;
    const std::optional<RenameTemplate> nameTemplate
        = CheckAndGetNewFileName(settings, &usesSourceName, &position);
    const std::filesystem::path file(fileName);
    // The extension the run gives: a raw camera file or a format that is not written becomes a
    // JPEG, so "IMG_1.CR2" is shown as "IMG_1.jpg", as it will be written.
    const std::string extension = OutputExtension(file, kImageTypeSameAsSource);
    const std::string ending = extension.empty() ? std::string() : "." + extension;
    if (!nameTemplate)
        return file.stem().string() + ending;
    const int64_t number = isNumbered(position) ? *row + settings.startNumber : 0;
    const std::string base
        = ApplyRenameTemplate(nameTemplate, usesSourceName, position, number, file.stem().string());
    return base + ending;
}
