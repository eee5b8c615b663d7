// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rename box of the main window, bound to RenameControls: the name mode, the new name or
// prefix and the suffix, the position of the running number, its leading zeros and its start
// number, each number field with a stepper beside it. The box title shows the model's live
// example, shortened in the middle when it does not fit the box (the whole title is the tool
// tip). Main thread.

#include "RenameControls.h"

#include <QGroupBox>
#include <QSpinBox>

class NumberLineEdit;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The arrows beside a number field: a spin box that shows no text of its own, because the field
// next to it holds the value and its typing rules.
class RenameStepper : public QSpinBox {
    Q_OBJECT

public:
    explicit RenameStepper(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

class RenameBoxView : public QGroupBox {
    Q_OBJECT

public:
    // `rename` must outlive the view. The view shows the model's state at once.
    explicit RenameBoxView(RenameControls& rename, QWidget* parent = nullptr);
    ~RenameBoxView() override;

    // Shows the whole state of the model again, without calling any of its operations and
    // without emitting changed().
    void refresh();

    // Stores the selected list row (none without a selection), rewrites the example in the
    // title and refreshes. For the window, when the list selection or the list changes.
    void setSelectedRow(const std::optional<RenameExampleRow>& row);

    // The title the model holds, before it is shortened to fit.
    QString fullTitle() const { return m_fullTitle; }

    // The mode button whose tag is `tag` (NameTypeKeep, NameTypeNew, NameTypePrefixSuffix), or
    // null.
    QRadioButton* modeButton(int32_t tag) const;
    QLineEdit* fileNameTextField() const { return m_fileName; }
    QLineEdit* suffixTextField() const { return m_suffix; }
    QComboBox* addNumberPopupButton() const { return m_position; }
    NumberLineEdit* zeroPaddingNumberField() const { return m_zeroPadding; }
    RenameStepper* zeroPaddingStepper() const { return m_zeroPaddingStepper; }
    NumberLineEdit* startDigitNumberField() const { return m_startDigit; }
    RenameStepper* startDigitStepper() const { return m_startDigitStepper; }
    QLabel* prefixLabel() const { return m_prefixLabel; }
    QLabel* suffixLabel() const { return m_suffixLabel; }
    QLabel* addNumberLabel() const { return m_addNumberLabel; }
    QLabel* zeroPaddingLabel() const { return m_zeroPaddingLabel; }
    QLabel* startDigitLabel() const { return m_startDigitLabel; }

    // Does not grow with the title, which is shortened to whatever width the box gets.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user changed a rename setting (the model has already applied its rules).
    void changed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void modeClicked(int tag);
    void positionActivated(int index);
    void textEdited(RenameField field, const QString& text);
    void numberEditingEnded(RenameField field, const QString& text);
    void stepperChanged(RenameField field, int value);
    void finishUserAction();
    void showTitle();

    RenameControls& m_rename;
    QString m_fullTitle;
    QButtonGroup* m_modes;
    QLabel* m_prefixLabel;
    QLineEdit* m_fileName;
    QLabel* m_suffixLabel;
    QLineEdit* m_suffix;
    QLabel* m_addNumberLabel;
    QComboBox* m_position;
    QLabel* m_zeroPaddingLabel;
    NumberLineEdit* m_zeroPadding;
    RenameStepper* m_zeroPaddingStepper;
    QLabel* m_startDigitLabel;
    NumberLineEdit* m_startDigit;
    RenameStepper* m_startDigitStepper;
};
