// SPDX-License-Identifier: GPL-3.0-or-later
// The number fields as widgets: listeners see only cleaned text, and the end rule applies when
// editing ends.

#include "NumberFieldWidgets.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

class NumberFieldWidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingIsCleanedBeforeListenersHear_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("afterEditing");
        const int number = static_cast<int>(NumberFieldType::NumberField);
        const int zeros = static_cast<int>(NumberFieldType::ZeroCountNumberField);
        const int start = static_cast<int>(NumberFieldType::StartDigitNumberField);
        QTest::newRow("letters after a number") << number << "7.5x"
                                                << "7.5"
                                                << "7.5";
        QTest::newRow("negative waits for the end") << number << "-2"
                                                    << "-2"
                                                    << "0";
        QTest::newRow("no number") << number << "abc"
                                   << "0"
                                   << "0";
        QTest::newRow("empty stays") << number << ""
                                     << ""
                                     << "";
        QTest::newRow("zeros") << zeros << "3z"
                               << "3"
                               << "3";
        QTest::newRow("start number below zero") << start << "-5"
                                                 << "-5"
                                                 << "0";
    }

    void typingIsCleanedBeforeListenersHear()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, afterEditing);
        NumberLineEdit field(static_cast<NumberFieldType>(type));
        field.show();
        QStringList heard;
        connect(&field, &NumberLineEdit::cleanedTextEdited, this,
            [&](const QString& text) { heard << text; });
        field.setFocus();
        field.insert(typed); // as pasted: the rule sees the whole text at once
        QCOMPARE(field.text(), shown);
        if (!typed.isEmpty())
            QCOMPARE(heard.last(), field.text());
        for (const QString& text : heard)
            QCOMPARE(typingRule(static_cast<NumberFieldType>(type), text), text);

        QSignalSpy ended(&field, &NumberLineEdit::editingEnded);
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(field.text(), afterEditing);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toString(), afterEditing);
    }

    void keyByKeyEachStepIsCleaned()
    {
        NumberLineEdit field(NumberFieldType::NumberField);
        field.show();
        field.setFocus();
        QTest::keyClicks(&field, "12a5");
        QCOMPARE(field.text(), QString("125"));
    }

    void theResolutionBoxPullsZeroToOne()
    {
        NumberComboBox box(NumberFieldType::ResolutionComboBox);
        box.addItems({ "72", "300" });
        box.show();
        QStringList heard;
        connect(&box, &NumberComboBox::cleanedTextEdited, this,
            [&](const QString& text) { heard << text; });
        box.lineEdit()->clear();
        box.setFocus();
        QTest::keyClicks(box.lineEdit(), "0");
        QCOMPARE(box.currentText(), QString("0")); // valid while typing
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        QCOMPARE(box.currentText(), QString("1"));

        box.setCurrentIndex(-1);
        box.textActivated("300"); // picked from the list
        QCOMPARE(heard.last(), QString("300"));
    }

    // "12,5" or "12.5", typed key by key or pasted where the comma is the decimal separator, is
    // 12.5: shown as the locale writes it, and told (and kept) with a point. Elsewhere the comma
    // is no part of a number, as before.
    void theLocaleDecimalSeparatorIsAccepted_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("byKeys");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shownByKeys");
        QTest::addColumn<QString>("shownPasted");
        QTest::newRow("C, comma") << "C"
                                  << "12,5"
                                  << "125"
                                  << "12"
                                  << "125"
                                  << "12";
        QTest::newRow("de_DE, comma") << "de_DE"
                                      << "12,5"
                                      << "12.5"
                                      << "12.5"
                                      << "12,5"
                                      << "12,5";
        QTest::newRow("de_DE, point") << "de_DE"
                                      << "12.5"
                                      << "12.5"
                                      << "12.5"
                                      << "12,5"
                                      << "12,5";
        QTest::newRow("fr_FR, comma") << "fr_FR"
                                      << "12,5"
                                      << "12.5"
                                      << "12.5"
                                      << "12,5"
                                      << "12,5";
        QTest::newRow("en_US, comma") << "en_US"
                                      << "12,5"
                                      << "125"
                                      << "12"
                                      << "125"
                                      << "12";
    }

    void theLocaleDecimalSeparatorIsAccepted()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, byKeys);
        QFETCH(QString, pasted);
        QFETCH(QString, shownByKeys);
        QFETCH(QString, shownPasted);
        const auto restore = qScopeGuard([previous = QLocale()] { QLocale::setDefault(previous); });
        QLocale::setDefault(QLocale(locale));
        for (const NumberFieldType type :
            { NumberFieldType::NumberField, NumberFieldType::CharSpaceField }) {
            NumberLineEdit field(type);
            field.show();
            field.setFocus();
            QStringList heard;
            connect(&field, &NumberLineEdit::cleanedTextEdited, this,
                [&](const QString& text) { heard << text; });
            QTest::keyClicks(&field, typed);
            QCOMPARE(field.text(), shownByKeys);
            QCOMPARE(heard.last(), byKeys);
            QCOMPARE(field.numberText(), byKeys);
            field.clear();
            field.insert(typed);
            QCOMPARE(field.text(), shownPasted);
            QCOMPARE(heard.last(), pasted);
            QSignalSpy ended(&field, &NumberLineEdit::editingEnded);
            QTest::keyClick(&field, Qt::Key_Return);
            QCOMPARE(field.text(), shownPasted);
            QCOMPARE(ended.last().first().toString(), pasted);

            // A number the model holds is shown as the locale writes it, and a text that already
            // shows it is left alone (the cursor of a field being typed in stays put).
            field.setNumberText(QStringLiteral("0.25"));
            QCOMPARE(field.text(), QLocale().toString(0.25));
            QCOMPARE(field.numberText(), QString("0.25"));
            field.setCursorPosition(1);
            field.setNumberText(QStringLiteral("0.25"));
            QCOMPARE(field.cursorPosition(), 1);
        }
        // The combo box, a whole number, keeps only the whole part in every locale.
        NumberComboBox box(NumberFieldType::ResolutionComboBox);
        box.show();
        box.setFocus();
        QTest::keyClicks(box.lineEdit(), "72,5");
        QCOMPARE(box.currentText(), QString("725"));
    }
};

QTEST_MAIN(NumberFieldWidgetsTest)
#include "NumberFieldWidgetsTest.moc"
