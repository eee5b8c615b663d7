// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberFields.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace {

using T = NumberFieldType;

// What a field shows after the user typed `typed` (typing rule) and then left it (end rule).
struct EditCase {
    NumberFieldType type;
    const char16_t* typed;
    const char16_t* afterTyping;
    const char16_t* afterEnd;
};

const EditCase kEditCases[] = {
    // A number followed by anything else is cut to its leading number; a negative one stays
    // while typing and becomes 0 when editing ends.
    { T::NumberField, u"7.5x", u"7.5", u"7.5" },
    { T::NumberField, u"-2", u"-2", u"0" },
    { T::NumberField, u"", u"", u"" },
    { T::NumberField, u"12a", u"12", u"12" },
    { T::NumberField, u"abc", u"0", u"0" },
    { T::NumberField, u"-3x", u"0", u"0" },
    { T::NumberField, u"-", u"0", u"0" },
    { T::NumberField, u" \t12\n", u" \t12\n", u" \t12\n" },
    { T::NumberField, u"+4", u"+4", u"+4" },
    { T::NumberField, u".5", u".5", u".5" },
    { T::NumberField, u"1e3", u"1e3", u"1e3" },
    { T::NumberField, u"1e", u"1", u"1" },
    { T::NumberField, u"1.2.3", u"1.2", u"1.2" },
    { T::NumberField, u"0x1A", u"0", u"0" },
    { T::NumberField, u"inf", u"0", u"0" },
    { T::NumberField, u"nan", u"0", u"0" },
    { T::NumberField, u"\u0661\u0662", u"0", u"0" }, // non-ASCII digits are not digits
    { T::NumberField, u"1e400", u"1e400", u"1e400" },
    { T::NumberField, u"1e400x", u"1.7976931348623157e+308", u"1.7976931348623157e+308" },
    { T::NumberField, u"1e-400x", u"0", u"0" },
    // A resolution of 0 is a number while typing and is raised to 1 at the end.
    { T::ResolutionComboBox, u"0", u"0", u"1" },
    { T::ResolutionComboBox, u"-5", u"-5", u"1" },
    { T::ResolutionComboBox, u"72 dpi", u"72", u"72" },
    { T::ResolutionComboBox, u"7.5", u"7", u"7" },
    { T::ResolutionComboBox, u"", u"", u"1" },
    // A lone minus sign is a partial text of the offsets.
    { T::ShadowXOffsetNumberField, u"-", u"-", u"-" },
    { T::ShadowXOffsetNumberField, u"-6000", u"-6000", u"-5000" },
    { T::ShadowXOffsetNumberField, u"-6000x", u"-5000", u"-5000" },
    { T::ShadowXOffsetNumberField, u"--", u"0", u"0" },
    { T::ShadowYOffsetNumberField, u"-", u"-", u"-" },
    { T::ShadowYOffsetNumberField, u"-4999", u"-4999", u"-4999" },
    // The scale skips per-cent signs, caps valid texts too, and has no end rule.
    { T::ScaleComboBox, u"150%", u"150%", u"150%" },
    { T::ScaleComboBox, u"7000", u"6400", u"6400" },
    { T::ScaleComboBox, u"7000%", u"6400", u"6400" },
    { T::ScaleComboBox, u"abc", u"1", u"1" },
    { T::ScaleComboBox, u"0", u"0", u"0" },
    { T::ScaleComboBox, u"-5", u"-5", u"-5" },
    { T::ScaleComboBox, u"-5x", u"1", u"1" },
    { T::ScaleComboBox, u"7000x", u"6400", u"6400" },
    { T::ScaleComboBox, u" 50", u"50", u"50" }, // white space is not skipped here
    { T::ScaleComboBox, u"50 %", u"50", u"50" },
    { T::ScaleComboBox, u"99999999999999999999", u"6400", u"6400" },
    { T::PDFScaleNumberField, u"50%", u"50%", u"50%" },
    { T::PDFScaleNumberField, u"0", u"0", u"1" },
    { T::PDFScaleNumberField, u"1", u"1", u"1" },
    { T::PDFScaleNumberField, u"2", u"2", u"2" },
    { T::PDFScaleNumberField, u"50 ", u"50", u"50" },
    // Page ranges keep the leading run of digits, "-" and ",", minus a trailing doubled
    // separator or a lone one.
    { T::PageRangeNumberField, u"2--", u"2-", u"2-" },
    { T::PageRangeNumberField, u"-", u"", u"" },
    { T::PageRangeNumberField, u",", u"", u"" },
    { T::PageRangeNumberField, u"5", u"5", u"5" },
    { T::PageRangeNumberField, u"1,3-5", u"1,3-5", u"1,3-5" },
    { T::PageRangeNumberField, u"1-5,8", u"1-5,8", u"1-5,8" },
    { T::PageRangeNumberField, u"1-5,,", u"1-5,", u"1-5," },
    { T::PageRangeNumberField, u"1-,", u"1-", u"1-" },
    { T::PageRangeNumberField, u"4,-", u"4,", u"4," },
    { T::PageRangeNumberField, u"3a-4", u"3", u"3" },
    { T::PageRangeNumberField, u",5", u",5", u",5" },
    { T::PageRangeNumberField, u"  7-9", u"7-9", u"7-9" },
    { T::PageRangeNumberField, u"abc", u"", u"" },
    { T::PageRangeNumberField, u"", u"", u"" },
    // A small file size is raised to 0.5 while typing an invalid text, but dropped to 0 at the
    // end of editing.
    { T::FileSizeNumberField, u"0.3", u"0.3", u"0" },
    { T::FileSizeNumberField, u"0.3x", u"0.5", u"0.5" },
    { T::FileSizeNumberField, u"abc", u"0.5", u"0.5" },
    { T::FileSizeNumberField, u"2.5MB", u"2.5", u"2.5" },
    { T::FileSizeNumberField, u"0.5", u"0.5", u"0.5" },
    // The start number is a whole number: every odd number above 2^24 stays itself, and a
    // fraction or an exponent ends it.
    { T::StartDigitNumberField, u"16777217", u"16777217", u"16777217" },
    { T::StartDigitNumberField, u"20240101", u"20240101", u"20240101" },
    { T::StartDigitNumberField, u"2147483647", u"2147483647", u"2147483647" },
    { T::StartDigitNumberField, u"2147483649x", u"2147483649", u"2147483649" },
    { T::StartDigitNumberField, u"0.1", u"0", u"0" },
    { T::StartDigitNumberField, u"7.9", u"7", u"7" },
    { T::StartDigitNumberField, u"1e39", u"1", u"1" },
    { T::StartDigitNumberField, u"-0x", u"0", u"0" },
    { T::StartDigitNumberField, u"-1", u"-1", u"0" },
    { T::StartDigitNumberField, u"99999999999999999999x", u"9223372036854775807",
        u"9223372036854775807" },
    // Integers saturate at their kind's limits instead of wrapping.
    { T::WholeNumberField, u"99999999999x", u"2147483647", u"2147483647" },
    { T::WholeNumberField, u"-3000000000", u"-3000000000", u"0" },
    { T::ZeroCountNumberField, u"99999999999999999999x", u"9223372036854775807",
        u"9223372036854775807" },
    { T::ZeroCountNumberField, u"-3", u"-3", u"0" },
    { T::ZeroCountNumberField, u"-3x", u"0", u"0" },
    { T::ShadowXOffsetNumberField, u"-99999999999999999999x", u"-5000", u"-5000" },
    { T::PageCountNumberField, u"0", u"0", u"1" },
    { T::RotationAngleNumberField, u"-5x", u"0", u"0" },
    { T::RotationAngleNumberField, u"-5", u"-5", u"0" },
    { T::CharSpaceField, u"-1.5", u"-1.5", u"0" },
    { T::CharSpaceField, u"2.25pt", u"2.25", u"2.25" },
};

