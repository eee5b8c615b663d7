// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberFields.h"

#include <array>
#include <charconv>
#include <limits>
#include <system_error>

namespace {

// Rows are indexed by the numeric value of NumberFieldType, so each row must sit at its member's
// position. For example, PageCountNumberField keeps a leading value v while typing when v > 0 and
// otherwise falls back to 1; at the end of editing, a value at or below 0 becomes "1".
// ScaleComboBox is the only row with a cap (6400), and ScaleComboBox and PageRangeNumberField are
// the rows without an end rule.
constexpr std::array<NumberFieldDescriptor, 16> kFamily { {
    // type, kind, skip, partial text, typing keep test/bound, fallback, cap,
    // end rule?, end kind, end test/bound, end value
    { NumberFieldType::WholeNumberField, NumberKind::Int, ScannerSkip::WhiteSpace, "",
        BoundTest::Above, 0, 0, std::nullopt, true, NumberKind::Integer, BoundTest::Below, 0, 0 },
    { NumberFieldType::NumberField, NumberKind::Double, ScannerSkip::WhiteSpace, "",
        BoundTest::Above, 0, 0, std::nullopt, true, NumberKind::Double, BoundTest::Below, 0, 0 },
    { NumberFieldType::ZeroCountNumberField, NumberKind::Integer, ScannerSkip::WhiteSpace, "",
        BoundTest::AtOrAbove, 0, 0, std::nullopt, true, NumberKind::Integer, BoundTest::Below, 0,
        0 },
    // The running number is a whole number: read as a float it would lose every odd number
    // above 2^24.
    { NumberFieldType::StartDigitNumberField, NumberKind::Integer, ScannerSkip::WhiteSpace, "",
        BoundTest::AtOrAbove, 0, 0, std::nullopt, true, NumberKind::Integer, BoundTest::Below, 0,
        0 },
    { NumberFieldType::PageCountNumberField, NumberKind::Integer, ScannerSkip::WhiteSpace, "",
        BoundTest::Above, 0, 1, std::nullopt, true, NumberKind::Integer, BoundTest::AtOrBelow, 0,
        1 },
    { NumberFieldType::FileSizeNumberField, NumberKind::Float, ScannerSkip::WhiteSpace, "",
        BoundTest::AtOrAbove, 0.5, 0.5, std::nullopt, true, NumberKind::Float, BoundTest::Below,
        0.5, 0 },
    { NumberFieldType::ResolutionComboBox, NumberKind::Integer, ScannerSkip::WhiteSpace, "",
        BoundTest::Above, 0, 1, std::nullopt, true, NumberKind::Integer, BoundTest::AtOrBelow, 0,
        1 },
    { NumberFieldType::FontSizeNumberField, NumberKind::Integer, ScannerSkip::WhiteSpace, "",
        BoundTest::Above, 0, 1, std::nullopt, true, NumberKind::Integer, BoundTest::AtOrBelow, 0,
        1 },
    { NumberFieldType::RotationAngleNumberField, NumberKind::Integer, ScannerSkip::WhiteSpace, "",
        BoundTest::AtOrAbove, 0, 0, std::nullopt, true, NumberKind::Integer, BoundTest::AtOrBelow,
        0, 0 },
    { NumberFieldType::ShadowBlurNumberField, NumberKind::Integer, ScannerSkip::WhiteSpace, "",
        BoundTest::AtOrAbove, 0, 0, std::nullopt, true, NumberKind::Integer, BoundTest::AtOrBelow,
        0, 0 },
    { NumberFieldType::ShadowXOffsetNumberField, NumberKind::Integer, ScannerSkip::WhiteSpace, "-",
        BoundTest::AtOrAbove, -5000, -5000, std::nullopt, true, NumberKind::Integer,
        BoundTest::AtOrBelow, -5000, -5000 },
    { NumberFieldType::ShadowYOffsetNumberField, NumberKind::Integer, ScannerSkip::WhiteSpace, "-",
        BoundTest::AtOrAbove, -5000, -5000, std::nullopt, true, NumberKind::Integer,
        BoundTest::AtOrBelow, -5000, -5000 },
    { NumberFieldType::PDFScaleNumberField, NumberKind::Integer, ScannerSkip::PercentSign, "",
        BoundTest::Above, 0, 1, std::nullopt, true, NumberKind::Integer, BoundTest::AtOrBelow, 1,
        1 },
    { NumberFieldType::CharSpaceField, NumberKind::Double, ScannerSkip::WhiteSpace, "",
        BoundTest::Above, 0, 0, std::nullopt, true, NumberKind::Double, BoundTest::Below, 0, 0 },
    { NumberFieldType::ScaleComboBox, NumberKind::Integer, ScannerSkip::PercentSign, "",
        BoundTest::Above, 0, 1, 6400, false, NumberKind::Integer, BoundTest::Below, 0, 0 },
    { NumberFieldType::PageRangeNumberField, NumberKind::Integer, ScannerSkip::WhiteSpace, "",
        BoundTest::Above, 0, 0, std::nullopt, false, NumberKind::Integer, BoundTest::Below, 0, 0 },
} };

// This is evaluated at compile time by the static_assert below, so a reordered, missing or extra
// row in kFamily stops the build.
constexpr bool familyIsInEnumOrder()
{
    for (size_t i = 0; i < kFamily.size(); ++i) {
        if (static_cast<size_t>(kFamily[i].type) != i)
            return false;
    }
    return true;
}
static_assert(familyIsInEnumOrder(), "one descriptor per member, in the order of the enum");

// This chooses between the two paths through the rules: which Scanned field holds the value, and
// whether the locale's decimal separator is rewritten before scanning.
bool isFloatingKind(NumberKind kind)
{
    return kind == NumberKind::Float || kind == NumberKind::Double;
}

// A switch over every member; the trailing false is reached only for a value outside the enum.
bool passes(BoundTest test, double value, double bound)
{
    switch (test) {
    case BoundTest::Above:
        return value > bound;
    case BoundTest::AtOrAbove:
        return value >= bound;
    case BoundTest::Below:
        return value < bound;
    case BoundTest::AtOrBelow:
        return value <= bound;
    }
    return false;
}

// Only ASCII 0 to 9 count, so digits from other scripts end a number like any other character.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Under PercentSign only '%' is skipped, so " 50" fails a whole-text scan for those members while
// "50%" passes.
bool isSkipped(ScannerSkip skip, QChar c)
{
    return skip == ScannerSkip::WhiteSpace ? c.isSpace() : c == u'%';
}

// One number found by the scanner: its extent and its value in the scanned kind (integer kinds
// in `integer`, floating-point kinds in `real`).
struct Scanned {
    // found stays false when no digit was read at the position; callers then see integer and real
    // as 0, which is the "0 when none" the rules rely on.
    bool found = false;
    qsizetype end = 0;
    int64_t integer = 0;
    double real = 0.0;
};

// Reads an optional sign and a run of decimal digits starting at `at`, saturating at [minimum,
// maximum].
Scanned scanInteger(const QString& text, qsizetype at, int64_t minimum, int64_t maximum)
{
    qsizetype i = at;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The magnitude is collected unsigned and saturates at the kind's limit, as the platform's
    // scanner answers INT_MAX or INT_MIN for numbers that do not fit.
    const uint64_t limit
        = negative ? static_cast<uint64_t>(-(minimum + 1)) + 1 : static_cast<uint64_t>(maximum);
    const qsizetype digitsStart = i;
    uint64_t magnitude = 0;
    bool saturated = false;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i].unicode() - u'0');
        // Digits after saturation are still consumed, so `end` covers the whole digit run and a
        // whole-text scan still accepts the text.
        if (saturated)
            continue;
        // This is the same test as magnitude * 10 + digit > limit, written so the product cannot
        // overflow. For the 32-bit kind and "2147483648", after 214748364 the digit 8 gives
        // (2147483647 - 8) / 10 = 214748363, which is smaller, so the value saturates at
        // 2147483647.
        if (magnitude > (limit - digit) / 10) {
            saturated = true;
            magnitude = limit;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    // A bare sign ("-" or "+") yields no number, and the sign is not treated as consumed.
    if (i == digitsStart)
        return {};
    Scanned result;
    result.found = true;
    result.end = i;
    // A negative magnitude is negated as -(m - 1) - 1 because 2^63 itself does not fit in int64_t;
    // m = 2^63 gives INT64_MIN.
    if (!negative)
        result.integer = static_cast<int64_t>(magnitude);
    else
        result.integer = magnitude == 0 ? 0 : -static_cast<int64_t>(magnitude - 1) - 1;
    return result;
}

