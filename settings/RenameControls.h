// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rename box of the main window as a model: the name mode, the new name or prefix and the
// suffix, the position of the running number with its leading zeros and start number, and the
// box title, which shows an example output name for the selected list row. The window binds its
// widgets to the public state, stores what the user did in it, calls the matching operation and
// then re-reads the whole state. The name template itself is built by batch/RenamePattern.h from
// renameSettings().
//
// Main thread only.

#include "RenamePattern.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// A label; a disabled label is drawn in the disabled text colour.
struct RenameLabelState {
    QString text;
    bool enabled = false;
};

struct RenameTextFieldState {
    QString text;
    QString placeholder;
    bool enabled = false;
};

// A number field of the box (its typing and end-of-editing rules are those of NumberFields.h).
struct RenameNumberFieldState {
    QString text;
    bool enabled = false;
};

// A stepper beside a number field. `value` always lies within minimum..maximum.
struct RenameStepperState {
    int64_t value = 0;
    int64_t minimum = 0;
    int64_t maximum = 0;
    int64_t increment = 1;
    bool enabled = false;
};

// One cell of the mode matrix or one item of the position pop-up.
struct RenameChoice {
    QString title;
    int32_t tag = 0;
};

struct RenameModeMatrixState {
    QList<RenameChoice> cells; // tags NameTypeKeep, NameTypeNew, NameTypePrefixSuffix
    int32_t selectedTag = NameTypeKeep;
};

struct RenamePopupState {
    QList<RenameChoice> items; // tags NumberTypeBefore, NumberTypeNone, NumberTypeAfter
    int32_t selectedTag = NumberTypeAfter;
    bool enabled = false;
};

struct RenameBoxState {
    QString title; // truncated in the middle by the view when it does not fit
    QString toolTip;
};

// The selected row of the image list, as the example needs it.
struct RenameExampleRow {
    int64_t row = 0; // 0-based position in the list; a negative row counts as no selection
    QString fileName; // last path component of the entry's file, with its extension
};

// The four text fields of the box, for controlTextDidChange().
enum class RenameField {
    FileName,
    Suffix,
    ZeroPadding,
    StartDigit,
};

class RenameControls {
public:
    // Leading zeros 0 to 9, start number 0 to 2147483647.
    static constexpr int64_t kMaximumLeadingZeros = 9;
    static constexpr int64_t kMaximumStartNumber = 2147483647;

    // The laid-out state: mode NameTypeKeep, empty name fields, number after the name, no
    // leading zeros, numbering from 1, every control of the box disabled as for mode 0, and the
    // plain box title.
    RenameControls();

    RenameModeMatrixState renameOptionMatrixOutlet;
    RenameLabelState prefixLabel;
    RenameTextFieldState fileNameTextField; // the new name (mode 1) or the prefix (mode 2)
    RenameLabelState suffixLabel;
    RenameTextFieldState suffixTextField;
    RenameLabelState addNumberLabel;
    RenamePopupState addNumberPopupButton;
    RenameLabelState zeroPaddingLabel;
    RenameNumberFieldState zeroPaddingNumberField;
    RenameStepperState zeroPaddingStepper; // 0..9
    RenameLabelState startDigitLabel;
    RenameNumberFieldState startDigitNumberField;
    RenameStepperState startDigitStepper; // 0..2147483647
    RenameBoxState RenameBoxOutlet;

    // The output format the example's extension follows (an ImageTypeCode, the Format menu's
    // choice); set it with setOutputType().
    int32_t outputType = 0;

    // The list row whose example the box title shows; none when no row is selected. The view
    // sets it when the selection changes and then calls updateRenameExampleString().
    std::optional<RenameExampleRow> selectedRow;

    // The mode matrix's action: reads renameOptionMatrixOutlet.selectedTag, enables the controls
    // for that mode, sets the placeholders of the two name fields and refreshes the example.
    void ChangeRenameOptionActions();

    // Enables (enable true; mode 1 or 2) or disables the rename controls. The suffix is enabled
    // in mode 2 only; the six number controls follow `enable` unless the position is
    // NumberTypeNone, when they are left as they are.
    void EnableDisableRenameOptions(bool enable, int32_t mode);

    // The position pop-up's action: reads addNumberPopupButton.selectedTag; the number controls
    // are enabled exactly when it is not NumberTypeNone. Refreshes the example.
    void changeAddNumberPositionPopupAction();

    // Enables or disables both number labels, both number fields and both steppers.
    void EnableDisableAddNumberControls(bool enable);

    // The steppers' actions: write the stepper's value (brought within its range) into its field
    // and refresh the example.
    void ZeroPaddingStepperControlDidChange();
    void StartDigitStepperControlDidChange();

    // A change of text in one of the four fields (already cleaned by the field's typing rule).
    // A number field's value below its limit (10 for the leading zeros, 2147483648 for the start
    // number) is copied into the stepper; a larger one puts the stepper's value back into the
    // field; an empty field changes nothing. Then the example is refreshed.
    void controlTextDidChange(RenameField field);

    // The Format menu's choice changed to `type`: the example takes its extension.
    void setOutputType(int32_t type);

    // Rewrites the box title and tool tip: the "RenameOptionTitle" text, followed, when a row is
    // selected, by the "RenameOptionTitleFormat" text with the name that row's file would get in
    // a run over the whole list, with the extension of `outputType`.
    void updateRenameExampleString();

    // Puts a number text read from a preference file into the leading-zeros or the start field
    // as if it had been typed and the field then left: the field's typing and end rules clean
    // it, a value beyond the field's limit gives way to the stepper's value, and the stepper
    // follows the field.
    void restoreNumberField(RenameField field, const QString& text);

    // The settings a conversion run captures. An empty leading-zeros field counts as 0; the start
    // number is the start field's leading whole number, brought within 0..2147483647.
    RenameSettings renameSettings() const;
};
