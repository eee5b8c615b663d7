// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The validated number fields as widgets: a line edit and an editable combo box that clean what
// the user types by their member's typing rule before anyone hears of the change, and apply the
// end-of-editing rule when editing ends. The widget's locale (the default locale unless set)
// gives the decimal separator: it is shown, and accepted besides the point. The number text the
// model keeps, and that the signals carry, always has a point (numberText, setNumberText), so
// that presets and preferences read the same in every locale. Listeners connect to
// cleanedTextEdited (never to QLineEdit::textEdited, which reports the raw text). Main thread.

#include "NumberFields.h"

#include <QComboBox>
#include <QLineEdit>

// `number` (a text with a decimal point) as `locale` writes it: for the floating-point members
// the point becomes the locale's decimal separator; anything else stays as it is.
QString shownNumberText(NumberFieldType type, const QString& number, const QLocale& locale);

class NumberLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit NumberLineEdit(NumberFieldType type, QWidget* parent = nullptr);

    NumberFieldType numberFieldType() const { return m_type; }

    // The number shown, with a point; and showing one (the text is left alone when it already
    // shows that number, so that the cursor stays put while the user types).
    QString numberText() const;
    void setNumberText(const QString& number);

Q_SIGNALS:
    // The user changed the text; `text` is already cleaned and shown, and has a point.
    void cleanedTextEdited(const QString& text);
    // Editing ended (focus left or Return); the end rule has been applied.
    void editingEnded(const QString& text);

private:
    void onTextEdited(const QString& text);
    void onEditingFinished();

    NumberFieldType m_type;
};

class NumberComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit NumberComboBox(NumberFieldType type, QWidget* parent = nullptr);

    NumberFieldType numberFieldType() const { return m_type; }

    QString numberText() const;
    void setNumberText(const QString& number);

Q_SIGNALS:
    // The user typed or picked a value; `text` is already cleaned and shown, and has a point.
    void cleanedTextEdited(const QString& text);
    void editingEnded(const QString& text);

private:
    void onTextEdited(const QString& text);
    void onEditingFinished();

    NumberFieldType m_type;
};