// Converts in the precision of Real and widens to double. On out_of_range the caller's magnitude
// estimate picks the outcome: the largest finite Real for an overflow, 0 for an underflow.
template <typename Real> double toReal(const QByteArray& digits, bool overflows)
{
    Real value {};
    const auto [end, error] = std::from_chars(
        digits.constData(), digits.constData() + digits.size(), value, std::chars_format::general);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return overflows ? std::numeric_limits<Real>::max() : 0.0;
    return value;
}

// Reads sign, integer digits, an optional fraction and an optional exponent, while tracking the
// decimal position of the first significant digit. For example, "0.005" gives -2, "123.4" gives 3,
// "1e400" gives 401 and "1e-400" gives -399.
Scanned scanReal(const QString& text, qsizetype at, NumberKind kind)
{
    qsizetype i = at;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype mantissaStart = i;
    // The decimal magnitude (position of the first significant digit relative to the point) is
    // noted on the way, so that a value the conversion reports as out of range can be told apart
    // as an overflow or an underflow.
    int64_t magnitude = 0;
    bool significant = false;
    qsizetype digits = 0;
    // `digits` counts digits on both sides of the point, so "." alone or "-." is no number, while
    // "5." and ".5" are.
    for (; i < text.size() && isAsciiDigit(text[i]); ++i, ++digits) {
        if (significant || text[i] != u'0') {
            significant = true;
            ++magnitude;
        }
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size() && isAsciiDigit(text[i]); ++i, ++digits) {
            if (!significant && text[i] == u'0')
                --magnitude;
            else
                significant = true;
        }
    }
    if (digits == 0)
        return {};
    // The exponent is taken only when a digit follows 'e' and its optional sign. Otherwise the
    // number ends before 'e', so typing "1e" fails the whole-text scan and becomes "1".
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
            negativeExponent = text[j] == u'-';
            ++j;
        }
        if (j < text.size() && isAsciiDigit(text[j])) {
            int64_t exponent = 0;
            // Clamping at 1,000,000 keeps a very long exponent from overflowing `magnitude`, and
            // it still settles the choice between overflow and underflow.
            for (; j < text.size() && isAsciiDigit(text[j]); ++j)
                exponent = std::min<int64_t>(exponent * 10 + (text[j].unicode() - u'0'), 1'000'000);
            magnitude += negativeExponent ? -exponent : exponent;
            i = j;
        }
    }
    // The slice leaves out the sign, which is applied after conversion so that saturation is
    // symmetric: "-1e400" gives minus the largest finite value.
    const QByteArray ascii = text.mid(mantissaStart, i - mantissaStart).toLatin1();
    // Without a significant digit the value is zero, so "0e999" converts to 0 with no range error.
    const bool overflows = significant && magnitude > 0;
    double value = kind == NumberKind::Float ? toReal<float>(ascii, overflows)
                                             : toReal<double>(ascii, overflows);
    Scanned result;
    result.found = true;
    result.end = i;
    result.real = negative ? -value : value;
    return result;
}

