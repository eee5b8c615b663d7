// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Driving the window's controls as a user would, for the window tests.

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

// Picks the menu item titled `title`, as a click on it would.
inline void choose(QComboBox* menu, const QString& title)
{
    const int index = menu->findText(title);
    QVERIFY2(index >= 0, qPrintable(title));
    menu->setCurrentIndex(index);
    Q_EMIT menu->activated(index);
}

// Picks the menu item whose data is `tag`.
inline void chooseTag(QComboBox* menu, int tag)
{
    const int index = menu->findData(tag);
    QVERIFY(index >= 0);
    menu->setCurrentIndex(index);
    Q_EMIT menu->activated(index);
}

// Replaces a field's text by typing, then ends the editing.
inline void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}
