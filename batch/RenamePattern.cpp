// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenamePattern.h"

#include "DestinationNaming.h"
#include "ImageConversion.h"
#include "ImageTypes.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// Every position but NumberTypeNone counts as numbered, so unknown values get a number, which
// ApplyRenameTemplate places after the name.
bool isNumbered(int32_t position)
{
    return position != NumberTypeNone;
}

// Only "/" and NUL are replaced, because they are the only bytes a Linux file name cannot hold;
// other characters, dots among them, are left as typed.
std::string withoutSeparators(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\0', '_');
    return name;
}

// Whether `text` (UTF-8) holds a C0 or C1 control character or DEL.
bool hasControlCharacter(const std::string& text)
{
    // Works on raw bytes: every byte of a multi-byte UTF-8 sequence other than a C1 one is 0x80 or
    // above, so it is never taken for a C0 control.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f)
            return true;
        // U+0080 to U+009F are 0xC2 0x80 to 0xC2 0x9F.
        if (byte == 0xc2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9f)
                return true;
        }
    }
    return false;
}

// The reasons about one typed text, as ReasonTexts knows them.
struct TextReasons {
    // Pointers to literals, so that the tables below can be constexpr.
    const char* slash;
    const char* control;
    const char* hidden; // before the text, in quotes, then kHiddenEnd
};

// Each table pairs one typed text with its reasons; the suffix table has no hidden reason, because
// only the first text can start the name.
constexpr TextReasons kNameReasons {
    "the new name holds a \"/\", which no file name can hold",
    "the new name holds a control character (such as a line break or a tab), which no file name "
    "should hold",
    "the new name \"",
};
constexpr TextReasons kPrefixReasons {
    "the prefix holds a \"/\", which no file name can hold",
    "the prefix holds a control character (such as a line break or a tab), which no file name "
    "should hold",
    "the prefix \"",
};
constexpr TextReasons kSuffixReasons {
    "the suffix holds a \"/\", which no file name can hold",
    "the suffix holds a control character (such as a line break or a tab), which no file name "
    "should hold",
    nullptr,
};
constexpr const char* kHiddenEnd = "\" starts with a dot, so the outputs would be hidden files; "
                                   "choose one that does not, or put the number before it";

} // namespace

// The first problem found wins: a slash or control character in the first text, then in the
// suffix, then an empty new name, then a leading dot.
std::optional<RenameProblem> CheckRenameSettings(const RenameSettings& settings)
{
    const bool newName = settings.nameType == NameTypeNew;
    // Modes other than 1 and 2 keep the source's name, so there is no typed text to check.
    if (!newName && settings.nameType != NameTypePrefixSuffix)
        return std::nullopt;
    struct Checked {
        RenameText which;
        const std::string& text;
        const TextReasons& reasons;
    };
    std::vector<Checked> texts { { newName ? RenameText::Name : RenameText::Prefix,
        settings.firstText, newName ? kNameReasons : kPrefixReasons } };
    // The suffix is checked only in mode 2, since mode 1 ignores it.
    if (!newName)
        texts.push_back({ RenameText::Suffix, settings.suffix, kSuffixReasons });
    for (const Checked& checked : texts) {
        if (checked.text.find('/') != std::string::npos)
            return RenameProblem { checked.which, checked.reasons.slash };
        if (hasControlCharacter(checked.text))
            return RenameProblem { checked.which, checked.reasons.control };
    }
    // A name that begins with its number is neither empty nor hidden.
    if (settings.numberType == NumberTypeBefore)
        return std::nullopt;
    // With the number after, an empty new name still gives names such as "1" or "001", so only the
    // unnumbered case is refused.
    if (newName && settings.firstText.empty() && settings.numberType == NumberTypeNone)
        return RenameProblem { RenameText::Name,
            "the new name is empty and no number is added, so the outputs would have no name" };
    // Always the new name or the prefix, never the suffix, so `hidden` is never null here.
    const Checked& first = texts.front();
    if (!first.text.empty() && first.text[0] == '.')
        return RenameProblem { first.which, first.reasons.hidden + first.text + kHiddenEnd };
    return std::nullopt;
}

std::optional<RenameTemplate> CheckAndGetNewFileName(
    const RenameSettings& settings, bool* usesSourceName, int32_t* numberPosition)
{
    // Written before the mode test, so mode 0 also reports the settings' number position.
    if (numberPosition)
        *numberPosition = settings.numberType;
    if (settings.nameType != NameTypeNew && settings.nameType != NameTypePrefixSuffix)
        return std::nullopt;

    RenameTemplate result;
    result.head = settings.firstText;
    // leadingZeros is clamped to 0..9, giving 1 to 10 digits: 2 leading zeros give minimumDigits
    // 3, so 7 becomes "007".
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
    // Negative numbers are written as "0". For example, 42 with 4 digits gives "0042", and 12345
    // with 3 gives "12345" in full.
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
    // Example: prefix "a_", suffix "_b", source "IMG", number 7, two digits, number before gives
    // "07" + "a_IMG_b" = "07a_IMG_b". In mode 1 the source name is left out, so the same case
    // gives "07a_".
    const std::string digits
        = isNumbered(numberPosition) ? FormatFileNumber(number, nameTemplate->minimumDigits) : "";
    const std::string middle = usesSourceName
        ? nameTemplate->head + sourceBaseName + nameTemplate->tail
        : nameTemplate->head;
    // Any position other than Before, None included, appends the digits; for None they are empty.
    const std::string name = numberPosition == NumberTypeBefore ? digits + middle : middle + digits;
    return withoutSeparators(name);
}

// Example: new name "Trip", number after, leadingZeros 2, startNumber 1, row 0 and "IMG_1.CR2"
// kept as source format give "Trip001.jpg".
std::string RenameExampleName(const RenameSettings& settings, std::optional<int64_t> row,
    const std::string& fileName, int32_t outputType)
{
    if (!row)
        return {};
    bool usesSourceName = false;
    int32_t position = NumberTypeNone;
    const std::optional<RenameTemplate> nameTemplate
        = CheckAndGetNewFileName(settings, &usesSourceName, &position);
    const std::filesystem::path file(fileName);
    // The extension the run gives: the chosen format's, or with the source's format kept, a raw
    // camera file or a format that is not written becomes a JPEG, so "IMG_1.CR2" is shown as
    // "IMG_1.jpg", as it will be written.
    const int32_t type = IsChoosableOutputType(outputType) ? outputType : kImageTypeSameAsSource;
    const std::string extension = OutputExtension(file, type);
    const std::string ending = extension.empty() ? std::string() : "." + extension;
    if (!nameTemplate)
        return file.stem().string() + ending;
    // Rows count from 0, so the first row gets startNumber itself.
    const int64_t number = isNumbered(position) ? *row + settings.startNumber : 0;
    const std::string base
        = ApplyRenameTemplate(nameTemplate, usesSourceName, position, number, file.stem().string());
    return base + ending;
}
