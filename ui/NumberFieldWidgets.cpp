// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberFieldWidgets.h"

#include <QSignalBlocker>
#include <algorithm>

namespace {

// Shows `cleaned` in `edit` when it differs from what was typed, keeping the cursor where the
// user was as far as the text allows.
void showCleaned(QLineEdit* edit, const QString& typed, const QString& cleaned)
{
    // Equal texts leave the field untouched, so the cursor and selection stay exactly as the user
    // left them.
    if (cleaned == typed)
        return;
    // The cursor is read before setText moves it to the end, then clamped to the new length: a
    // cursor at 5 in a cleaned text of 3 characters lands at 3.
    const int cursor = edit->cursorPosition();
    const QSignalBlocker blocker(edit);
    edit->setText(cleaned);
    edit->setCursorPosition(std::min<int>(cursor, static_cast<int>(cleaned.size())));
}

// The text of `edit` as a number with a point: its typing rule writes the separator as one.
QString numberIn(NumberFieldType type, const QString& shown, const QLocale& locale)
{
    return typingRule(type, shown, locale);
}

void showNumber(QLineEdit* edit, NumberFieldType type, const QString& number)
{
    // Compared in point form, so a field showing "1,5" under a comma locale matches "1.5" and
    // keeps the user's own text instead of being rewritten.
    if (numberIn(type, edit->text(), edit->locale()) == number)
        return;
    const QSignalBlocker blocker(edit);
    edit->setText(shownNumberText(type, number, edit->locale()));
}

} // namespace

QString shownNumberText(NumberFieldType type, const QString& number, const QLocale& locale)
{
    const NumberKind kind = numberFieldDescriptor(type).kind;
    // Only float and double fields have a decimal separator to localise; other kinds are shown
    // exactly as given.
    if (kind != NumberKind::Float && kind != NumberKind::Double)
        return number;
    return WithLocaleDecimalSeparator(number, locale);
}

NumberLineEdit::NumberLineEdit(NumberFieldType type, QWidget* parent)
    : QLineEdit(parent)
    , m_type(type)
{
    // textEdited comes only from user edits, not from setText, so the programmatic rewrites below
    // do not run the typing rule again.
    connect(this, &QLineEdit::textEdited, this, &NumberLineEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &NumberLineEdit::onEditingFinished);
}

QString NumberLineEdit::numberText() const
{
    return numberIn(m_type, text(), locale());
}

void NumberLineEdit::setNumberText(const QString& number)
{
    showNumber(this, m_type, number);
}

void NumberLineEdit::onTextEdited(const QString& text)
{
    // Listeners get the point form of the number, while the field shows it with the locale's
    // separator.
    const QString cleaned = typingRule(m_type, text, locale());
    showCleaned(this, text, shownNumberText(m_type, cleaned, locale()));
    Q_EMIT cleanedTextEdited(cleaned);
}

void NumberLineEdit::onEditingFinished()
{
    const QString number = numberText();
    // The end rule works on the point form; the text is rewritten only when the rule changed the
    // number, but editingEnded is emitted either way.
    const QString ended = endEditingRule(m_type, number);
    if (ended != number) {
        const QSignalBlocker blocker(this);
        setText(shownNumberText(m_type, ended, locale()));
    }
    Q_EMIT editingEnded(ended);
}

NumberComboBox::NumberComboBox(NumberFieldType type, QWidget* parent)
    : QComboBox(parent)
    , m_type(type)
{
    // Editable so numbers can be typed; NoInsert keeps typed values out of the list of choices.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &NumberComboBox::onTextEdited);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &NumberComboBox::onEditingFinished);
    // A value picked from the list is a change by the user too.
    connect(this, &QComboBox::textActivated, this, &NumberComboBox::onTextEdited);
}

QString NumberComboBox::numberText() const
{
    return numberIn(m_type, currentText(), locale());
}

void NumberComboBox::setNumberText(const QString& number)
{
    showNumber(lineEdit(), m_type, number);
}

void NumberComboBox::onTextEdited(const QString& text)
{
    const QString cleaned = typingRule(m_type, text, locale());
    showCleaned(lineEdit(), text, shownNumberText(m_type, cleaned, locale()));
    Q_EMIT cleanedTextEdited(cleaned);
}

void NumberComboBox::onEditingFinished()
{
    const QString number = numberText();
    const QString ended = endEditingRule(m_type, number);
    // As in NumberLineEdit, only a number the end rule changed is written back, with the line
    // edit's signals blocked.
    if (ended != number) {
        const QSignalBlocker blocker(lineEdit());
        setEditText(shownNumberText(m_type, ended, locale()));
    }
    Q_EMIT editingEnded(ended);
}