TEST(NumberFieldsTest, TypingThenEndOfEditing)
{
    for (const EditCase& c : kEditCases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(testing::Message() << "member " << static_cast<int>(c.type) << ", typed \""
                                        << typed.toStdString() << "\"");
        const QString cleaned = typingRule(c.type, typed);
        EXPECT_EQ(cleaned, QString::fromUtf16(c.afterTyping));
        // A cleaned text is stable: typing rule again leaves it as it is.
        EXPECT_EQ(typingRule(c.type, cleaned), cleaned);
        EXPECT_EQ(endEditingRule(c.type, cleaned), QString::fromUtf16(c.afterEnd));
    }
    // One change removes one character of a doubled separator, even when that leaves a lone
    // separator behind.
    EXPECT_EQ(typingRule(T::PageRangeNumberField, QStringLiteral("--")), QStringLiteral("-"));
}

// The decimal separator of the user's locale counts as a point and is written as one, in the
// floating-point members only; a locale's group separator is no decimal separator.
TEST(NumberFieldsTest, TheLocaleDecimalSeparatorCountsAsAPoint)
{
    struct Case {
        const char* locale;
        NumberFieldType type;
        const char16_t* typed;
        const char16_t* cleaned;
        double value;
    };
    const Case cases[] = {
        { "C", T::NumberField, u"12.5", u"12.5", 12.5 },
        { "C", T::NumberField, u"12,5", u"12", 12 },
        { "de_DE", T::NumberField, u"12,5", u"12.5", 12.5 },
        { "de_DE", T::NumberField, u"12.5", u"12.5", 12.5 },
        { "de_DE", T::NumberField, u"12,", u"12.", 12 }, // halfway through typing "12,5"
        { "de_DE", T::NumberField, u",5", u".5", 0.5 },
        { "de_DE", T::NumberField, u"1,5,2", u"1.5", 1.5 },
        { "de_DE", T::NumberField, u"-2,5", u"-2.5", -2.5 },
        { "de_DE", T::StartDigitNumberField, u"2,5", u"2", 2 }, // a whole number
        { "de_DE", T::FileSizeNumberField, u"0,75", u"0.75", 0.75 },
        { "de_DE", T::CharSpaceField, u"1,25pt", u"1.25", 1.25 },
        { "de_DE", T::ResolutionComboBox, u"72,5", u"72", 72 }, // whole numbers take no fraction
        { "de_DE", T::ZeroCountNumberField, u"3,5", u"3", 3 },
        { "fr_FR", T::NumberField, u"12,5", u"12.5", 12.5 },
        { "fr_FR", T::NumberField, u"7,25 cm", u"7.25", 7.25 },
        { "en_US", T::NumberField, u"12,5", u"12", 12 }, // the comma groups thousands there
        { "en_US", T::NumberField, u"12.5", u"12.5", 12.5 },
        { "ar_EG", T::NumberField, u"12\u066B5", u"12.5", 12.5 }, // the Arabic decimal separator
    };
    const QLocale previous;
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const QLocale locale(QString::fromLatin1(c.locale));
        SCOPED_TRACE(testing::Message() << c.locale << ", member " << static_cast<int>(c.type)
                                        << ", typed \"" << typed.toStdString() << "\"");
        const QString cleaned = typingRule(c.type, typed, locale);
        EXPECT_EQ(cleaned, QString::fromUtf16(c.cleaned));
        EXPECT_EQ(typingRule(c.type, cleaned, locale), cleaned);
        EXPECT_DOUBLE_EQ(leadingDoubleValue(cleaned), c.value);
        // Without a locale given, the default one applies.
        QLocale::setDefault(locale);
        EXPECT_EQ(typingRule(c.type, typed), cleaned);
        QLocale::setDefault(previous);
    }
}

