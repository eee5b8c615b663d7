// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressSheet.h"

#include "Localization.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

class ProgressSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallTranslations(); }

    // The count and the bar say how many files are done: a file begun names itself but counts
    // only when it ends (written or failed), so "1 of 3" means one is done.
    void aRunCountsFilesAsTheyEnd()
    {
        QMainWindow window;
        window.resize(800, 600);
        window.show();
        std::atomic<bool> cancel { false };
        ProgressSheet sheet(&window, cancel);
        sheet.numOfFilesForConversion = 3;
        sheet.BeginProgressSheet(false);
        QVERIFY(sheet.isVisible());
        QVERIFY(!sheet.isWindow()); // a panel of the window, which stays usable
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(sheet.conversionProgressIndicator()->maximum(), 3);

        struct Step {
            int code;
            const char* name; // of the file begun, for code 3
            const char* line;
            int bar;
        };
        const Step steps[] = {
            { 1, "", "0 of 3 done", 0 },
            { 3, "a.jpg", "0 of 3 done, resizing a.jpg", 0 },
            { 3, "b.png", "0 of 3 done, resizing b.png", 0 },
            { 4, "", "1 of 3 done, resizing b.png", 1 },
            { 3, "c.tif", "1 of 3 done, resizing c.tif", 1 },
            { 7, "", "1 of 3 done, resizing c.tif", 1 }, // not a status: nothing changes
            { -1, "", "1 of 3 done, resizing c.tif", 1 },
            { 0, "", "1 of 3 done, resizing c.tif", 1 },
            { 4, "", "2 of 3 done, resizing c.tif", 2 },
            { 4, "", "3 of 3 done, resizing c.tif", 3 },
            { 5, "", "3 of 3 done, resizing c.tif", 3 },
        };
        for (const Step& step : steps) {
            if (step.code == 3)
                sheet.currentProcessingPDFFileName = step.name;
            sheet.ChangeProgressStatus(step.code);
            QCOMPARE(sheet.conversionProgressStaticText()->toolTip(), QString(step.line));
            QVERIFY2(sheet.conversionProgressIndicator()->value() == step.bar, step.line);
        }
        QCOMPARE(sheet.fileProcessingIndex, 3);
        sheet.EndProgressSheet(false);
        QVERIFY(!sheet.isVisible());
        QVERIFY(sheet.conversionProgressStaticText()->text().isEmpty());
    }

    void addingCountsFoundAndAddedItems()
    {
        QMainWindow window;
        window.show();
        std::atomic<bool> cancel { false };
        ProgressSheet sheet(&window, cancel);
        sheet.BeginProgressSheet(true);
        QCOMPARE(sheet.conversionProgressIndicator()->maximum(), 0); // busy
        // A folder holding two images and a text file.
        for (const int code : { 0, 0, 3, 0, 3, 0 })
            sheet.ChangeProgressStatusWhileAdding(code);
        QCOMPARE(sheet.numOfFilesForConversion, 4);
        QCOMPARE(sheet.fileProcessingIndex, 2);
        QCOMPARE(sheet.conversionProgressStaticText()->text(),
            QString("Added 2 images of 4 items found"));
        sheet.EndProgressSheet(true);
    }

    void cancelDisablesTheButtonUntilTheNextRun()
    {
        QMainWindow window;
        auto* list = new QLineEdit(&window);
        window.setCentralWidget(list);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        std::atomic<bool> cancel { false };
        ProgressSheet sheet(&window, cancel);
        sheet.numOfFilesForConversion = 10;
        sheet.BeginProgressSheet(false);
        sheet.cancelButton()->click();
        QVERIFY(cancel.load());
        QVERIFY(!sheet.cancelButton()->isEnabled());
        QTest::keyClick(&sheet, Qt::Key_Escape); // a second cancel changes nothing
        QVERIFY(sheet.isVisible());
        cancel = false; // the run clears it when it stops
        sheet.EndProgressSheet(false);
        sheet.BeginProgressSheet(false);
        QVERIFY(sheet.cancelButton()->isEnabled());
        QVERIFY(!cancel.load());

        // Escape cancels from anywhere in the window while the sheet is shown, and only then.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(cancel.load());
        QVERIFY(!sheet.cancelButton()->isEnabled());
        cancel = false;
        sheet.EndProgressSheet(false);
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!cancel.load());
    }
};

QTEST_MAIN(ProgressSheetTest)
#include "ProgressSheetTest.moc"