// Int saturates at the 32-bit limits and Integer at the 64-bit limits; both floating-point kinds
// go through scanReal.
Scanned scanNumber(NumberKind kind, const QString& text, qsizetype at)
{
    switch (kind) {
    case NumberKind::Int:
        return scanInteger(
            text, at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    case NumberKind::Integer:
        return scanInteger(
            text, at, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    case NumberKind::Float:
    case NumberKind::Double:
        return scanReal(text, at, kind);
    }
    return {};
}

// The whole text as one number with nothing but skipped characters around it.
Scanned scanWhole(const NumberFieldDescriptor& field, const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && isSkipped(field.skip, text[i]))
        ++i;
    Scanned scanned = scanNumber(field.kind, text, i);
    if (!scanned.found)
        return {};
    i = scanned.end;
    while (i < text.size() && isSkipped(field.skip, text[i]))
        ++i;
    // Anything other than skipped characters after the number, as in "12px", rejects the whole
    // text.
    if (i != text.size())
        return {};
    return scanned;
}

// Always skips white space, whatever the member's ScannerSkip is. Under PercentSign, " 50"
// therefore still leads with 50, while "%50" has no leading number and gives 0.
Scanned leadingNumber(NumberKind kind, const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return scanNumber(kind, text, i);
}

// Used by the end rule, so a text without a number counts as 0. For PageCountNumberField an empty
// text passes "at or below 0" and becomes "1".
double leadingValueAsDouble(NumberKind kind, const QString& text)
{
    const Scanned scanned = leadingNumber(kind, text);
    return isFloatingKind(kind) ? scanned.real : static_cast<double>(scanned.integer);
}

// to_chars without a format writes the shortest text that reads back to the same value. Converting
// to float first makes a Float value such as 0.1 come out as "0.1" rather than its longer double
// expansion.
QString writeReal(NumberKind kind, double value)
{
    // Adding zero turns a negative zero into zero, so that "-0" is never written.
    value += 0.0;
    std::array<char, 64> buffer {};
    const auto [end, error] = kind == NumberKind::Float
        ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<float>(value))
        : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

// The leading value is compared as a double. For PageCountNumberField, "x" gives 0, which is not
// above 0, so the result is the fallback "1"; "-3x" also gives "1".
QString integerReplacement(const NumberFieldDescriptor& field, const QString& text)
{
    const int64_t leading = leadingNumber(field.kind, text).integer;
    int64_t value = passes(field.keepTest, static_cast<double>(leading), field.keepBound)
        ? leading
        : static_cast<int64_t>(field.fallback);
    if (field.cap && value > *field.cap)
        value = *field.cap;
    return QString::number(value);
}

// For FileSizeNumberField, "-2x" leads with -2, which is below 0.5, so the text becomes the
// fallback written as a float: "0.5".
QString realReplacement(const NumberFieldDescriptor& field, const QString& text)
{
    const double leading = leadingNumber(field.kind, text).real;
    double value = passes(field.keepTest, leading, field.keepBound) ? leading : field.fallback;
    if (field.cap && value > static_cast<double>(*field.cap))
        value = static_cast<double>(*field.cap);
    return writeReal(field.kind, value);
}

bool isPageRangeCharacter(QChar c)
{
    return isAsciiDigit(c) || c == u'-' || c == u',';
}

bool isPageRangeSeparator(QChar c)
{
    return c == u'-' || c == u',';
}

// Keeps only the leading run of digits, '-' and ',' after white space, and drops whatever follows.
// For example, " 1-3,,x" gives the run "1-3,,", which is cut to "1-3,". A lone "-" or "," becomes
// empty.
QString pageRangeTypingRule(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    qsizetype end = start;
    while (end < text.size() && isPageRangeCharacter(text[end]))
        ++end;
    QString run = text.mid(start, end - start);
    if (run.size() == 1 && isPageRangeSeparator(run[0]))
        return {};
    if (run.size() >= 2 && isPageRangeSeparator(run[run.size() - 2])
        && isPageRangeSeparator(run[run.size() - 1]))
        run.chop(1);
    return run;
}

} // namespace