// Every member of the family: its own descriptor, what an invalid text becomes, and what the end
// of editing does to a value of -1 and to a large one.
TEST(NumberFieldsTest, EveryMemberFollowsItsRow)
{
    struct Row {
        NumberFieldType type;
        const char* invalidBecomes;
        const char* minusOneEndsAs;
    };
    const Row rows[] = {
        { T::WholeNumberField, "0", "0" },
        { T::NumberField, "0", "0" },
        { T::ZeroCountNumberField, "0", "0" },
        { T::StartDigitNumberField, "0", "0" },
        { T::PageCountNumberField, "1", "1" },
        { T::FileSizeNumberField, "0.5", "0" },
        { T::ResolutionComboBox, "1", "1" },
        { T::FontSizeNumberField, "1", "1" },
        { T::RotationAngleNumberField, "0", "0" },
        { T::ShadowBlurNumberField, "0", "0" },
        { T::ShadowXOffsetNumberField, "0", "-1" }, // 0 is within the offset's bound
        { T::ShadowYOffsetNumberField, "0", "-1" },
        { T::PDFScaleNumberField, "1", "1" },
        { T::CharSpaceField, "0", "0" },
        { T::ScaleComboBox, "1", "-1" },
        { T::PageRangeNumberField, "", "-1" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "member " << static_cast<int>(row.type));
        EXPECT_EQ(numberFieldDescriptor(row.type).type, row.type);
        EXPECT_EQ(typingRule(row.type, QStringLiteral("abc")), QLatin1String(row.invalidBecomes));
        EXPECT_EQ(
            endEditingRule(row.type, QStringLiteral("-1")), QLatin1String(row.minusOneEndsAs));
        EXPECT_EQ(endEditingRule(row.type, QStringLiteral("12")), QStringLiteral("12"));
    }
}

