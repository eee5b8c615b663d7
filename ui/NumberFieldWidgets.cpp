// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberFieldWidgets.h"

#include <QSignalBlocker>
#include <algorithm>

namespace {

// Shows `cleaned` in `edit` when it differs from what was typed, keeping the cursor where the
// user was as far as the text allows.
void showCleaned(QLineEdit* edit, const QString& typed, const QString& cleaned)
{
    if (cleaned == typed)
        return;
    const int cursor = edit->cursorPosition();
    const QSignalBlocker blocker(edit);
    edit->setText(cleaned);
    edit->setCursorPosition(std::min<int>(cursor, static_cast<int>(cleaned.size())));
}

} // namespace

NumberLineEdit::NumberLineEdit(NumberFieldType type, QWidget* parent)
    : QLineEdit(parent)
    , m_type(type)
{
    connect(this, &QLineEdit::textEdited, this, &NumberLineEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &NumberLineEdit::onEditingFinished);
}

void NumberLineEdit::onTextEdited(const QString& text)
{
    const QString cleaned = typingRule(m_type, text, locale());
    showCleaned(this, text, cleaned);
    Q_EMIT cleanedTextEdited(cleaned);
}

void NumberLineEdit::onEditingFinished()
{
    const QString ended = endEditingRule(m_type, text());
    if (ended != text()) {
        const QSignalBlocker blocker(this);
        setText(ended);
    }
    Q_EMIT editingEnded(ended);
}

NumberComboBox::NumberComboBox(NumberFieldType type, QWidget* parent)
    : QComboBox(parent)
    , m_type(type)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &NumberComboBox::onTextEdited);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &NumberComboBox::onEditingFinished);
    // A value picked from the list is a change by the user too.
    connect(this, &QComboBox::textActivated, this, &NumberComboBox::onTextEdited);
}

void NumberComboBox::onTextEdited(const QString& text)
{
    const QString cleaned = typingRule(m_type, text, locale());
    showCleaned(lineEdit(), text, cleaned);
    Q_EMIT cleanedTextEdited(cleaned);
}

void NumberComboBox::onEditingFinished()
{
    const QString ended = endEditingRule(m_type, currentText());
    if (ended != currentText()) {
        const QSignalBlocker blocker(lineEdit());
        setEditText(ended);
    }
    Q_EMIT editingEnded(ended);
}
