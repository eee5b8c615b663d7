// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressSheet.h"

#include "Localization.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

class ProgressSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallTranslations(); }

    void aRunOfThreeFilesFillsTheBar()
    {
        QMainWindow window;
        window.resize(800, 600);
        window.show();
        std::atomic<bool> cancel { false };
        ProgressSheet sheet(&window, cancel);
        sheet.numOfFilesForConversion = 3;
        sheet.BeginProgressSheet(false);
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.windowModality(), Qt::WindowModal);
        QCOMPARE(sheet.conversionProgressIndicator()->maximum(), 5);

        sheet.ChangeProgressStatus(1);
        QCOMPARE(sheet.conversionProgressStaticText()->toolTip(), QString("Resizing 0 of 3"));
        const QStringList names { "a.jpg", "b.png", "c.tif" };
        for (int i = 0; i < 3; ++i) {
            sheet.currentProcessingPDFFileName = names[i];
            sheet.ChangeProgressStatus(3);
            QCOMPARE(sheet.conversionProgressStaticText()->toolTip(),
                QString("Resizing %1 of 3 %2").arg(i + 1).arg(names[i]));
        }
        sheet.ChangeProgressStatus(7); // not a status: nothing changes
        sheet.ChangeProgressStatus(-1);
        QCOMPARE(sheet.conversionProgressIndicator()->value(), 4);
        QCOMPARE(sheet.conversionProgressStaticText()->toolTip(), QString("Resizing 3 of 3 c.tif"));
        sheet.ChangeProgressStatus(5);
        QCOMPARE(sheet.conversionProgressIndicator()->value(), 5);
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
        window.show();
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
    }
};

QTEST_MAIN(ProgressSheetTest)
#include "ProgressSheetTest.moc"
