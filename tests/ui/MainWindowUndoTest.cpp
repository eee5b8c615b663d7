// SPDX-License-Identifier: GPL-3.0-or-later
// The window's Undo Last Run: enabled once a run wrote a journal, confirmed by an alert whose
// Escape, Return and close change nothing, and undoing the run when confirmed.

#include "BatchController.h"
#include "Localization.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "PrivateTrash.h"
#include "RunJournal.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class MainWindowUndoTest : public QObject {
    Q_OBJECT

    // Two photos converted in a window over older files of the same names in `destination`.
    static std::unique_ptr<MainWindow> runOverOlderFiles(
        const QTemporaryDir& config, const QTemporaryDir& sources, const QTemporaryDir& destination)
    {
        qputenv("KESTRANE_CONFIG_DIR", config.path().toUtf8());
        QStringList paths;
        for (int i = 0; i < 2; ++i) {
            QImage image(60, 40, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 90, 200, 200));
            const QString name = QStringLiteral("photo%1.jpg").arg(i + 1);
            if (!image.save(QDir(sources.path()).filePath(name), "JPEG", 90))
                return nullptr;
            paths << QDir(sources.path()).filePath(name);
            writeFile(QDir(destination.path()).filePath(name), "older " + name.toUtf8());
        }

        auto window = std::make_unique<MainWindow>();
        MainWindow& w = *window;
        w.makeConverter = [] { return FileConverter(ConvertInProcess); };
        w.makeProbe = [] { return ImageProbe(ProbeInProcess); };
        w.openFolder = [](const QString&) { return true; };
        w.show();
        w.settings().destination.SetDestinationURL(destination.path());
        w.settings().destination.useAsDestinationFolderCheckBox.checked = true;
        w.settings().general.overwriteExistingCheckButton.checked = true;
        w.openFiles(paths);
        if (!w.waitUntilIdle(30000) || w.validateMenuItem(w.undoLastRunMenuItem)) // no run yet
            return nullptr;
        w.doNotShowAlertCheckBox()->setChecked(true); // no completion message for a clean run
        w.ConvertAll();
        if (!w.waitUntilIdle(60000) || w.lastRunReport().written != 2
            || w.lastRunReport().trashed.size() != 2)
            return nullptr;
        return window;
    }

    // Undo Last Run, confirmed from the keyboard; what the alert with the result says.
    static QString confirmUndo(MainWindow& w)
    {
        QString told;
        answerWhenShown([&](QMessageBox* box) {
            QAbstractButton* undo = buttonNamed(box, QStringLiteral("Undo"));
            QVERIFY(undo);
            QTest::keyClick(box, Qt::Key_Tab);
            if (!undo->hasFocus())
                undo->setFocus(Qt::TabFocusReason);
            QTest::keyClick(undo, Qt::Key_Space);
            answerWhenShown([&](QMessageBox* result) {
                told = result->text() + "\n" + result->informativeText();
                QTest::keyClick(result, Qt::Key_Escape);
            });
        });
        w.undoLastRunMenuItem->trigger();
        w.waitUntilIdle(60000); // the result is answered meanwhile
        return told;
    }

private Q_SLOTS:
    void initTestCase() { InstallTranslations(); }

    void undoLastRun_data()
    {
        QTest::addColumn<QString>("firstAnswer");
        for (const char* way : { "Escape", "Return", "close" })
            QTest::addRow("%s changes nothing, then Undo undoes", way) << QString(way);
    }
    // Two photos converted over older files of the same names: after the run Undo Last Run is
    // on; its alert says what it will do, and dismissing it changes nothing; confirming removes
    // the outputs and puts the older files back, and the command goes off.
    void undoLastRun()
    {
        QFETCH(QString, firstAnswer);
        QTemporaryDir config;
        QTemporaryDir sources;
        QTemporaryDir destination;
        const std::unique_ptr<MainWindow> window = runOverOlderFiles(config, sources, destination);
        QVERIFY(window);
        MainWindow& w = *window;
        const QString first = QDir(destination.path()).filePath(QStringLiteral("photo1.jpg"));
        const QString second = QDir(destination.path()).filePath(QStringLiteral("photo2.jpg"));
        const QByteArray written = readFile(first);
        QVERIFY(written.startsWith("\xff\xd8"));
        QVERIFY(w.undoLastRunMenuItem->isEnabled());
        const std::filesystem::path journal = w.lastRunReport().journal;
        QCOMPARE(journal.parent_path(), PrivateTrash::instance().journals());

        QString asked;
        answerWhenShown([&](QMessageBox* box) {
            asked = box->text() + "\n" + box->informativeText();
            if (firstAnswer == QLatin1String("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (firstAnswer == QLatin1String("Return"))
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->close();
        });
        w.undoLastRunMenuItem->trigger();
        QVERIFY(w.waitUntilIdle(30000));
        QVERIFY2(asked.contains("Undo the last run?"), qPrintable(asked));
        QVERIFY2(asked.contains("2 files written by the run will be removed, and 2 files that it "
                                "replaced will be put back from the Trash"),
            qPrintable(asked));
        QCOMPARE(readFile(first), written);
        JournalContents contents;
        QVERIFY(ReadJournal(journal, contents, nullptr));
        QVERIFY(!contents.undone);
        QVERIFY(w.undoLastRunMenuItem->isEnabled());

        // Confirmed from the keyboard: the Undo button takes the focus and Space presses it.
        const QString told = confirmUndo(w);
        QVERIFY2(told.startsWith("The last run was undone\n"), qPrintable(told));
        QVERIFY2(told.contains("outputs removed: 2 of 2, replaced files put back: 2 of 2"),
            qPrintable(told));
        QCOMPARE(readFile(first), QByteArray("older photo1.jpg"));
        QCOMPARE(readFile(second), QByteArray("older photo2.jpg"));
        QVERIFY(!w.undoLastRunMenuItem->isEnabled());
        QVERIFY(ReadJournal(journal, contents, nullptr));
        QVERIFY(contents.undone);
    }

    // The Trash emptied of one of the files that the run replaced: Undo Last Run leaves that
    // output, the only copy left of its picture, says why, and undoes the other.
    void undoKeepsAnOutputWhoseReplacedFileIsGone()
    {
        QTemporaryDir config;
        QTemporaryDir sources;
        QTemporaryDir destination;
        const std::unique_ptr<MainWindow> window = runOverOlderFiles(config, sources, destination);
        QVERIFY(window);
        const QString first = QDir(destination.path()).filePath(QStringLiteral("photo1.jpg"));
        const QString second = QDir(destination.path()).filePath(QStringLiteral("photo2.jpg"));
        const QByteArray written = readFile(first);
        for (const TrashEntry& entry : window->lastRunReport().trashed) {
            if (entry.original.filename() == "photo1.jpg") {
                std::filesystem::remove(entry.file);
                std::filesystem::remove(entry.info);
            }
        }

        const QString told = confirmUndo(*window);
        QVERIFY2(told.startsWith("The last run was partly undone\n"), qPrintable(told));
        QVERIFY2(told.contains(first + ": left in place: the file it replaced cannot be put back ("
                     + first + " is no longer in the Trash)"),
            qPrintable(told));
        QVERIFY2(told.contains("outputs removed: 1 of 2, replaced files put back: 1 of 2; "
                               "problems: 1"),
            qPrintable(told));
        QCOMPARE(readFile(first), written);
        QCOMPARE(readFile(second), QByteArray("older photo2.jpg"));
    }
};

QTEST_MAIN(MainWindowUndoTest)
#include "MainWindowUndoTest.moc"