TEST(NumberFieldsTest, ValueReadersTakeTheLeadingNumber)
{
    struct Row {
        const char16_t* text;
        int32_t intValue;
        int64_t integerValue;
        float floatValue;
        double doubleValue;
    };
    constexpr int32_t intMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t intMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t integerMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t integerMin = std::numeric_limits<int64_t>::min();
    constexpr float floatMax = std::numeric_limits<float>::max();
    constexpr double doubleMax = std::numeric_limits<double>::max();
    const Row rows[] = {
        { u"", 0, 0, 0.0f, 0.0 },
        { u"abc", 0, 0, 0.0f, 0.0 },
        { u"  -12.5abc", -12, -12, -12.5f, -12.5 },
        { u"\n+7", 7, 7, 7.0f, 7.0 },
        { u"- 5", 0, 0, 0.0f, 0.0 },
        { u"%50", 0, 0, 0.0f, 0.0 },
        { u".5", 0, 0, 0.5f, 0.5 },
        { u"1e3", 1, 1, 1000.0f, 1000.0 },
        { u"0x10", 0, 0, 0.0f, 0.0 },
        { u"0.1", 0, 0, 0.1f, 0.1 },
        { u"3000000000", intMax, 3000000000, 3e9f, 3e9 },
        { u"-2147483648", intMin, -2147483648LL, -2147483648.0f, -2147483648.0 },
        { u"-2147483649", intMin, -2147483649LL, -2147483649.0f, -2147483649.0 },
        { u"9223372036854775807", intMax, integerMax, 9223372036854775807.0f,
            9223372036854775807.0 },
        { u"-99999999999999999999", intMin, integerMin, -1e20f, -1e20 },
        { u"1e39", 1, 1, floatMax, 1e39 },
        { u"-1e999", -1, -1, -floatMax, -doubleMax },
        { u"0.000e999", 0, 0, 0.0f, 0.0 },
        { u"1e-999", 1, 1, 0.0f, 0.0 },
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf16(row.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(leadingIntValue(text), row.intValue);
        EXPECT_EQ(leadingIntegerValue(text), row.integerValue);
        EXPECT_EQ(leadingFloatValue(text), row.floatValue);
        EXPECT_EQ(leadingDoubleValue(text), row.doubleValue);
    }
}

TEST(NumberFieldsTest, LongTextsAreScannedWithoutOverflow)
{
    const QString digits(100000, u'9');
    EXPECT_EQ(typingRule(T::ZeroCountNumberField, digits), digits);
    EXPECT_EQ(leadingIntegerValue(digits), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(leadingDoubleValue(digits), std::numeric_limits<double>::max());
    const QString tiny = QStringLiteral("0.") + QString(100000, u'0') + QStringLiteral("1x");
    EXPECT_EQ(typingRule(T::NumberField, tiny), QStringLiteral("0"));
    const QString longExponent = QStringLiteral("1e") + QString(1000, u'9') + QStringLiteral("x");
    EXPECT_EQ(
        typingRule(T::CharSpaceField, longExponent), QStringLiteral("1.7976931348623157e+308"));
}

} // namespace
