// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenameControls.h"

#include "NumberFields.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// A typed leading-zeros value below this moves the stepper (clamped to its range); 10 or more is
// replaced by the stepper's current value, e.g. typing "12" while the stepper holds 3 turns the
// field back to "3".
constexpr int64_t kZeroPaddingLimit = 10;
// A typed start value below this moves the stepper (clamped to its range); any value at or above
// it is replaced by the stepper's current value.
constexpr int64_t kStartDigitLimit = 2147483648;

void setStepperValue(RenameStepperState& stepper, int64_t value)
{
    // Keeps every stepper value inside [minimum, maximum], whether it came from the stepper itself
    // or from typed text.
    stepper.value = std::clamp(value, stepper.minimum, stepper.maximum);
}

// The field limits: a value within the limit moves the stepper, a larger one is replaced by the
// stepper's value, and an empty field is left for the user to finish.
void limitNumberField(RenameNumberFieldState& field, RenameStepperState& stepper, int64_t limit)
{
    if (field.text.isEmpty())
        return;
    const int64_t value = leadingIntegerValue(field.text);
    // The field text is left as typed when the value is under the limit, so the field can show a
    // number the stepper clamped; renameSettings() clamps again for that reason.
    if (value < limit)
        setStepperValue(stepper, value);
    else
        field.text = QString::number(stepper.value);
}

} // namespace

// The steppers are filled before their fields, since each field's text is copied from its
// stepper's value, and ChangeRenameOptionActions() runs last so the enabled states, placeholders
// and box title match the initial Keep selection.
RenameControls::RenameControls()
{
    // The laid-out texts of the box, in the user's language; nothing stores them.
    renameOptionMatrixOutlet.cells = {
        //% "Keep original name"
        { qtTrId("RenameKeepOriginalName"), NameTypeKeep },
        //% "New name"
        { qtTrId("RenameNewName"), NameTypeNew },
        //% "Add prefix and suffix"
        { qtTrId("RenamePrefixSuffix"), NameTypePrefixSuffix },
    };
    renameOptionMatrixOutlet.selectedTag = NameTypeKeep;
    //% "Name:"
    prefixLabel.text = qtTrId("RenameNameLabel");
    //% "Suffix:"
    suffixLabel.text = qtTrId("RenameSuffixLabel");
    //% "Number:"
    addNumberLabel.text = qtTrId("RenameNumberLabel");
    addNumberPopupButton.items = {
        //% "Before name"
        { qtTrId("RenameNumberBefore"), NumberTypeBefore },
        //% "None"
        { qtTrId("RenameNumberNone"), NumberTypeNone },
        //% "After name"
        { qtTrId("RenameNumberAfter"), NumberTypeAfter },
    };
    addNumberPopupButton.selectedTag = NumberTypeAfter;
    //% "Leading zeros:"
    zeroPaddingLabel.text = qtTrId("RenameLeadingZerosLabel");
    zeroPaddingStepper = { 0, 0, kMaximumLeadingZeros, 1, false };
    zeroPaddingNumberField.text = QString::number(zeroPaddingStepper.value);
    //% "Start at:"
    startDigitLabel.text = qtTrId("RenameStartAtLabel");
    startDigitStepper = { 1, 0, kMaximumStartNumber, 1, false };
    startDigitNumberField.text = QString::number(startDigitStepper.value);

    // With Keep selected this disables the name controls and, since the number position starts at
    // After rather than None, the number controls too.
    ChangeRenameOptionActions();
}

void RenameControls::ChangeRenameOptionActions()
{
    const int32_t mode = renameOptionMatrixOutlet.selectedTag;
    if (mode == NameTypeNew) {
        // New enables the name field but not the suffix, because EnableDisableRenameOptions()
        // enables the suffix only in prefix-and-suffix mode.
        EnableDisableRenameOptions(true, mode);
        //% "Type new filename"
        fileNameTextField.placeholder = qtTrId("RenameNewNamePlaceholder");
        suffixTextField.placeholder.clear();
    } else if (mode == NameTypePrefixSuffix) {
        EnableDisableRenameOptions(true, mode);
        //% "Add prefix to filename"
        fileNameTextField.placeholder = qtTrId("RenamePrefixPlaceholder");
        //% "Add suffix to filename"
        suffixTextField.placeholder = qtTrId("RenameSuffixPlaceholder");
    } else {
        // Placeholders are cleared so disabled fields show no hint left from an earlier mode.
        EnableDisableRenameOptions(false, mode);
        fileNameTextField.placeholder.clear();
        suffixTextField.placeholder.clear();
    }
    // Every mode change refreshes the title so its example follows the new settings.
    updateRenameExampleString();
}