// An index past the table falls back to row 1, the NumberField descriptor.
const NumberFieldDescriptor& numberFieldDescriptor(NumberFieldType type)
{
    const auto index = static_cast<size_t>(type);
    return index < kFamily.size() ? kFamily[index] : kFamily[1];
}

QString typingRule(NumberFieldType type, const QString& text)
{
    return typingRule(type, text, QLocale());
}

// For floating-point members the locale separator is replaced before scanning, so a returned text
// always carries a point. A valid text above the cap is replaced by the plain cap: for
// ScaleComboBox, "7000%" becomes "6400" and loses its percent sign.
QString typingRule(NumberFieldType type, const QString& typed, const QLocale& locale)
{
    if (type == NumberFieldType::PageRangeNumberField)
        return pageRangeTypingRule(typed);
    const NumberFieldDescriptor& field = numberFieldDescriptor(type);
    const QString text = isFloatingKind(field.kind) ? WithDecimalPoint(typed, locale) : typed;
    const Scanned whole = scanWhole(field, text);
    if (whole.found) {
        const double value
            = isFloatingKind(field.kind) ? whole.real : static_cast<double>(whole.integer);
        if (field.cap && value > static_cast<double>(*field.cap))
            return QString::number(*field.cap);
        return text;
    }
    // Only the two offset members have a partial text ("-"). A lone minus therefore stays while
    // typing, but "-x" has no leading number, and 0 is at or above -5000, so it becomes "0".
    if (text.isEmpty()
        || (!field.partialText.empty()
            && text
                == QLatin1StringView(
                    field.partialText.data(), static_cast<qsizetype>(field.partialText.size()))))
        return text;
    return isFloatingKind(field.kind) ? realReplacement(field, text)
                                      : integerReplacement(field, text);
}

