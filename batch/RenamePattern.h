// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rename pattern: how the base name of each output is formed from the rename settings (keep
// the source's name, a new name, or a prefix and suffix around it, each with an optional running
// number). Pure functions over plain values; any thread.
//
// Typed texts are never used as format strings: a "%" typed by the user is a "%" in the name.

#include <cstdint>
#include <optional>
#include <string>

enum NameType : int32_t {
    NameTypeKeep = 0,
    NameTypeNew = 1,
    NameTypePrefixSuffix = 2,
};

enum NumberType : int32_t {
    NumberTypeBefore = 1,
    NumberTypeNone = 2,
    NumberTypeAfter = 3, // any value other than 1 and 2 means "after"
};

// The rename settings as the user left them.
struct RenameSettings {
    int32_t nameType = NameTypeKeep; // values other than 1 and 2 behave as 0
    std::string firstText; // the new name (mode 1) or the prefix (mode 2)
    std::string suffix; // mode 2 only
    int32_t numberType = NumberTypeAfter;
    int64_t leadingZeros = 0; // 0 to 9
    int64_t startNumber = 1; // 0 to 2147483647
};

// The name template of a run: literal texts around the number and (in mode 2) the source's base
// name. Captured once at the start of a run.
struct RenameTemplate {
    std::string head; // the new name, or the prefix
    std::string tail; // the suffix (mode 2)
    int minimumDigits = 1; // leading zeros + 1
};

// The typed texts of the rename settings.
enum class RenameText {
    Name, // the new name (mode 1)
    Prefix, // mode 2
    Suffix, // mode 2
};

// Why the rename settings cannot be used, and the text at fault.
struct RenameProblem {
    RenameText text;
    std::string reason; // an English sentence, as ReasonTexts translates it
};

// The one check of the rename settings that every front end makes before a run: none when their
// outputs get names a file may have; else why not. Refused are texts in use that hold a "/" or
// a control character (U+0000 to U+001F, U+007F to U+009F), a new name that is empty without a
// number, and a new name or a prefix that starts with a dot (a hidden file; "." and ".." among
// them) unless the number comes before it. A prefix and suffix go around the source's name,
// which is never empty; mode 0 keeps the source's name and has nothing to check.
std::optional<RenameProblem> CheckRenameSettings(const RenameSettings& settings);

// The template of the settings, or none in mode 0. Always writes the number position (the
// settings' own, whatever the mode); sets `usesSourceName` to true in mode 2 only and leaves it
// untouched otherwise, so callers set it to false first.
std::optional<RenameTemplate> CheckAndGetNewFileName(
    const RenameSettings& settings, bool* usesSourceName, int32_t* numberPosition);

// `number` (not negative; a negative one counts as 0) in decimal, left-filled with zeros to
// `minimumDigits` digits; longer numbers are written in full.
std::string FormatFileNumber(int64_t number, int minimumDigits);

// The output base name of one file: the template applied with the file's number and the
// source's base name, or the source's base name when there is no template. A path separator or
// NUL in the result (which could only come from typed text) becomes "_", so that a name never
// leaves its folder.
std::string ApplyRenameTemplate(const std::optional<RenameTemplate>& nameTemplate,
    bool usesSourceName, int32_t numberPosition, int64_t number, const std::string& sourceBaseName);

// The example name the rename box shows for the selected row (`row`, 0-based) of the list, whose
// file is `fileName` (with extension): the name that row's file would get in a run over the whole
// list that writes `outputType` (an ImageTypeCode; 0 or a code no run writes keeps the source's
// format), with the extension the run gives it (before a taken name is made free). Empty when
// no row is selected.
std::string RenameExampleName(const RenameSettings& settings, std::optional<int64_t> row,
    const std::string& fileName, int32_t outputType);
