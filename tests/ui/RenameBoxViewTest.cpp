// SPDX-License-Identifier: GPL-3.0-or-later
// The rename box through its widgets: what each mode enables, the example in the title, the
// number fields and their steppers, and the title shortened to the box's width.

#include "RenameBoxView.h"

#include "Localization.h"
#include "NumberFieldWidgets.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Picks the item with `tag` in the position menu with the arrow keys, as a user would.
void choosePosition(QComboBox* menu, int32_t tag)
{
    const int target = menu->findData(tag);
    QVERIFY(target >= 0);
    menu->setFocus();
    while (menu->currentIndex() != target) {
        const int before = menu->currentIndex();
        QTest::keyClick(menu, before < target ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(menu->currentIndex() != before);
    }
}

// Clicks the round mark of a mode button (a click beside its text would miss it).
void clickMode(RenameBoxView& view, int32_t tag)
{
    QRadioButton* button = view.modeButton(tag);
    QVERIFY(button);
    QTest::mouseClick(
        button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
}

// Replaces the text of `field` by typing `text`.
void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

class RenameBoxViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("KESTRANE_CONFIG_DIR", m_config.path().toUtf8());
        InstallTranslations();
    }

    void init()
    {
        m_rename = std::make_unique<RenameControls>();
        m_view = std::make_unique<RenameBoxView>(*m_rename);
        m_view->resize(380, m_view->sizeHint().height());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        m_view.reset();
        m_rename.reset();
    }

    void objectNamesAreTheOutletNames()
    {
        for (const char* name : { "fileNameTextField", "suffixTextField", "addNumberPopupButton",
                 "zeroPaddingNumberField", "zeroPaddingStepper", "startDigitNumberField",
                 "startDigitStepper", "renameOptionMatrixOutlet", "prefixLabel" }) {
            QVERIFY2(m_view->findChild<QWidget*>(name), name);
        }
        QCOMPARE(m_view->objectName(), QString("RenameBoxOutlet"));
        QCOMPARE(m_view->modeButton(NameTypeNew)->text().remove('&'), QString("New name"));
        QCOMPARE(m_view->prefixLabel()->buddy(), m_view->fileNameTextField());
    }

    void modesEnableTheirFields_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("position"); // 0: leave the menu as it is
        QTest::addColumn<int>("thenMode"); // -1: no second mode change
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("suffix");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<QString>("namePlaceholder");

        QTest::newRow("keep") << int(NameTypeKeep) << 0 << -1 << false << false << false << false
                              << "";
        QTest::newRow("new name") << int(NameTypeNew) << 0 << -1 << true << false << true << true
                                  << "Type new filename";
        QTest::newRow("prefix and suffix") << int(NameTypePrefixSuffix) << 0 << -1 << true << true
                                           << true << true << "Add prefix to filename";
        QTest::newRow("new name without number")
            << int(NameTypeNew) << int(NumberTypeNone) << -1 << true << false << true << false
            << "Type new filename";
        QTest::newRow("number before") << int(NameTypePrefixSuffix) << int(NumberTypeBefore) << -1
                                       << true << true << true << true << "Add prefix to filename";
        // Leaving the modes and coming back must not switch on the numbers the menu turned off.
        QTest::newRow("no number survives keep")
            << int(NameTypeNew) << int(NumberTypeNone) << int(NameTypeKeep) << false << false
            << false << false << "";
        QTest::newRow("back to new name after keep")
            << int(NameTypeKeep) << 0 << int(NameTypeNew) << true << false << true << true
            << "Type new filename";
    }

    void modesEnableTheirFields()
    {
        QFETCH(int, mode);
        QFETCH(int, position);
        QFETCH(int, thenMode);
        QFETCH(bool, name);
        QFETCH(bool, suffix);
        QFETCH(bool, menu);
        QFETCH(bool, numbers);
        QFETCH(QString, namePlaceholder);

        QSignalSpy changed(m_view.get(), &RenameBoxView::changed);
        clickMode(*m_view, mode);
        if (position != 0)
            choosePosition(m_view->addNumberPopupButton(), position);
        if (thenMode >= 0)
            clickMode(*m_view, thenMode);
        const int shownMode = thenMode >= 0 ? thenMode : mode;

        QVERIFY(m_view->modeButton(shownMode)->isChecked());
        QCOMPARE(m_rename->renameOptionMatrixOutlet.selectedTag, shownMode);
        QVERIFY(changed.size() >= 1);
        QCOMPARE(m_view->fileNameTextField()->isEnabled(), name);
        QCOMPARE(m_view->prefixLabel()->isEnabled(), name);
        QCOMPARE(m_view->fileNameTextField()->placeholderText(), namePlaceholder);
        QCOMPARE(m_view->suffixTextField()->isEnabled(), suffix);
        QCOMPARE(m_view->suffixLabel()->isEnabled(), suffix);
        QCOMPARE(m_view->addNumberPopupButton()->isEnabled(), menu);
        QCOMPARE(m_view->addNumberLabel()->isEnabled(), menu);
        for (QWidget* control : std::initializer_list<QWidget*> { m_view->zeroPaddingLabel(),
                 m_view->zeroPaddingNumberField(), m_view->zeroPaddingStepper(),
                 m_view->startDigitLabel(), m_view->startDigitNumberField(),
                 m_view->startDigitStepper() }) {
            QCOMPARE(control->isEnabled(), numbers);
        }
    }

    void typingShowsTheExampleInTheTitle()
    {
        m_view->setSelectedRow(RenameExampleRow { 4, "IMG_0042.JPG" });
        QCOMPARE(m_view->fullTitle(), QString("Rename (example: IMG_0042.JPG)"));

        QSignalSpy changed(m_view.get(), &RenameBoxView::changed);
        clickMode(*m_view, NameTypeNew);
        m_view->fileNameTextField()->setFocus();
        QTest::keyClicks(m_view->fileNameTextField(), "50% off");
        QCOMPARE(changed.size(), 1 + 7);
        QCOMPARE(m_rename->fileNameTextField.text, QString("50% off"));
        // The fifth row, numbered from 1, after the name.
        QCOMPARE(m_view->fullTitle(), QString("Rename (example: 50% off5.JPG)"));
        QCOMPARE(m_view->toolTip(), m_view->fullTitle());
        QCOMPARE(m_view->title(), m_view->fullTitle());
        // Typing goes on where the cursor was, although each key refreshes the view.
        QCOMPARE(m_view->fileNameTextField()->cursorPosition(), 7);

        clickMode(*m_view, NameTypePrefixSuffix);
        m_view->suffixTextField()->setFocus();
        QTest::keyClicks(m_view->suffixTextField(), "_s");
        QCOMPARE(m_view->fullTitle(), QString("Rename (example: 50% offIMG_0042_s5.JPG)"));

        m_view->setSelectedRow(std::nullopt);
        QCOMPARE(m_view->title(), QString("Rename"));
    }

    void anAmpersandInTheExampleIsShownAsItIs()
    {
        m_view->setSelectedRow(RenameExampleRow { 0, "R&D.png" });
        QCOMPARE(m_view->fullTitle(), QString("Rename (example: R&D.png)"));
        // A group box reads a single "&" as a mnemonic marker and would hide it.
        QCOMPARE(m_view->title(), QString("Rename (example: R&&D.png)"));
    }

    void steppersAndFieldsStayTogether()
    {
        clickMode(*m_view, NameTypeNew);
        NumberLineEdit* zeros = m_view->zeroPaddingNumberField();
        RenameStepper* zeroStepper = m_view->zeroPaddingStepper();

        zeroStepper->stepBy(3);
        QCOMPARE(zeros->text(), QString("3"));
        QCOMPARE(m_rename->zeroPaddingStepper.value, 3);

        // "1" moves the stepper; "12" is above nine leading zeros and goes back to it.
        retype(zeros, "12");
        QCOMPARE(zeros->text(), QString("1"));
        QCOMPARE(zeroStepper->value(), 1);
        QCOMPARE(m_rename->zeroPaddingNumberField.text, QString("1"));

        // Letters are cleaned before the model hears of them.
        retype(zeros, "7x");
        QCOMPARE(zeros->text(), QString("7"));
        QCOMPARE(zeroStepper->value(), 7);

        // The arrow keys in the field move its stepper, within the stepper's range.
        QTest::keyClick(zeros, Qt::Key_Up);
        QTest::keyClick(zeros, Qt::Key_Up);
        QTest::keyClick(zeros, Qt::Key_Up);
        QCOMPARE(zeroStepper->value(), 9);
        QCOMPARE(zeros->text(), QString("9"));

        // An emptied field leaves the stepper alone.
        retype(zeros, "");
        QCOMPARE(zeros->text(), QString());
        QCOMPARE(zeroStepper->value(), 9);

        NumberLineEdit* start = m_view->startDigitNumberField();
        retype(start, "2147483647");
        QCOMPARE(m_view->startDigitStepper()->value(), 2147483647);
        m_view->startDigitStepper()->stepBy(1);
        QCOMPARE(start->text(), QString("2147483647"));

        // A pasted negative start number is pulled to 0 when editing ends.
        QGuiApplication::clipboard()->setText("-5");
        start->selectAll();
        QTest::keySequence(start, QKeySequence::Paste);
        QCOMPARE(start->text(), QString("-5"));
        QTest::keyClick(start, Qt::Key_Return);
        QCOMPARE(start->text(), QString("0"));
        QCOMPARE(m_rename->startDigitNumberField.text, QString("0"));
        QCOMPARE(m_view->startDigitStepper()->value(), 0);
    }

    void theStepperArrowsRespondToTheMouse()
    {
        clickMode(*m_view, NameTypeNew);
        RenameStepper* stepper = m_view->startDigitStepper();
        QVERIFY(stepper->width() < m_view->startDigitNumberField()->width());
        // The upper arrow is in the upper half of the box.
        QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 4));
        QCOMPARE(m_view->startDigitNumberField()->text(), QString("2"));
    }

    void aLongTitleIsShortenedInTheMiddle()
    {
        const QString name = QString("a").repeated(120) + "_tail.jpg";
        m_view->setSelectedRow(RenameExampleRow { 0, name });
        const QString full = "Rename (example: " + name + ")";
        QCOMPARE(m_view->fullTitle(), full);
        QCOMPARE(m_view->toolTip(), full);

        const auto check = [&](int width) {
            m_view->resize(width, m_view->height());
            QCOMPARE(m_view->width(), width);
            const QString shown = m_view->title();
            QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
            QVERIFY(shown.startsWith("Rename ("));
            QVERIFY(shown.endsWith("_tail.jpg)"));
            QVERIFY(m_view->fontMetrics().horizontalAdvance(shown) <= width);
        };
        check(300);
        m_view->resize(m_view->fontMetrics().horizontalAdvance(full) * 2, m_view->height());
        QCOMPARE(m_view->title(), full);
        // The box can shrink again: its minimum does not follow the title.
        QVERIFY(m_view->minimumSizeHint().width() < 300);
        check(300);
    }

    // Closing the window while a number field is being edited ends that editing during the
    // view's destruction, which must not reach the model through the half-destroyed view.
    void destroyingTheBoxWhileANumberIsEditedLeavesTheModel()
    {
        clickMode(*m_view, NameTypeNew);
        QGuiApplication::clipboard()->setText("-5");
        m_view->startDigitNumberField()->setFocus();
        m_view->startDigitNumberField()->selectAll();
        QTest::keySequence(m_view->startDigitNumberField(), QKeySequence::Paste);
        QCOMPARE(m_rename->startDigitNumberField.text, QString("-5"));
        m_view.reset();
        QCOMPARE(m_rename->startDigitNumberField.text, QString("-5"));
    }

private:
    QTemporaryDir m_config;
    std::unique_ptr<RenameControls> m_rename;
    std::unique_ptr<RenameBoxView> m_view;
};

QTEST_MAIN(RenameBoxViewTest)
#include "RenameBoxViewTest.moc"