// The end rule writes endValue in plain decimal. For ShadowXOffsetNumberField, "-9999" is at or
// below -5000 and becomes "-5000"; texts that fail the test, and members without a rule, come back
// unchanged.
QString endEditingRule(NumberFieldType type, const QString& text)
{
    const NumberFieldDescriptor& field = numberFieldDescriptor(type);
    if (!field.hasEndRule)
        return text;
    if (passes(field.endTest, leadingValueAsDouble(field.endKind, text), field.endBound))
        return QString::number(field.endValue);
    return text;
}

// Scanning as Int already saturates within the int32_t range, so the cast keeps the value.
int32_t leadingIntValue(const QString& text)
{
    return static_cast<int32_t>(leadingNumber(NumberKind::Int, text).integer);
}

int64_t leadingIntegerValue(const QString& text)
{
    return leadingNumber(NumberKind::Integer, text).integer;
}

// Scanning as Float saturates at the largest finite float and yields a widened float, so narrowing
// it back gives the same float.
float leadingFloatValue(const QString& text)
{
    return static_cast<float>(leadingNumber(NumberKind::Float, text).real);
}

double leadingDoubleValue(const QString& text)
{
    return leadingNumber(NumberKind::Double, text).real;
}

// Replaces every occurrence of the locale's separator string; with a comma separator "12,5"
// becomes "12.5". A locale with an empty or point separator returns the text unchanged.
QString WithDecimalPoint(const QString& text, const QLocale& locale)
{
    const QString separator = locale.decimalPoint();
    if (separator.isEmpty() || separator == QLatin1String("."))
        return text;
    return QString(text).replace(separator, QStringLiteral("."));
}

// The inverse direction: every '.' becomes the locale's separator, so any point in the text is
// exchanged, not only the first.
QString WithLocaleDecimalSeparator(const QString& text, const QLocale& locale)
{
    const QString separator = locale.decimalPoint();
    if (separator.isEmpty() || separator == QLatin1String("."))
        return text;
    return QString(text).replace(QLatin1Char('.'), separator);
}
