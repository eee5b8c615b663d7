// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// The alert on screen, once it is there.
QMessageBox* shownAlert()
{
    // Looks only at top-level widgets, so an alert counts once it is a visible window of its own;
    // until then the result is null, which the callers below treat as "look again later".
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Matches a button by its exact visible text; returns null when no button has that title, so
// callers must check before clicking.
QAbstractButton* buttonTitled(QMessageBox* box, const QString& title)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// Clicks the button titled `title` as soon as the alert shows; records what the alert showed.
struct Answer {
    // Explicit, so a QString cannot turn into an Answer without the constructor being named.
    explicit Answer(const QString& button)
        : title(button)
    {
    }
    // The text of the button to click, compared exactly with each button's text.
    QString title;
    QString mainText;
    QString informativeText;
    // The parent of the shown box, compared with the test window to prove the alert was attached
    // to it.
    QWidget* parent = nullptr;
    bool windowModal = false;
    bool checkBoxChecked = false;
    // When set, the alert's check box, if it has one, is ticked before the button is clicked, so a
    // test can see that a lent accessory keeps what was done to it.
    bool tickCheckBox = false;
};

// Must be called before ShowAlertSheet, which does not return until a button is clicked; the timer
// fires inside that wait and, with no alert visible yet, reschedules itself every 10 ms. The
// lambda keeps a raw pointer, so the Answer must live until the alert is answered.
void answerWhenShown(Answer* answer)
{
    QTimer::singleShot(10, [answer] {
        QMessageBox* box = shownAlert();
        if (!box) {
            answerWhenShown(answer);
            return;
        }
        answer->mainText = box->text();
        answer->informativeText = box->informativeText();
        answer->parent = box->parentWidget();
        answer->windowModal = box->windowModality() == Qt::WindowModal;
        if (answer->tickCheckBox && box->checkBox())
            box->checkBox()->setChecked(true);
        QAbstractButton* button = buttonTitled(box, answer->title);
        // On failure the macro returns from this lambda rather than from the test, so the click is
        // skipped.
        QVERIFY2(button, qPrintable("no button " + answer->title));
        button->click();
    });
}

} // namespace

class AlertSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The message under a short title keeps its width: one line when it fits a comfortable
    // reading width, otherwise wrapped at that width, never in a column as narrow as the title.
    void theMessageIsNotSqueezedUnderAShortTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("invalid size")
            << "“0” is not a valid size."
            << "Enter a number greater than zero, or choose Discard to empty the field.";
        QTest::newRow("invalid resolution") << "0 dots per inch is not a valid resolution."
                                            << "Enter a resolution from 1 to 3000 dots per inch.";
        QTest::newRow("long message")
            << "Stop?"
            << QString("Every word of this message is short but there are many. ").repeated(8);
        // Three lines: the widest one is measured, and the allowed height is three line spacings.
        QTest::newRow("lines") << "Done."
                               << "3 images could not be resized:\na-rather-long-file-name.jpg: "
                                  "the file is damaged\nb.jpg: the disk is full";
    }
    void theMessageIsNotSqueezedUnderAShortTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QMainWindow window;
        window.resize(800, 600);
        window.show();
        int labelWidth = 0;
        int labelHeight = 0;
        QFont font;
        // Queued before the call because ShowAlertSheet blocks until answered; the lambda measures
        // the label while the alert is up, then clicks OK to end the wait. Capturing locals by
        // reference is fine because it runs during that call.
        QTimer::singleShot(10, [&] {
            QMessageBox* box = shownAlert();
            QVERIFY(box);
            // QMessageBox gives the label of its informative text this object name; the message
            // passed as the second argument ends up there.
            auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel");
            QVERIFY(label);
            QCOMPARE(label->text(), message);
            labelWidth = label->width();
            // The height of the text as wrapped at the label's width.
            const QMargins margins = label->contentsMargins();
            // heightForWidth includes the label's margins, so they are taken off to leave the
            // height of the text alone.
            labelHeight = label->heightForWidth(label->width()) - margins.top() - margins.bottom();
            font = label->font();
            buttonTitled(box, "OK")->click();
        });
        ShowAlertSheet(title, message, "OK", "Discard", QString(), &window);
        const QFontMetrics metrics(font);
        const QStringList lines = message.split('\n');
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // A comfortable reading width of 70 average characters. With an average width of 7 px it
        // is 490 px: a widest line of 400 px must get a label at least 400 px wide and no more
        // lines than it has, while a 600 px line only needs a label of at least 490 px.
        const int readable = 70 * metrics.averageCharWidth();
        if (widest <= readable) {
            // Each line on one line of the alert.
            QVERIFY2(
                labelWidth >= widest, qPrintable(QString("%1 < %2").arg(labelWidth).arg(widest)));
            QVERIFY2(labelHeight <= lines.size() * metrics.lineSpacing(),
                qPrintable(QString::number(labelHeight)));
        } else {
            QVERIFY2(labelWidth >= readable,
                qPrintable(QString("%1 < %2").arg(labelWidth).arg(readable)));
        }
    }

    void buttonCodesOnTheMainThread_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<qint64>("code");
        // The button's position decides the code: first 1, second 0, third -1.
        QTest::newRow("default") << "Replace" << qint64(1);
        QTest::newRow("alternate") << "Keep Both" << qint64(0);
        QTest::newRow("other") << "Stop" << qint64(-1);
    }
    void buttonCodesOnTheMainThread()
    {
        QFETCH(QString, button);
        QFETCH(qint64, code);
        QMainWindow window;
        window.show();
        Answer answer(button);
        answerWhenShown(&answer);
        const int64_t result = ShowAlertSheet(
            "photo.jpg exists", "50% of %@ %1 <b>", "Replace", "Keep Both", "Stop", &window);
        QCOMPARE(result, code);
        // A sheet on the window; texts shown literally.
        QCOMPARE(answer.parent, &window);
        QVERIFY(answer.windowModal);
        QCOMPARE(answer.mainText, QString("photo.jpg exists"));
        QCOMPARE(answer.informativeText, QString("50% of %@ %1 <b>"));
    }

    // Escape, Return and closing the alert all give the safe answer, whichever button it is.
    void everyKeyGivesTheSafeAnswer_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<qint64>("safe");
        QTest::addColumn<QString>("safeTitle");
        QTest::addColumn<qint64>("code");
        const QStringList ways { "Escape", "Return", "close" };
        struct Row {
            const char* name;
            QStringList buttons;
            qint64 safe;
            const char* safeTitle;
            qint64 code;
        };
        // A row gives the three titles, the safe code passed in, the title expected on the default
        // button and the code expected back. With an empty first title the alert gets an OK
        // button; in the last row the safe code names an empty third button, and the first button
        // stands in for it.
        const Row rows[] = {
            { "OK alone", { "", "", "" }, kAlertDefaultReturn, "OK", 1 },
            { "cancel first", { "Cancel", "OK", "" }, kAlertDefaultReturn, "Cancel", 1 },
            { "OK before an action", { "OK", "Open Folder", "" }, kAlertDefaultReturn, "OK", 1 },
            { "no second", { "Replace", "No", "" }, kAlertAlternateReturn, "No", 0 },
            { "stop third", { "Replace", "Keep Both", "Stop" }, kAlertOtherReturn, "Stop", -1 },
            { "a missing button stands for the first", { "OK", "", "" }, kAlertOtherReturn, "OK",
                1 },
        };
        for (const Row& row : rows) {
            for (const QString& way : ways) {
                // The tag is "name, way"; the test reads the way back as the text after the last
                // ", ".
                QTest::addRow("%s, %s", row.name, qPrintable(way))
                    << row.buttons << row.safe << QString(row.safeTitle) << row.code;
            }
        }
    }
    void everyKeyGivesTheSafeAnswer()
    {
        QFETCH(QStringList, buttons);
        QFETCH(qint64, safe);
        QFETCH(QString, safeTitle);
        QFETCH(qint64, code);
        // Taking the last section keeps this working even if a row name contained a comma.
        const QString way = QString::fromLatin1(QTest::currentDataTag()).section(", ", -1);
        QMainWindow window;
        window.show();
        QString defaultTitle;
        bool answered = false;
        // A std::function is used so the lambda can reschedule itself by capturing its own
        // variable by reference; an auto lambda could not name itself.
        std::function<void()> answer = [&] {
            QMessageBox* box = shownAlert();
            if (!box) {
                QTimer::singleShot(10, answer);
                return;
            }
            // Read before the alert is dismissed, while the box and its buttons still exist.
            defaultTitle = box->defaultButton() ? box->defaultButton()->text() : QString();
            answered = true;
            if (way == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (way == "Return")
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->close();
        };
        QTimer::singleShot(10, answer);
        const int64_t result = ShowAlertSheet(
            "Question", "", buttons[0], buttons[1], buttons[2], &window, AlertKind::Warning, safe);
        QVERIFY(answered);
        QCOMPARE(result, code);
        QCOMPARE(defaultTitle, safeTitle); // drawn as the default button
    }

    // ShowAlertSheet called from another thread must hold that thread until the answer comes,
    // while the main thread keeps processing events so the queued answer can click.
    void aWorkerWaitsForTheAnswer()
    {
        QMainWindow window;
        window.show();
        Answer answer("No");
        answerWhenShown(&answer);
        std::atomic<bool> returned { false };
        // 99 is none of the button codes, so a result that was never written would fail the
        // comparison.
        int64_t result = 99;
        std::thread worker([&] {
            // The worker writes the result; it is read only after join, which orders the write
            // before the read.
            result = ShowAlertSheet("Invalid width", "", "OK", "No", "", &window);
            returned = true;
        });
        // The main thread keeps running events while the worker waits.
        QTRY_VERIFY_WITH_TIMEOUT(returned.load(), 5000);
        worker.join();
        QCOMPARE(result, int64_t(0));
        QCOMPARE(answer.parent, &window);
    }

    void theAccessoryIsLentAndKeepsItsState()
    {
        QMainWindow window;
        window.show();
        // Owned by the window, as the window's own "do not show again" box is; lent twice.
        QPointer<QCheckBox> doNotShow = new QCheckBox("Do not show this again", &window);
        // Ticked in the first round only; the second round checks that the tick stays when nothing
        // touches it.
        for (bool tick : { true, false }) {
            Answer answer("OK");
            answer.tickCheckBox = tick;
            answerWhenShown(&answer);
            QCOMPARE(ShowAlertSheetWithAccessory(
                         "Done", "3 images resized", "OK", "Open Folder", "", &window, doNotShow),
                int64_t(1));
            // Deletions the alert left behind must not take the box with them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(doNotShow);
            QCOMPARE(doNotShow->isChecked(), true); // ticked once, kept
            QCOMPARE(doNotShow->parentWidget(), &window);
        }
    }

    void withoutAWindowTheActiveOneIsUsed()
    {
        QMainWindow window;
        window.show();
        // QTRY_COMPARE waits for the window system to make the window active before the alert
        // looks for it.
        QApplication::setActiveWindow(&window);
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        Answer answer("OK");
        answerWhenShown(&answer);
        // No parent is passed, so the alert attaches to the active window, which the parent check
        // below confirms.
        QCOMPARE(ShowAlertSheet("", "", "", "", "", nullptr), int64_t(1)); // a plain OK button
        QCOMPARE(answer.parent, &window);
    }
};

// Creates the QApplication the widgets need and runs every private slot as a test.
QTEST_MAIN(AlertSheetTest)
#include "AlertSheetTest.moc"