void RenameControls::EnableDisableRenameOptions(bool enable, int32_t mode)
{
    prefixLabel.enabled = enable;
    fileNameTextField.enabled = enable;
    suffixLabel.enabled = enable && mode == NameTypePrefixSuffix;
    suffixTextField.enabled = suffixLabel.enabled;
    addNumberLabel.enabled = enable;
    addNumberPopupButton.enabled = enable;
    // Without a number the number controls were already disabled by the position pop-up, and
    // they stay as they are.
    if (addNumberPopupButton.selectedTag != NumberTypeNone)
        EnableDisableAddNumberControls(enable);
}

void RenameControls::changeAddNumberPositionPopupAction()
{
    EnableDisableAddNumberControls(addNumberPopupButton.selectedTag != NumberTypeNone);
    updateRenameExampleString();
}

void RenameControls::EnableDisableAddNumberControls(bool enable)
{
    zeroPaddingLabel.enabled = enable;
    zeroPaddingNumberField.enabled = enable;
    zeroPaddingStepper.enabled = enable;
    startDigitLabel.enabled = enable;
    startDigitNumberField.enabled = enable;
    startDigitStepper.enabled = enable;
}

void RenameControls::ZeroPaddingStepperControlDidChange()
{
    // The stepper has already stored its new value; it is clamped again and copied to the field so
    // the field and the stepper agree.
    setStepperValue(zeroPaddingStepper, zeroPaddingStepper.value);
    zeroPaddingNumberField.text = QString::number(zeroPaddingStepper.value);
    updateRenameExampleString();
}

void RenameControls::StartDigitStepperControlDidChange()
{
    setStepperValue(startDigitStepper, startDigitStepper.value);
    startDigitNumberField.text = QString::number(startDigitStepper.value);
    updateRenameExampleString();
}

void RenameControls::controlTextDidChange(RenameField field)
{
    switch (field) {
    case RenameField::ZeroPadding:
        limitNumberField(zeroPaddingNumberField, zeroPaddingStepper, kZeroPaddingLimit);
        break;
    case RenameField::StartDigit:
        limitNumberField(startDigitNumberField, startDigitStepper, kStartDigitLimit);
        break;
    case RenameField::FileName:
    case RenameField::Suffix:
        break;
    }
    updateRenameExampleString();
}

// Only the two number fields are restored; other fields are ignored. The text passes through the
// typing rule and then the end-of-editing rule, and controlTextDidChange() then applies the limit
// and refreshes the title.
void RenameControls::restoreNumberField(RenameField field, const QString& text)
{
    const bool zeros = field == RenameField::ZeroPadding;
    if (!zeros && field != RenameField::StartDigit)
        return;
    const NumberFieldType type
        = zeros ? NumberFieldType::ZeroCountNumberField : NumberFieldType::StartDigitNumberField;
    (zeros ? zeroPaddingNumberField : startDigitNumberField).text
        = endEditingRule(type, typingRule(type, text));
    controlTextDidChange(field);
}

void RenameControls::setOutputType(int32_t type)
{
    outputType = type;
    updateRenameExampleString();
}

void RenameControls::updateRenameExampleString()
{
    //% "Rename"
    QString title = qtTrId("RenameOptionTitle");
    // The example is added only for a selected row with a non-negative index; otherwise the title
    // is just "Rename".
    if (selectedRow && selectedRow->row >= 0) {
        const std::string example = RenameExampleName(
            renameSettings(), selectedRow->row, selectedRow->fileName.toStdString(), outputType);
        //% " (example: %1)"
        title += qtTrId("RenameOptionTitleFormat").arg(QString::fromStdString(example));
    }
    RenameBoxOutlet.title = title;
    RenameBoxOutlet.toolTip = title;
}

RenameSettings RenameControls::renameSettings() const
{
    RenameSettings settings;
    settings.nameType = renameOptionMatrixOutlet.selectedTag;
    settings.firstText = fileNameTextField.text.toStdString();
    settings.suffix = suffixTextField.text.toStdString();
    settings.numberType = addNumberPopupButton.selectedTag;
    // The field text can be empty or hold a value under the typing limit but past the stepper's
    // maximum, so both numbers are clamped here to keep the settings within the steppers' ranges.
    settings.leadingZeros = std::clamp<int64_t>(
        leadingIntegerValue(zeroPaddingNumberField.text), 0, kMaximumLeadingZeros);
    settings.startNumber = std::clamp<int64_t>(
        leadingIntegerValue(startDigitNumberField.text), 0, kMaximumStartNumber);
    return settings;
}
