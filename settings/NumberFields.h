// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The validated number fields: a family of text fields (and combo boxes) that keep their text a
// number of one kind while the user types, and pull an out-of-range value back to a bound when
// editing ends. The members differ only in the values of one descriptor each, so the rules here
// are pure functions over the text; a field widget calls typingRule() on every change (before it
// tells anyone about the change) and endEditingRule() when editing ends, and shows the result.
//
// Scanning follows the platform's number scanner: an optional sign, ASCII digits, and for the
// floating-point kinds an optional fraction and exponent ("1e3" is a number; hexadecimal forms,
// "inf" and "nan" are not). Integers that do not fit their kind saturate at its limits.
// What the user types may use the locale's decimal separator as well as the point: the typing
// rule of a floating-point member writes it as a point ("12,5" becomes "12.5" where the comma
// is the decimal separator), so that the texts the fields hold, and the presets and preferences
// saved from them, read the same in every locale.
// Floating-point values that do not fit saturate at the largest finite value of their kind, so a
// rewritten text never reads "inf".
//
// Pure functions; any thread.

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

// The scanner kind a member reads its numbers as.
enum class NumberKind {
    Int, // 32-bit signed integer
    Integer, // 64-bit signed integer
    Float, // single precision
    Double, // double precision
};

// The members of the family, by class.
enum class NumberFieldType {
    WholeNumberField,
    NumberField,
    ZeroCountNumberField,
    StartDigitNumberField,
    PageCountNumberField,
    FileSizeNumberField,
    ResolutionComboBox,
    FontSizeNumberField,
    RotationAngleNumberField,
    ShadowBlurNumberField,
    ShadowXOffsetNumberField,
    ShadowYOffsetNumberField,
    PDFScaleNumberField,
    CharSpaceField,
    ScaleComboBox,
    PageRangeNumberField, // a list of pages and ranges, not one number (see typingRule)
};

// What the scanner skips before and after the number.
enum class ScannerSkip {
    WhiteSpace, // white space and line ends
    PercentSign, // "%" only; white space then makes a text invalid
};

// How a value is compared with a bound.
enum class BoundTest {
    Above, // v > bound
    AtOrAbove, // v >= bound
    Below, // v < bound
    AtOrBelow, // v <= bound
};

// One member of the family. Values are compared as doubles; replaced values are written in the
// member's kind (plain decimal for the integer kinds, the shortest form that reads back to the
// same value for the floating-point kinds).
struct NumberFieldDescriptor {
    NumberFieldType type;
    NumberKind kind;
    ScannerSkip skip;
    // A text besides the empty one that may stay while typing although it is no number; empty
    // when there is none.
    std::string_view partialText;
    // Typing: an invalid text becomes its leading number v when v passes `keepTest` against
    // `keepBound`, else `fallback`; then, when set, values above `cap` become `cap` (the cap also
    // applies to valid texts).
    BoundTest keepTest;
    double keepBound;
    double fallback;
    std::optional<int64_t> cap;
    // End of editing: when the text's value of kind `endKind` passes `endTest` against
    // `endBound`, the text becomes `endValue` in plain decimal.
    bool hasEndRule;
    NumberKind endKind;
    BoundTest endTest;
    double endBound;
    int64_t endValue;
};

// The descriptor of `type`. PageRangeNumberField has a descriptor for completeness, but its
// typing rule is its own and it has no end-of-editing rule. A value outside the enum is treated
// as NumberField.
const NumberFieldDescriptor& numberFieldDescriptor(NumberFieldType type);

// The text after the typing rule of `type` has cleaned `text`:
// - a text that scans as exactly one number of the member's kind (surrounded by nothing but
//   skipped characters) stays, except that a member with a cap lowers a larger value to it;
// - the empty text and the member's partial text stay;
// - anything else becomes the member's replacement of its leading number (0 when none).
// PageRangeNumberField instead keeps the leading run of "0123456789-," (after white space),
// drops a lone separator, and cuts the last character of a doubled trailing separator.
// For the floating-point members the decimal separator of `locale` counts as a point and is
// written as one, first. The first form uses the default locale (QLocale()).
QString typingRule(NumberFieldType type, const QString& text);
QString typingRule(NumberFieldType type, const QString& text, const QLocale& locale);

// A number's text as it is stored (with a decimal point) and as `locale` shows it (with its own
// decimal separator). Only the decimal separator is exchanged: the locale's group separator
// stays as it is. Locales that write a point change nothing.
QString WithDecimalPoint(const QString& text, const QLocale& locale);
QString WithLocaleDecimalSeparator(const QString& text, const QLocale& locale);

// The text after the end-of-editing rule of `type` (unchanged when the member has none or the
// value does not meet its condition).
QString endEditingRule(NumberFieldType type, const QString& text);

// A field's own value: the leading number of `text` in the given kind. Leading white space and
// a sign are accepted, reading stops at the first character that does not fit, and a text
// without a leading number gives 0. Out-of-range values saturate as described above.
int32_t leadingIntValue(const QString& text);
int64_t leadingIntegerValue(const QString& text);
float leadingFloatValue(const QString& text);
double leadingDoubleValue(const QString& text);
