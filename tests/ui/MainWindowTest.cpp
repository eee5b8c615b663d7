// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a user would: commands and their enabling, adding real files through
// the background thread and worker processes, converting them behind the progress sheet, cancel,
// the completion alert, the options alert raised by a run, and the preferences at close.

#include "MainWindow.h"

#include "DestinationOptionsView.h"
#include "GeneralOptionsView.h"
#include "ImageTable.h"
#include "ImageTypes.h"
#include "Localization.h"
#include "ManualWindow.h"
#include "MessageBoxes.h"
#include "NumberFieldWidgets.h"
#include "PreferenceFile.h"
#include "PresetsDialog.h"
#include "PreviewPane.h"
#include "PrivateTrash.h"
#include "ProgressSheet.h"
#include "RenameBoxView.h"
#include "RenamePattern.h"
#include "ResizeOptionsView.h"
#include "WidgetDriving.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small real images, each a little different so that their sizes sort.
QStringList makeImages(
    const QString& folder, int count, const QString& stem = QStringLiteral("photo"))
{
    // Image i is (40 + 10i) × (30 + 5i) pixels, filled with hue 40i modulo 360, and saved at JPEG
    // quality 90 as stem followed by i + 1. With the defaults and count 3 that gives photo1.jpg at
    // 40×30, photo2.jpg at 50×35 and photo3.jpg at 60×40, so each later image is larger in both
    // directions.
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QImage image(40 + 10 * i, 30 + 5 * i, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 40) % 360, 200, 200));
        const QString path = QDir(folder).filePath(QStringLiteral("%1%2.jpg").arg(stem).arg(i + 1));
        // A failed save ends the whole test program through qFatal, not only the current test,
        // because callers use the returned paths without checking that the files exist.
        if (!image.save(path, "JPEG", 90))
            qFatal("cannot write %s", qPrintable(path));
        // Paths come back in creation order. That is also name order only up to nine images:
        // sorted by name, photo10.jpg comes before photo2.jpg.
        paths << path;
    }
    return paths;
}

QStringList filesIn(const QString& folder)
{
    // Only plain files are listed, hidden ones included, sorted by name; sub-folders are left out.
    // A dot-file left in a destination would therefore show up in the exact list comparisons the
    // tests make. Tests that expect sub-folders list each one through its own path.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Answers an alert without choosing a button, as a user in a hurry does.
void dismiss(QMessageBox* box, const QString& way)
{
    // way is one of the three strings the data rows use. Escape and Return reach the box as key
    // presses; anything else closes the box as its window's close control would.
    if (way == QLatin1String("Escape"))
        QTest::keyClick(box, Qt::Key_Escape);
    else if (way == QLatin1String("Return"))
        QTest::keyClick(box, Qt::Key_Return);
    else
        box->close();
}

// Clicks the preset button of the window's resize options, then runs `act` on the presets
// dialog once it shows; a dialog still open after `act` is cancelled.
void withPresetsDialog(MainWindow& window, const std::function<void(PresetsDialog*)>& act)
{
    // The click below is expected to return only once the presets dialog has closed, so the work
    // on the dialog is done from a timer that fires inside the dialog's own event loop. poll looks
    // at the active modal widget and retries every 10 ms until it is a visible PresetsDialog. It
    // then runs act once and cancels the dialog if act left it open, which lets the click return.
    bool over = false;
    bool acted = false;
    std::function<void()> poll = [&] {
        if (over)
            return;
        auto* dialog = qobject_cast<PresetsDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(10, poll);
            return;
        }
        acted = true;
        act(dialog);
        if (dialog->isVisible())
            dialog->cancelButton()->click();
    };
    QTimer::singleShot(0, poll);
    window.resizeOptionsView()->savePresetButton()->click();
    // over is set once the click has returned, so a poll still queued after that point does
    // nothing.
    over = true;
    // If the click came back without poll ever finding the dialog, acted is still false and the
    // calling test fails here.
    QVERIFY2(acted, "the presets dialog did not show");
}

void typePresetName(PresetsDialog* dialog, const QString& name)
{
    // The preset name goes into the editable combo box's line edit. Select all followed by
    // Backspace empties the field as a user would. For an empty name keyClicks then types nothing
    // and the field stays empty, which the empty-name alert needs.
    QLineEdit* field = dialog->PresetNameComboboxOutlet()->lineEdit();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, name);
}

QByteArray presetsFileBytes()
{
    // The presets file lives in the per-test config folder set up in init. A file that does not
    // exist or cannot be opened gives an empty array, so a before/after comparison still works
    // when no preset was ever saved.
    QFile file(PreferenceFilePath(QString::fromLatin1(kPresetsPreferenceFile)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList fileNamesOf(const std::vector<ImageListEntry>& list, const QList<int>& rows)
{
    // Turns row numbers into the file names of those rows, sorted, so a selection can be compared
    // whatever order the table is sorted in. Every row must be a valid index into list.
    QStringList names;
    for (int row : rows)
        names << QString::fromStdString(
            list[static_cast<size_t>(row)].imageURL.filename().string());
    names.sort();
    return names;
}

} // namespace

// Each private slot is one test run against a new MainWindow. init gives each test function and
// each data row its own config and files folders, and windowWithImages builds the window most
// tests start from. Tests replace the window's hooks (openFolder, revealFile, openUrl,
// makeConverter, makeProbe, onProgressStatus). This keeps any outside program from being launched
// and lets a test watch or hold a run.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Folder the preference files are written to while a test runs; it is replaced in init so no
    // test reads what another one wrote.
    std::unique_ptr<QTemporaryDir> m_config;
    // Folder the test images are created in; replacing it in init deletes the previous folder and
    // its contents.
    std::unique_ptr<QTemporaryDir> m_files;

    // A window whose destination is remembered and used, with `count` images added. In the
    // process, or through worker processes as the program does.
    std::unique_ptr<MainWindow> windowWithImages(
        int count, const QString& destination, bool inProcess = false)
    {
        auto window = std::make_unique<MainWindow>();
        // openFolder is stubbed to report success, so no real file manager starts when a command
        // or a run's alert opens the destination.
        window->openFolder = [](const QString&) { return true; };
        if (inProcess) {
            // With inProcess, converting and probing run inside this process instead of through
            // worker processes. Several tests ask for this, and one of them then swaps in a
            // converter that blocks.
            window->makeConverter = [] { return FileConverter(ConvertInProcess); };
            window->makeProbe = [] { return ImageProbe(ProbeInProcess); };
        }
        // The window is shown first, because the tests below drive it through focus, keys and
        // window-modal dialogs.
        window->show();
        if (!destination.isEmpty()) {
            // The destination is set and also marked as used, so runs write there without asking.
            // With an empty destination neither happens, and a run asks for a folder, as
            // convertAsksForAFolderWhenNoneIsUsed checks.
            window->settings().destination.SetDestinationURL(destination);
            window->settings().destination.useAsDestinationFolderCheckBox.checked = true;
        }
        if (count > 0) {
            // Adding works in the background, so waitUntilIdle waits up to 30 000 ms for it to
            // end. If it never ends, qFatal stops the whole program, since no test can go on
            // without its rows.
            window->openFiles(makeImages(m_files->path(), count));
            if (!window->waitUntilIdle(30000))
                qFatal("adding did not end");
        }
        return window;
    }

private Q_SLOTS:
    // Runs once, before all tests. Installing the translations first means every text compared
    // below passes through the same translation step the window uses.
    void initTestCase() { InstallTranslations(); }

    void init()
    {
        // Runs before each test function and each data row. Replacing the unique_ptrs deletes the
        // previous folders, and the config-folder environment variable is pointed at the new one.
        // Preferences saved by one test therefore never reach the next, and every window starts
        // from the defaults unless a test writes a preference file first.
        m_config = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<QTemporaryDir>();
        qputenv("KESTRANE_CONFIG_DIR", m_config->path().toUtf8());
    }

    // Checks every command that depends on the list in four states: empty, one row, several rows
    // with different selections, and empty again after Remove All.
    void commandsFollowTheListAndTheSelection()
    {
        auto window = windowWithImages(0, QString());
        MainWindow& w = *window;
        // Each action is paired with a name, because QVERIFY2 can only say which command was wrong
        // if it is given that text.
        struct Expected {
            const char* name;
            QAction* item;
        };
        const std::vector<Expected> listCommands {
            { "remove", w.removeMenuItem },
            { "remove all", w.removeAllMenuItem },
            { "remove (context)", w.removeContextMenuItem },
            { "remove all (context)", w.removeAllContextMenuItem },
            { "convert", w.convertMenuItem },
            { "convert (context)", w.ResizeContextMenuItem },
            { "convert all", w.convertAllMenuItem },
            { "convert all (context)", w.ResizeAllContextMenuItem },
            { "select all", w.selectAllMenuItem },
            { "select all (context)", w.selectAllContextMenuItem },
        };
        // check compares what validateMenuItem answers with the action's own enabled flag, so the
        // two must agree. listEnabled is for commands that need rows. revealEnabled is for the two
        // reveal commands, which the cases below show also need exactly one selected row.
        auto check = [&](bool listEnabled, bool revealEnabled) {
            for (const auto& command : listCommands) {
                QVERIFY2(w.validateMenuItem(command.item) == listEnabled, command.name);
                QVERIFY2(command.item->isEnabled() == listEnabled, command.name);
            }
            for (QAction* button : { w.removeToolbarItem, w.removeAllToolbarItem,
                     w.convertToolbarItem, w.convertAllToolbarItem })
                QCOMPARE(button->isEnabled(), listEnabled);
            // The push buttons under the list follow the same rule as the actions.
            QCOMPARE(w.convertButton->isEnabled(), listEnabled);
            QCOMPARE(w.convertAllButton->isEnabled(), listEnabled);
            QCOMPARE(w.validateMenuItem(w.ShowInFinderMenuItem), revealEnabled);
            QCOMPARE(w.validateMenuItem(w.revealInFinderContextMenuItem), revealEnabled);
            // Never disabled by the list.
            for (QAction* item : { w.addFilesMenuItem, w.addFolderMenuItem,
                     w.addImageContextMenuItem, w.addFolderContextMenuItem, w.selectDestMenuItem,
                     w.preferencesMenuItem, w.helpMenuItemOutlet, w.addToolbarItem,
                     w.PreferenceToolbarItem, w.helpToolbarItem })
                QVERIFY(item->isEnabled() && w.validateMenuItem(item));
        };

        // Empty list.
        check(false, false);
        // The count label has three forms in this test: No images, 1 image and, for four rows, 4
        // images.
        QCOMPARE(w.totalFileCountLabelOutlet()->text(), QString("No images"));

        // One row: selected after adding, so it can be revealed.
        w.openFiles(makeImages(m_files->path(), 1, "one"));
        QVERIFY(w.waitUntilIdle(30000));
        QCOMPARE(w.imageListViewContents().size(), size_t(1));
        QCOMPARE(w.totalFileCountLabelOutlet()->text(), QString("1 image"));
        // Rows just added become the selection, so the single row is selected without a click and
        // can be revealed.
        QCOMPARE(w.imageListTable()->selectedRowNumbers(), QList<int>({ 0 }));
        check(true, true);

        // Several rows: the new batch is selected; one selected row can be revealed, two cannot.
        w.openFiles(makeImages(m_files->path(), 3, "more"));
        QVERIFY(w.waitUntilIdle(30000));
        QCOMPARE(w.totalFileCountLabelOutlet()->text(), QString("4 images"));
        // The three new rows land at 1, 2 and 3 and replace the earlier selection. With three rows
        // selected, reveal is off while the list commands stay on.
        QCOMPARE(w.imageListTable()->selectedRowNumbers(), QList<int>({ 1, 2, 3 }));
        check(true, false);
        // Narrowing the selection to row 2 alone brings reveal back.
        w.imageListTable()->SelectRowStartingAtRow(2);
        check(true, true);

        QString revealed;
        // revealFile is replaced so it records the path instead of opening a file manager.
        // Returning true reports success, so no alert follows.
        w.revealFile = [&](const QString& file) {
            revealed = file;
            return true;
        };
        w.ShowInFinderMenuItem->trigger();
        // The path revealed is the full path of the selected row 2.
        QCOMPARE(revealed, QString::fromStdString(w.imageListViewContents()[2].imageURL.string()));

        // Remove selects the row now at the removed one's place; Remove All empties.
        w.Remove();
        // Remove took out row 2 of four. The row that was at 3 now sits at 2 and is selected, so
        // pressing Remove again goes on down the list.
        QCOMPARE(w.imageListViewContents().size(), size_t(3));
        QCOMPARE(w.imageListTable()->selectedRowNumbers(), QList<int>({ 2 }));
        w.RemoveAll();
        QCOMPARE(w.totalFileCountLabelOutlet()->text(), QString("No images"));
        // After Remove All the state is the same as the empty start.
        check(false, false);
    }

    // Adds loose files and a folder, then converts them all with the alert turned off. It checks
    // the status codes, the report and the files written, including a sub-folder kept in the
    // destination.
    void addThenConvertWritesEveryFileWithTheStatusesInOrder()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(3, destination.path());
        MainWindow& w = *window;
        // Nested folders are walked too when added through a drop or the command line.
        QDir(m_files->path()).mkpath("trip/day 2");
        // Two more images are made two levels down, then the trip folder itself is added. The 3
        // rows from windowWithImages plus the 2 found by walking trip make 5.
        makeImages(m_files->path() + "/trip/day 2", 2, "beach");
        w.openFiles({ m_files->path() + "/trip" });
        QVERIFY(w.waitUntilIdle(30000));
        QCOMPARE(w.imageListViewContents().size(), size_t(5));

        std::vector<int> codes;
        // onProgressStatus receives each status code of the run, in the order it is sent.
        w.onProgressStatus = [&](int code) { codes.push_back(code); };
        w.doNotShowAlertCheckBox()->setChecked(true); // no alert: the run ends on its own
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));

        // Begun, then each file begun and, in the order they finish, each file ended; ended.
        QCOMPARE(codes.size(), size_t(12));
        QCOMPARE(codes.front(), 1);
        QCOMPARE(codes.back(), 5);
        int begun = 0;
        int ended = 0;
        // The twelve codes are one opening code, five file-begun codes, five file-ended codes and
        // one closing code: 1 + 5 + 5 + 1. Files convert alongside each other, so begun and ended
        // codes interleave. The running check ended <= begun holds for any interleaving in which
        // no file ends before it begins.
        for (size_t i = 1; i + 1 < codes.size(); ++i) {
            begun += codes[i] == 3;
            ended += codes[i] == 4;
            QVERIFY(ended <= begun);
        }
        QCOMPARE(begun, 5);
        QCOMPARE(ended, 5);
        // The report agrees with the codes: five files written, no failure.
        QCOMPARE(w.lastRunReport().written, 5);
        QVERIFY(w.lastRunReport().failures.empty());
        // The three loose images go straight into the destination, next to the day 2 folder
        // checked below.
        QCOMPARE(
            filesIn(destination.path()), QStringList({ "photo1.jpg", "photo2.jpg", "photo3.jpg" }));
        // The tree below the walked folder is kept in the destination.
        QCOMPARE(
            filesIn(destination.path() + "/day 2"), QStringList({ "beach1.jpg", "beach2.jpg" }));
        // Once the run is over, the progress sheet is hidden and the convert commands are enabled
        // again.
        QVERIFY(!w.exportProgressSheet()->isVisible());
        QVERIFY(w.convertAllToolbarItem->isEnabled());
    }

    // Without a destination, Convert and Convert All ask for a folder through a window-modal
    // chooser. The folder picked serves that run only, and rejecting the chooser converts nothing.
    void convertAsksForAFolderWhenNoneIsUsed()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(2, QString());
        MainWindow& w = *window;
        w.doNotShowAlertCheckBox()->setChecked(true);
        // Only row 1 is selected, so Convert, unlike Convert All, writes only photo2.jpg.
        w.imageListTable()->SelectRowStartingAtRow(1);
        w.Convert();
        QFileDialog* dialog = nullptr;
        // The chooser opens without blocking, so QTRY_VERIFY keeps processing events until a
        // QFileDialog with that object name appears among the window's children.
        QTRY_VERIFY((dialog = w.findChild<QFileDialog*>("destinationFolderDialog")) != nullptr);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        // A plain folder chooser, the desktop's own where there is one (here, without a desktop,
        // Qt's); the destination options stay in Preferences.
        QVERIFY(!dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QVERIFY(!dialog->isAncestorOf(w.destinationOptionAccessaryView()));
        // The folder is chosen through the dialog's own functions, and accept is invoked by name
        // through the meta-object system, so no button of the dialog has to be found.
        dialog->setDirectory(destination.path());
        dialog->selectFile(destination.path());
        QMetaObject::invokeMethod(dialog, "accept");
        QVERIFY(w.waitUntilIdle(60000));
        // Only the selected row's file was written.
        QCOMPARE(filesIn(destination.path()), QStringList({ "photo2.jpg" }));
        // The chosen folder was for this run only; the shared view is back with the window.
        QVERIFY(!w.settings().destination.destinationURL());
        QCOMPARE(w.destinationOptionAccessaryView()->parentWidget(), &w);

        // Cancelling the chooser converts nothing.
        w.ConvertAll();
        QTRY_VERIFY((dialog = w.findChild<QFileDialog*>("destinationFolderDialog")) != nullptr);
        // Rejecting the chooser of a Convert All leaves the destination holding only the
        // photo2.jpg from the first run.
        dialog->reject();
        QVERIFY(w.waitUntilIdle(5000));
        QCOMPARE(filesIn(destination.path()).size(), 1);
    }

    // Adding goes through the desktop's choosers, which take files or one folder: each command
    // opens its own, and a folder's sub-folders are walked as Preferences say.
    void addingTakesFilesOrAFolder()
    {
        // The window starts empty and probes in process; only the number of rows each chooser adds
        // is checked.
        auto window = windowWithImages(0, QString(), true);
        MainWindow& w = *window;
        const QStringList loose = makeImages(m_files->path(), 2, "loose");
        QDir(m_files->path()).mkpath("trip/day 2");
        makeImages(m_files->path() + "/trip", 1, "first");
        makeImages(m_files->path() + "/trip/day 2", 2, "beach");

        // A case names the command to trigger, the object name and file mode its chooser must
        // have, what to pick, whether the sub-folder preference is on, and how many rows must
        // result. An empty chosen list means the chooser is rejected and 0 rows are expected.
        struct Case {
            const char* name;
            QAction* command;
            const char* dialogName;
            QFileDialog::FileMode mode;
            QStringList chosen;
            bool subFolders;
            size_t added; // 0: cancelled
        };
        const QString trip = m_files->path() + "/trip";
        // trip holds first1.jpg, and its day 2 folder holds beach1.jpg and beach2.jpg: 3 images
        // with sub-folders walked, 1 without. There are two loose images, so the toolbar case
        // picks both and the two menu cases pick one each.
        const Case cases[] = {
            { "toolbar", w.addToolbarItem, "addFilesDialog", QFileDialog::ExistingFiles, loose,
                true, 2 },
            { "menu", w.addFilesMenuItem, "addFilesDialog", QFileDialog::ExistingFiles,
                loose.mid(0, 1), true, 1 },
            { "context menu", w.addImageContextMenuItem, "addFilesDialog",
                QFileDialog::ExistingFiles, loose.mid(1), true, 1 },
            { "folder with sub-folders", w.addFolderMenuItem, "addFolderDialog",
                QFileDialog::Directory, { trip }, true, 3 },
            { "folder alone", w.addFolderContextMenuItem, "addFolderDialog", QFileDialog::Directory,
                { trip }, false, 1 },
            { "cancelled", w.addFolderMenuItem, "addFolderDialog", QFileDialog::Directory, {}, true,
                0 },
        };
        for (const Case& c : cases) {
            const QByteArray name(c.name);
            // The list is emptied before each case, so each added count belongs to that command
            // alone.
            w.RemoveAll();
            // The sub-folder preference is set in the settings just before the command runs.
            w.settings().general.mAddRecursiveCheckBoxButton.checked = c.subFolders;
            c.command->trigger();
            QFileDialog* dialog = nullptr;
            QTRY_VERIFY2((dialog = w.findChild<QFileDialog*>(c.dialogName)) != nullptr, name);
            QVERIFY2(!dialog->testOption(QFileDialog::DontUseNativeDialog), name);
            QVERIFY2(dialog->fileMode() == c.mode, name);
            QCOMPARE(dialog->windowModality(), Qt::WindowModal);
            if (c.chosen.isEmpty()) {
                dialog->reject();
            } else {
                // The chooser opens in the folder of the first pick. A single pick is selected by
                // its full path. Two picks are entered the way QFileDialog's name field takes
                // several files: each name quoted, separated by a space, relative to that folder.
                dialog->setDirectory(QFileInfo(c.chosen.front()).absolutePath());
                if (c.chosen.size() == 1)
                    dialog->selectFile(c.chosen.front());
                else
                    dialog->selectFile("\"" + QFileInfo(c.chosen[0]).fileName() + "\" \""
                        + QFileInfo(c.chosen[1]).fileName() + "\"");
                // accept is invoked by name, so the dialog's own button need not be found.
                QMetaObject::invokeMethod(dialog, "accept");
            }
            // The dialog must be gone whether it was accepted or rejected. Adding may still be
            // running after that, so waitUntilIdle comes before the rows are counted.
            QTRY_VERIFY2(!w.findChild<QFileDialog*>(c.dialogName), name);
            QVERIFY(w.waitUntilIdle(30000));
            QVERIFY2(w.imageListViewContents().size() == c.added, name);
        }
    }

    // A run of ten rows in which the first file fails and Cancel comes during the second. The
    // report and the alert must account for every row.
    void aStoppedRunSaysWhatWasWrittenAndWhatWasNot()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(10, destination.path());
        MainWindow& w = *window;
        // The first file fails; Cancel comes while the second converts.
        QFile broken(QString::fromStdString(w.imageListViewContents()[0].imageURL.string()));
        // Row 0's file is emptied and filled with text, so it fails when converted. Its row stays
        // in the list, because it was probed when it was added.
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a picture any more");
        broken.close();
        int begun = 0;
        // Counting code 3, the second file begun triggers a click on the sheet's Cancel from
        // inside the status callback, so the cancel lands while that file converts.
        w.onProgressStatus = [&](int code) {
            if (code == 3 && ++begun == 2)
                w.exportProgressSheet()->cancelButton()->click();
        };
        QString title;
        QString details;
        bool boxLent = true;
        // The alert at the end of the run is answered with OK, after its text, its informative
        // text and whether it carries a check box have been recorded.
        answerWhenShown([&](QMessageBox* box) {
            title = box->text();
            details = box->informativeText();
            boxLent = box->checkBox() != nullptr;
            buttonNamed(box, "OK")->click();
        });
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        // Up to the file being converted when Cancel was pressed; several convert at once, so
        // files begun alongside it may finish too, but never the rest of the batch.
        const int written = static_cast<int>(filesIn(destination.path()).size());
        // At least the file being converted when Cancel came is written. Files already converting
        // beside it may also finish, up to one per hardware thread, so at most 1 +
        // hardware_concurrency are written. The failed first file counts toward neither bound.
        QVERIFY2(
            written >= 1 && written <= 1 + static_cast<int>(std::thread::hardware_concurrency()),
            qPrintable(QString::number(written)));
        const RunReport& report = w.lastRunReport();
        QVERIFY(report.cancelled);
        // The report's written count matches what is on disk.
        QCOMPARE(report.written, written);
        QCOMPARE(report.failures.size(), size_t(1));
        const int notBegun = static_cast<int>(report.notBegun.size());
        // Every row is counted once: written, the one failure, or not begun. With 3 written, for
        // example, 10 − 3 − 1 leaves 6 not begun.
        QCOMPARE(written + 1 + notBegun, 10);

        // Said as for a finished run: what was written, each file not begun, each failure.
        QCOMPARE(title, QString("Resizing stopped: %1 of 10 images resized.").arg(written));
        // The header is plural unless notBegun is 1: 6 gives "6 images not begun:", and 1 gives "1
        // image not begun:".
        QString expected
            = QString("%1 image%2 not begun:").arg(notBegun).arg(notBegun == 1 ? "" : "s");
        // The rows not begun are the last ones of the batch. With 6 not begun, i runs from 4 to 9
        // and lists photo5.jpg to photo10.jpg, one per line.
        for (int i = 10 - notBegun; i < 10; ++i)
            expected += QString("\nphoto%1.jpg").arg(i + 1);
        // A blank line comes before the failure section. Only the start is compared, because this
        // test does not fix the reason given after "photo1.jpg: ".
        expected += "\n\n1 image could not be resized:\nphoto1.jpg: ";
        QVERIFY2(details.startsWith(expected), qPrintable(details));
        QVERIFY(!boxLent); // the "do not show again" box is for runs that went well
        // With the run over, Cancel is enabled again for the next run.
        QVERIFY(w.exportProgressSheet()->cancelButton()->isEnabled());
    }

    // Every alert the window raises gives the answer that changes nothing to Escape, to Return
    // and to closing it.
    void everyAlertGivesTheAnswerThatChangesNothing_data()
    {
        // Nineteen alerts times three ways give 57 rows, and each row gets its own config folder
        // and window.
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QString>("way");
        for (const char* alert :
            { "overwrite confirmation", "completion", "completion with failures", "stopped run",
                "invalid size", "invalid resolution", "replace preset", "remove preset",
                "empty preset name", "built-in preset name", "no such preset", "drag-out failures",
                "no file manager", "photo gone", "no destination", "destination gone", "about",
                "unusable name", "run into a folder that is gone" }) {
            for (const char* way : { "Escape", "Return", "close" })
                QTest::addRow("%s, %s", alert, way) << QString(alert) << QString(way);
        }
    }
    void everyAlertGivesTheAnswerThatChangesNothing()
    {
        QFETCH(QString, alert);
        QFETCH(QString, way);
        QTemporaryDir destination;
        // Alerts raised by a run, by the rows or by a selected row need images and get 3; the
        // others get none. The substring tests pick them out: contains("run") covers both "stopped
        // run" and "run into a folder that is gone". Only "no destination" gets a window with no
        // destination.
        const bool withImages = alert.contains("completion") || alert.contains("run")
            || alert.startsWith("invalid") || alert.startsWith("drag") || alert.startsWith("photo")
            || alert.startsWith("no file") || alert.startsWith("unusable");
        auto window = windowWithImages(
            withImages ? 3 : 0, alert == "no destination" ? QString() : destination.path(), true);
        MainWindow& w = *window;
        QStringList opened;
        // openFolder records what it is asked to open, so a test can tell the answer that changes
        // nothing from Open Destination Folder.
        w.openFolder = [&](const QString& folder) {
            opened << folder;
            return true;
        };
        QStringList answered;
        // arm installs a handler for the next alert only; it records the alert's text and
        // dismisses it the row's way. Each branch calls arm right before the action that raises
        // the alert, after any preparation that could raise an alert of its own.
        auto arm = [&] {
            answerWhenShown([&](QMessageBox* box) {
                answered << box->text();
                dismiss(box, way);
            });
        };
        // Truncates the first row's file and writes text into it, so that file fails to convert
        // while the other two succeed. The QFile is closed when the lambda returns.
        auto damageFirstPhoto = [&] {
            QFile file(QString::fromStdString(w.imageListViewContents()[0].imageURL.string()));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("not a picture any more");
        };
        // resize is the window's settings model for the resize options. The invalid-value cases
        // write into it directly rather than through the widgets.
        ResizeControls& resize = w.settings().resize;
        QString expectedTitle;

        if (alert == "overwrite confirmation") {
            // Ticking overwrite in Preferences asks first. Dismissing must leave the box unticked
            // in both the view and the settings, and after accept and close the stored
            // OverWriteFile value must be 0.
            w.PreferencesAction();
            arm();
            w.generalOptionsView()->overwriteExistingCheckBox()->click();
            QTRY_COMPARE(answered.size(), 1);
            expectedTitle = "Overwrite existing files?";
            QVERIFY(!w.generalOptionsView()->overwriteExistingCheckBox()->isChecked());
            QVERIFY(!w.settings().general.overwriteExistingCheckButton.checked);
            w.preferencesDialog()->accept();
            w.close();
            const auto stored = LoadPreferenceFile(QString::fromLatin1(kGeneralPreferenceFile));
            QVERIFY(stored);
            QCOMPARE(stored->value("OverWriteFile").toLongLong(), 0);
        } else if (alert == "completion" || alert == "completion with failures"
            || alert == "stopped run") {
            // Damaging one of the three photos gives the "2 images resized." title.
            if (alert == "completion with failures")
                damageFirstPhoto();
            if (alert == "stopped run") {
                // Cancelling at the first file begun gives the title for 1 of 3 resized.
                w.onProgressStatus = [&](int code) {
                    if (code == 3)
                        w.exportProgressSheet()->cancelButton()->click();
                };
            }
            arm();
            w.ConvertAll();
            QVERIFY(w.waitUntilIdle(60000));
            expectedTitle = alert == "completion" ? "3 images resized."
                : alert == "stopped run"          ? "Resizing stopped: 1 of 3 images resized."
                                                  : "2 images resized.";
            QVERIFY(opened.isEmpty()); // OK, not Open Destination Folder
            // Dismissing also leaves the do-not-show box unticked.
            QVERIFY(!w.doNotShowAlertCheckBox()->isChecked());
        } else if (alert.startsWith("invalid")) {
            if (alert == "invalid size") {
                // Fit to Rectangle is picked and its follow-up action run before the width is set
                // to 0, the value the alert must call not a valid size.
                resize.scaleProprtionallyPopupOutlet.selectItemWithTag(kScaleFitRectangle);
                resize.changeInScaleProportionalityAction();
                resize.widthTextField.text = "0";
                expectedTitle = "“0” is not a valid size.";
            } else {
                // The resolution option is enabled and turned on with 5000, which the alert must
                // call not a valid resolution.
                resize.resolutionCheckBox.enabled = true;
                resize.resolutionCheckBox.checked = true;
                resize.resolutionComboBoxOutlet.text = "5000";
                expectedTitle = "5000 dots per inch is not a valid resolution.";
            }
            arm();
            w.ConvertAll();
            QVERIFY(w.waitUntilIdle(60000));
            // Keep editing: the value stays for the user to correct, not Discard.
            QCOMPARE(alert == "invalid size" ? resize.widthTextField.text
                                             : resize.resolutionComboBoxOutlet.text,
                alert == "invalid size" ? QString("0") : QString("5000"));
            // The run never started, so the destination stays empty.
            QVERIFY(filesIn(destination.path()).isEmpty());
        } else if (alert.contains("preset")) {
            if (alert == "replace preset" || alert == "remove preset") {
                // Replace and remove need a saved preset, so Web is first saved in a dialog of its
                // own, before arm. Sharpening is then toggled so the current settings differ from
                // the stored Web, and saving over it would change the file.
                withPresetsDialog(w, [](PresetsDialog* dialog) {
                    typePresetName(dialog, "Web");
                    dialog->saveButton()->click();
                });
                QCOMPARE(ResizePresetNames(), QStringList { "Web" });
                w.resizeOptionsView()->sharpenImageCheckButton()->click();
            }
            // The file's bytes are kept so the end of the branch can check that dismissing left
            // the presets as they were.
            const QByteArray before = presetsFileBytes();
            QString builtIn;
            // builtIn becomes the first non-empty title among the first kSizeMenuFixedCount
            // entries of the size menu: a built-in size that the alert must refuse as a preset
            // name.
            for (int i = 0; i < kSizeMenuFixedCount && builtIn.isEmpty(); ++i)
                builtIn = resize.imageDimentionsPopupOutlet.items.value(i).title;
            withPresetsDialog(w, [&](PresetsDialog* dialog) {
                arm();
                // Three alerts come from Save with a name: Web again, an empty name, or the
                // built-in one. The other two come from Remove with Web, or with Nope, a name no
                // preset has.
                if (alert == "replace preset" || alert == "empty preset name"
                    || alert == "built-in preset name") {
                    typePresetName(dialog,
                        alert == "replace preset"          ? QString("Web")
                            : alert == "empty preset name" ? QString()
                                                           : builtIn);
                    dialog->saveButton()->click();
                } else {
                    typePresetName(dialog, alert == "remove preset" ? "Web" : "Nope");
                    dialog->removeButton()->click();
                }
                // Exactly one alert was raised inside the dialog, and dismissing it leaves the
                // dialog open; withPresetsDialog then cancels it.
                QCOMPARE(answered.size(), 1);
                QVERIFY(dialog->isVisible()); // back to the dialog, to choose again
            });
            expectedTitle = alert == "replace preset"
                ? "A preset named “Web” already exists. Do you want to replace it?"
                : alert == "remove preset"     ? "Do you want to remove the preset “Web”?"
                : alert == "empty preset name" ? "Please enter a name for the preset."
                : alert == "no such preset"    ? "There is no saved preset named “Nope”."
                                               : QString("“%1” is the name of a built-in size. "
                                                            "Please choose another name for the "
                                                            "preset.")
                                                  .arg(builtIn);
            QCOMPARE(presetsFileBytes(), before);
        } else if (alert == "drag-out failures") {
            // Rows 0 and 1 are dragged out with row 0's file damaged. The do-not-show box is
            // ticked, yet an alert still comes. Asking the promised data for its URLs is what
            // converts the rows, so arm comes right before that call; only the row that converted
            // yields a URL.
            damageFirstPhoto();
            w.doNotShowAlertCheckBox()->setChecked(true);
            std::unique_ptr<QMimeData> mime(w.imageListModel()->mimeData(
                { w.imageListModel()->index(0, 0), w.imageListModel()->index(1, 0) }));
            auto* promised = qobject_cast<PromisedFilesMimeData*>(mime.get());
            Q_EMIT w.imageListTable()->dragStarting(nullptr, promised);
            arm();
            QCOMPARE(promised->urls().size(), 1);
            QTRY_COMPARE(answered.size(), 1);
            expectedTitle = "1 image resized.";
        } else if (alert == "no file manager" || alert == "photo gone") {
            // revealFile reporting false makes reveal fail. For "photo gone" the row's file is
            // also deleted first, which raises an alert of its own. The clipboard is set to
            // "before" so the check after it shows the dismissal was not Copy Path.
            w.revealFile = [](const QString&) { return false; };
            QGuiApplication::clipboard()->setText("before");
            w.imageListTable()->SelectRowStartingAtRow(0);
            if (alert == "photo gone") {
                QVERIFY(QFile::remove(
                    QString::fromStdString(w.imageListViewContents()[0].imageURL.string())));
            }
            arm();
            w.ShowInFinderMenuItem->trigger();
            expectedTitle = alert == "photo gone" ? "“photo1.jpg” is no longer there."
                                                  : "No file manager could open the folder.";
            QCOMPARE(QGuiApplication::clipboard()->text(), QString("before")); // not Copy Path
        } else if (alert == "no destination" || alert == "destination gone") {
            // Open Destination Folder finds either no destination set or the remembered folder
            // removed; either way nothing may be opened.
            if (alert == "destination gone")
                QVERIFY(destination.remove());
            arm();
            w.openDestMenuItem->trigger();
            expectedTitle = alert == "no destination"
                ? "No destination folder has been chosen yet."
                : QString("The folder “%1” is no longer there.")
                      .arg(QFileInfo(destination.path()).fileName());
            QVERIFY(opened.isEmpty());
        } else if (alert == "unusable name" || alert == "run into a folder that is gone") {
            // Two reasons a run is refused before it starts: a new name of "..", or a remembered
            // destination that was removed. Neither may open the folder chooser, start the run,
            // write a file or forget the remembered destination.
            if (alert == "unusable name") {
                w.renameBoxView()->modeButton(NameTypeNew)->click();
                retype(w.renameBoxView()->fileNameTextField(), "..");
                expectedTitle = "The images cannot be named this way.";
            } else {
                QVERIFY(destination.remove());
                expectedTitle = QString("The images cannot be written into “%1”.")
                                    .arg(QFileInfo(destination.path()).fileName());
            }
            arm();
            w.ConvertAll();
            QVERIFY(w.waitUntilIdle(60000));
            QVERIFY(!w.findChild<QFileDialog*>("destinationFolderDialog"));
            QVERIFY(!w.lastRunReport().started);
            QVERIFY(
                !QFileInfo::exists(destination.path()) || filesIn(destination.path()).isEmpty());
            QCOMPARE(w.settings().destination.destinationURL().value_or(QString()),
                QFileInfo(destination.path()).absoluteFilePath());
        } else if (alert == "about") {
            arm();
            w.aboutMenuItemOutlet->trigger();
            // This test fixes nothing about the about text beyond its holding the program's name,
            // so the expected title is the one seen.
            expectedTitle = answered.value(0);
            QVERIFY(expectedTitle.contains("Kestrane"));
        } else {
            QFAIL(qPrintable("no such alert: " + alert));
        }
        // Every branch must end with exactly one alert seen, carrying the expected text.
        QCOMPARE(answered, QStringList { expectedTitle });
        // A short wait lets any second alert appear before the check that none is left on screen.
        QTest::qWait(20);
        QVERIFY(!visibleMessageBox());
    }

    // Resize and Resize All are a window's buttons: none is drawn as the default one, and
    // Return in the list or in a field starts no run.
    void returnInTheWindowStartsNoRun()
    {
        // Neither button is default or auto-default, so a Return that no widget takes presses
        // neither. Return is sent in the list and in the width field, and Enter at the window;
        // afterwards no run has started and nothing is written.
        QTemporaryDir destination;
        auto window = windowWithImages(1, destination.path(), true);
        MainWindow& w = *window;
        QApplication::setActiveWindow(&w);
        for (QPushButton* button : { w.convertButton, w.convertAllButton }) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
        w.imageListTable()->setFocus();
        QTest::keyClick(w.imageListTable(), Qt::Key_Return);
        QLineEdit* width = w.resizeOptionsView()->widthTextField();
        width->setFocus();
        QTest::keyClick(width, Qt::Key_Return);
        QTest::keyClick(&w, Qt::Key_Enter);
        QVERIFY(w.waitUntilIdle(30000));
        QVERIFY(!w.lastRunReport().started);
        QVERIFY(filesIn(destination.path()).isEmpty());
    }

    // Tab leaves the list in one press for the options, Shift+Tab comes back, and one round of
    // Tab goes through the options, the rename box and the resize buttons back to the list,
    // however long the list. In Preferences the stops follow the layout, Choose… before Open.
    void theKeyboardReachesEverything()
    {
        // Twelve rows, so the Tab order is checked with a list of many rows that still forms a
        // single stop.
        auto window = windowWithImages(12, QString(), true);
        MainWindow& w = *window;
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ImageTableView* table = w.imageListTable();
        table->setFocus(Qt::TabFocusReason);
        table->selectRow(0);
        // Down from row 0 selects row 1: the arrow keys stay inside the list, and Tab is what
        // leaves it.
        QTest::keyClick(table, Qt::Key_Down); // the arrows walk the rows
        QCOMPARE(table->selectedRowNumbers(), QList<int>({ 1 }));
        QTest::keyClick(table, Qt::Key_Tab);
        // The first stop after the list is the resize options' scale popup, and Shift+Tab goes
        // straight back to the list.
        QCOMPARE(QApplication::focusWidget(),
            static_cast<QWidget*>(w.resizeOptionsView()->scaleProprtionallyPopupOutlet()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(table));

        QList<QWidget*> stops;
        // The round is capped at 100 presses. A Tab order that never returns to the table ends the
        // loop with the focus elsewhere and fails the QCOMPARE after it.
        for (int press = 0; press < 100; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == table)
                break;
            stops << QApplication::focusWidget();
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(table));
        QVERIFY(!stops.isEmpty());
        // Resize All must come right after Resize. indexOf gives -1 when it is not a stop at all,
        // which fails resizeAll > 0.
        const auto resizeAll = stops.indexOf(w.convertAllButton);
        QVERIFY(resizeAll > 0);
        QCOMPARE(stops[resizeAll - 1], static_cast<QWidget*>(w.convertButton));
        // In layout order: the resize options, then the rename box, then the buttons, and the
        // preview's view buttons last.
        int part = 0;
        for (QWidget* stop : stops) {
            // Each stop gets the number of the part that holds it, and that number may never go
            // down. A stop outside all four parts gets -1, which is below every part, so every
            // stop must belong to one of them.
            const int its = w.resizeOptionsView()->isAncestorOf(stop)   ? 0
                : w.renameBoxView()->isAncestorOf(stop)                 ? 1
                : stop == w.convertButton || stop == w.convertAllButton ? 2
                : w.previewPane()->isAncestorOf(stop)                   ? 3
                                                                        : -1;
            QVERIFY2(its >= part,
                qPrintable(stop->objectName() + " " + stop->metaObject()->className()));
            part = its;
        }
        // These four must appear in this order, with other stops allowed between them. indexOf
        // gives -1 for a widget that is not a stop; for the first one that fails at > last, since
        // -1 > -1 is false.
        const QList<QWidget*> resizeStops { w.resizeOptionsView()->scaleProprtionallyPopupOutlet(),
            w.resizeOptionsView()->widthTextField(),
            w.resizeOptionsView()->sizeFormatTypePopupButton(),
            w.resizeOptionsView()->imageQualitySlider() };
        int last = -1;
        for (QWidget* expected : resizeStops) {
            const int at = static_cast<int>(stops.indexOf(expected));
            QVERIFY2(at > last, expected->objectName().toUtf8());
            last = at;
        }
        // lockUnlockImageView must not be a stop.
        QVERIFY(!stops.contains(w.resizeOptionsView()->lockUnlockImageView()));

        // Preferences, with a destination so that Open is on.
        QTemporaryDir destination;
        // A destination is set so Open is enabled and takes part in the Tab order.
        w.settings().destination.SetDestinationURL(destination.path());
        w.PreferencesAction();
        QDialog* preferences = w.preferencesDialog();
        QVERIFY(QTest::qWaitForWindowActive(preferences));
        GeneralOptionsView* general = w.generalOptionsView();
        DestinationOptionsView* folder = w.destinationOptionAccessaryView();
        QList<QWidget*> expected { general->addRecursiveCheckBox(),
            general->maintainDirectoryCheckBox(), general->overwriteExistingCheckBox(),
            general->metadataComboBox(), general->preserveCreatedDateCheckBox(),
            general->preserveModifiedDateCheckBox(), general->skipUnchangedCheckBox(),
            general->neverLargerCheckBox(), general->maxFileSizeField(),
            general->shrinkToFitCheckBox(), folder->destinationPathTextField(),
            folder->chooseButton(), folder->openDestinationButton(),
            folder->useAsDestinationFolderCheckBox(), w.doNotShowAlertCheckBox(),
            preferences->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok) };
        // Disabled widgets take no focus, so they are dropped from the expected order, which
        // otherwise follows the layout.
        expected.removeIf([](QWidget* widget) { return !widget->isEnabled(); });
        QApplication::setActiveWindow(preferences);
        expected.front()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), expected.front());
        QList<QWidget*> shown { expected.front() };
        // expected.size() presses visit every stop after the first, plus one more press, which
        // must land on the first stop again.
        for (int press = 1; press < expected.size() + 1; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            shown << QApplication::focusWidget();
        }
        QCOMPARE(shown.mid(0, expected.size()), expected);
        QCOMPARE(shown.back(), expected.front()); // and round again
        preferences->accept();
    }

    // While a run goes on, the list scrolls and its selection moves by keys, the count says
    // how many files are done, and everything that would change the run is refused: adding,
    // removing, resizing again, drops, the options it took, the preferences. Escape cancels.
    void theListStaysUsableWhileARunGoesOn()
    {
        // Forty rows in a 900 × 420 window make the list scroll. Conversions run in process
        // through a converter that blocks on permits handed out by the test, so the run stays open
        // as long as the test needs.
        QTemporaryDir destination;
        auto window = windowWithImages(40, destination.path(), true);
        MainWindow& w = *window;
        w.resize(900, 420);
        w.doNotShowAlertCheckBox()->setChecked(true);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Each conversion waits for a permit from the test.
        struct Permits {
            // Shared by the converter threads and the test. count is the number of permits left,
            // and calls is the number of conversions that reached the wait; both are read and
            // written only under mutex.
            std::mutex mutex;
            std::condition_variable changed;
            int count = 0;
            int calls = 0;
            // Adds n permits and wakes every waiting conversion; each one takes a single permit
            // and goes on.
            void give(int n)
            {
                std::lock_guard lock(mutex);
                count += n;
                changed.notify_all();
            }
            // 1 << 20 is 1 048 576 permits, far more than the 40 files, so no conversion stays
            // blocked.
            ~Permits() { give(1 << 20); }
        };
        // Held by shared_ptr because each converter made by makeConverter captures a copy and may
        // outlive this function.
        auto permits = std::make_shared<Permits>();
        // Whatever happens, the run is let go before the window closes.
        const std::unique_ptr<Permits, void (*)(Permits*)> letGo(
            permits.get(), [](Permits* p) { p->give(1 << 20); });
        // The converter counts the call, waits under the lock until a permit is there and takes
        // it. Only then does it convert, outside the lock, with the in-process converter.
        w.makeConverter = [permits] {
            return FileConverter(
                [permits](const std::filesystem::path& source, const std::filesystem::path& output,
                    const ImageConversion& request, const FileAttributes* attributes,
                    std::string* reason) {
                    {
                        std::unique_lock lock(permits->mutex);
                        ++permits->calls;
                        // wait with a predicate rechecks count after every wake, so a spurious
                        // wake, or a wake whose permit another thread took, does not let a
                        // conversion through.
                        permits->changed.wait(lock, [&] { return permits->count > 0; });
                        --permits->count;
                    }
                    return ConvertInProcess(source, output, request, attributes, reason);
                });
        };
        ProgressSheet* sheet = w.exportProgressSheet();
        ImageTableView* table = w.imageListTable();
        w.ConvertAll();
        QTRY_VERIFY(sheet->isVisible());
        // The tool tip's first 13 characters, "0 of 40 done,", show the sheet counting files done
        // before any permit is given.
        QTRY_COMPARE(
            sheet->conversionProgressStaticText()->toolTip().left(13), QString("0 of 40 done,"));

        // Looking: scrolling and selecting by keys.
        QVERIFY(table->isEnabled());
        // No modal widget is up: the progress sheet does not block the window.
        QVERIFY(!QApplication::activeModalWidget());
        table->setFocus();
        table->selectRow(0);
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->selectedRowNumbers(), QList<int>({ 1 }));
        // Ctrl+End goes to the last row, 39, and Up to 38; the scroll bar has moved along.
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(table, Qt::Key_Up);
        QCOMPARE(table->selectedRowNumbers(), QList<int>({ 38 }));
        QVERIFY(table->verticalScrollBar()->value() > 0);
        QVERIFY(w.selectAllMenuItem->isEnabled());

        // Changing: refused.
        for (QAction* item : { w.addToolbarItem, w.removeToolbarItem, w.removeAllToolbarItem,
                 w.convertToolbarItem, w.convertAllToolbarItem, w.removeMenuItem, w.convertMenuItem,
                 w.addFolderMenuItem, w.preferencesMenuItem })
            QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        // The Resize button and both option views are disabled while the run goes on.
        QVERIFY(!w.convertButton->isEnabled());
        QVERIFY(!w.resizeOptionsView()->isEnabled());
        QVERIFY(!w.renameBoxView()->isEnabled());
        // Delete in the list, Remove, Remove All and another Convert All are each tried; the row
        // count afterwards shows none of them took effect.
        QTest::keyClick(table, Qt::Key_Delete);
        w.Remove();
        w.RemoveAll();
        w.ConvertAll();
        QCOMPARE(w.imageListViewContents().size(), size_t(40));
        // A drop of the files folder is refused at both steps: the check and the drop itself.
        QMimeData drop;
        drop.setUrls({ QUrl::fromLocalFile(m_files->path()) });
        QVERIFY(!w.imageListModel()->canDropMimeData(&drop, Qt::CopyAction, 0, 0, {}));
        QVERIFY(!w.imageListModel()->dropMimeData(&drop, Qt::CopyAction, 0, 0, {}));

        // One file done: the count says so.
        permits->give(1);
        // One permit lets exactly one conversion through, and the sheet's index, tool tip and
        // progress bar then show 1.
        QTRY_COMPARE(sheet->fileProcessingIndex, int64_t(1));
        QVERIFY(sheet->conversionProgressStaticText()->toolTip().startsWith("1 of 40 done"));
        QCOMPARE(sheet->conversionProgressIndicator()->value(), 1);

        // Escape in the list stops the run, which then says what it wrote.
        answerWhenShown([](QMessageBox* box) { buttonNamed(box, "OK")->click(); });
        // The handler is set just before Escape so the stopped-run alert is answered with OK.
        // Escape in the list cancels, and the sheet's Cancel is disabled at once.
        QTest::keyClick(table, Qt::Key_Escape);
        QVERIFY(!sheet->cancelButton()->isEnabled());
        // Every conversion still blocked is released so the cancelled run can end.
        permits->give(1 << 20);
        QVERIFY(w.waitUntilIdle(60000));
        QVERIFY(w.lastRunReport().cancelled);
        QVERIFY(w.lastRunReport().written < 40);
        QCOMPARE(w.imageListViewContents().size(), size_t(40));
        // Only the one run ran.
        {
            std::lock_guard lock(permits->mutex);
            // Each call into the converter wrote a file, and no refused command started a second
            // run that would have added calls.
            QCOMPARE(static_cast<int64_t>(permits->calls), w.lastRunReport().written);
        }
        // Afterwards everything is back.
        QVERIFY(w.addToolbarItem->isEnabled());
        QVERIFY(w.convertAllToolbarItem->isEnabled());
        QVERIFY(w.preferencesMenuItem->isEnabled());
        QVERIFY(w.resizeOptionsView()->isEnabled());
        // The drop the list refused during the run is accepted again.
        QVERIFY(w.imageListModel()->canDropMimeData(&drop, Qt::CopyAction, 0, 0, {}));
    }

    // The quality slider is on when some file of the list will be written with a quality, and
    // follows the list as it changes.
    void theQualitySliderFollowsTheList()
    {
        // The window starts empty, and the slider is enabled.
        auto window = windowWithImages(0, QString(), true);
        MainWindow& w = *window;
        QSlider* slider = w.resizeOptionsView()->imageQualitySlider();
        QVERIFY(slider->isEnabled()); // nothing to say yet
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QStringList lossless;
        // A PNG and a BMP written by QImage, plus a TIFF copied from the test data, make up the
        // list. With only these the slider and its label are off.
        for (const char* name : { "a.png", "c.bmp" }) {
            const QString path = QDir(m_files->path()).filePath(name);
            QVERIFY(image.save(path));
            lossless << path;
        }
        lossless << QDir(m_files->path()).filePath("b.tif");
        QVERIFY(QFile::copy(KESTRANE_TESTDATA "/alpha/tiff-rgba.tif", lossless.back()));
        w.openFiles(lossless);
        QVERIFY(w.waitUntilIdle(30000));
        QCOMPARE(w.imageListViewContents().size(), size_t(3));
        QVERIFY(!slider->isEnabled());
        QVERIFY(!w.resizeOptionsView()->imageQualityStaticText()->isEnabled());

        // Adding one JPEG turns the slider on. Removing it, at row 3, turns the slider off again,
        // and an empty list turns it back on.
        w.openFiles(makeImages(m_files->path(), 1, "jpeg"));
        QVERIFY(w.waitUntilIdle(30000));
        QVERIFY(slider->isEnabled());
        w.imageListTable()->SelectRowStartingAtRow(3);
        w.Remove();
        QCOMPARE(w.imageListViewContents().size(), size_t(3));
        QVERIFY(!slider->isEnabled());
        w.RemoveAll();
        QVERIFY(slider->isEnabled());
    }

    // The completion alert lends the window's do-not-show box. Ticking it in the alert stops later
    // completion alerts, but a run with a failure still reports it.
    void theCompletionAlertAnswers()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(2, destination.path());
        MainWindow& w = *window;
        QString opened;
        w.openFolder = [&](const QString& folder) {
            opened = folder;
            return true;
        };

        // Open Destination Folder, with the box ticked.
        QString title;
        QString boxTitle;
        bool lentBox = false;
        // The handler checks that the box shown is the window's own doNotShowAlertCheckBox,
        // visible, in an alert with the information icon. It then ticks the box and chooses Open
        // Destination Folder.
        answerWhenShown([&](QMessageBox* box) {
            title = box->text();
            lentBox = box->checkBox() == w.doNotShowAlertCheckBox() && box->checkBox()->isVisible()
                && box->icon() == QMessageBox::Information;
            boxTitle = box->checkBox() ? box->checkBox()->text() : QString();
            box->checkBox()->setChecked(true);
            buttonNamed(box, "Open Destination Folder")->click();
        });
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        QCOMPARE(title, QString("2 images resized."));
        QVERIFY(lentBox);
        QCOMPARE(boxTitle, QString("Do not show this message again"));
        // openFolder was asked for the destination, and the tick reached the settings.
        QCOMPARE(opened, destination.path());
        QVERIFY(w.settings().general.doNotShowAlertCheckBox.checked);

        // Next run: no alert.
        bool alertShown = false;
        w.onProgressStatus = [&](int code) {
            // 50 ms after the closing status code, a timer looks for any visible message box; the
            // qWait below gives it time to run.
            if (code == 5)
                QTimer::singleShot(50, [&] { alertShown = visibleMessageBox() != nullptr; });
        };
        opened.clear();
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        QTest::qWait(100);
        QVERIFY(!alertShown);
        QVERIFY(opened.isEmpty());
        // The second run added two more files, four in all, with no alert and nothing opened.
        QCOMPARE(filesIn(destination.path()).size(), 4);

        // Failures are reported even so: one file made unreadable after it was added.
        w.onProgressStatus = nullptr;
        // Row 0's file is made unreadable after being added. The callback was cleared just before,
        // so no more checking timers are started.
        const QString broken
            = QString::fromStdString(w.imageListViewContents()[0].imageURL.string());
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture any more");
        file.close();
        QString failureText;
        answerWhenShown([&](QMessageBox* box) {
            title = box->text();
            failureText = box->informativeText();
            buttonNamed(box, "OK")->click();
        });
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        // The box is ticked, yet the alert comes, with 1 image resized and the failed photo1.jpg
        // named.
        QCOMPARE(title, QString("1 image resized."));
        QVERIFY2(failureText.startsWith("1 image could not be resized:\nphoto1.jpg: "),
            qPrintable(failureText));
        // OK was chosen, so nothing was opened.
        QVERIFY(opened.isEmpty());
    }

    // A click on a column header sorts the photos; the selection stays on the photos the user
    // chose, through every order and a move, and the commands act on them.
    void theSelectionFollowsThePhotos()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(0, destination.path());
        MainWindow& w = *window;
        // KESTRANE_TESTDATA names the folder of images shipped with the tests; six of them are
        // added.
        const QString data = QStringLiteral(KESTRANE_TESTDATA);
        // Widths 128, 320, 290, 1800, 32 and 127: each order puts other photos at each row.
        w.openFiles(
            { data + "/formats/jpeg/rgb-baseline.jpg", data + "/formats/jpeg/rgb-progressive.jpg",
                data + "/formats/jpeg/rgb-sample-a98-icc.jpg",
                data + "/orientation/jpeg/landscape-2.jpg",
                data + "/formats/png/rgb-interlaced.png", data + "/formats/bmp/rgb24.bmp" });
        QVERIFY(w.waitUntilIdle(30000));
        QCOMPARE(w.imageListViewContents().size(), size_t(6));
        ImageTableView* table = w.imageListTable();
        const auto& list = w.imageListViewContents();
        // rowOf finds a file's current row by name, or returns -1. It is called again after every
        // sort, because the rows move.
        auto rowOf = [&](const char* name) {
            for (size_t row = 0; row < list.size(); ++row) {
                if (list[row].imageURL.filename() == name)
                    return static_cast<int>(row);
            }
            return -1;
        };
        auto clickRow = [&](const char* name, Qt::KeyboardModifiers modifiers) {
            // clickRow clicks the centre of the row's first cell with the given modifiers; with
            // Ctrl the row is added to the selection.
            const QRect cell = table->visualRect(w.imageListModel()->index(rowOf(name), 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell.center());
        };
        // clickHeader clicks the middle of a header section, which sorts by that column; clicking
        // the same section again gives the other direction.
        auto clickHeader = [&](int section) {
            QHeaderView* header = table->horizontalHeader();
            const QPoint at(
                header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        };
        auto selected = [&] { return fileNamesOf(list, table->selectedRowNumbers()); };

        clickRow("rgb-progressive.jpg", {});
        // Sorting by size moves rgb-progressive.jpg to row 4, and the selection follows the photo,
        // not the row.
        clickHeader(ImageTableModel::SizeColumn);
        QCOMPARE(rowOf("rgb-progressive.jpg"), 4); // moved by the sort
        QCOMPARE(selected(), QStringList { "rgb-progressive.jpg" });
        // The rename box's title names the selected photo.
        QVERIFY2(w.renameBoxView()->fullTitle().contains("rgb-progressive"),
            qPrintable(w.renameBoxView()->fullTitle()));

        // Two photos, the last one clicked named in the title, through every order.
        clickRow("landscape-2.jpg", Qt::ControlModifier);
        const QStringList chosen { "landscape-2.jpg", "rgb-progressive.jpg" };
        QStringList orders;
        // The name column is clicked twice and the size column four times, each click giving a new
        // order. After every click the selection is still the same two photos. landscape-2.jpg,
        // the last one clicked, stays the last selected row and the one the rename title names.
        for (int section : { ImageTableModel::ImageURLColumn, ImageTableModel::ImageURLColumn,
                 ImageTableModel::SizeColumn, ImageTableModel::SizeColumn,
                 ImageTableModel::SizeColumn, ImageTableModel::SizeColumn }) {
            clickHeader(section);
            orders << fileNamesOf(list, { 0, 1, 2, 3, 4, 5 }).join(' ');
            QCOMPARE(selected(), chosen);
            QCOMPARE(QString::fromStdString(
                         list[static_cast<size_t>(table->lastSelectedRow())].imageURL.filename()),
                QString("landscape-2.jpg"));
            QVERIFY2(w.renameBoxView()->fullTitle().contains("landscape-2"),
                qPrintable(w.renameBoxView()->fullTitle()));
        }

        // Dragged to the top: still those two.
        std::unique_ptr<QMimeData> drag(
            w.imageListModel()->mimeData({ w.imageListModel()->index(rowOf("landscape-2.jpg"), 0),
                w.imageListModel()->index(rowOf("rgb-progressive.jpg"), 0) }));
        // A move drop takes the two rows to the top; they stay selected, now at rows 0 and 1.
        QVERIFY(w.imageListModel()->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex()));
        QCOMPARE(table->selectedRowNumbers(), QList<int>({ 0, 1 }));
        QCOMPARE(selected(), chosen);

        // Resize converts those two, Remove takes those two out.
        w.doNotShowAlertCheckBox()->setChecked(true);
        // After one more sort, Resize writes just the two selected photos and Remove takes them
        // out, leaving the other four.
        clickHeader(ImageTableModel::SizeColumn);
        QCOMPARE(selected(), chosen);
        w.convertMenuItem->trigger();
        QVERIFY(w.waitUntilIdle(60000));
        QCOMPARE(filesIn(destination.path()), chosen);
        w.removeMenuItem->trigger();
        QStringList left;
        for (const auto& entry : list)
            left << QString::fromStdString(entry.imageURL.filename().string());
        left.sort();
        QCOMPARE(left,
            QStringList({ "rgb-baseline.jpg", "rgb-interlaced.png", "rgb-sample-a98-icc.jpg",
                "rgb24.bmp" }));
    }

    // Without a file manager or a browser, each command says so: the folder's path (which can
    // be copied), the manual in a window of its own.
    void withoutAFileManagerOrBrowserTheWindowSaysSo()
    {
        // With neither a file manager nor a browser, each of four commands must end in the folder
        // alert, showing the folder's path and offering Copy Path. Help must open a manual window
        // of the program's own.
        QTemporaryDir destination;
        auto window = windowWithImages(1, destination.path(), true);
        MainWindow& w = *window;
        // All three hooks report failure; openUrl also counts how often it was asked.
        w.revealFile = [](const QString&) { return false; };
        w.openFolder = [](const QString&) { return false; };
        int urlsAsked = 0;
        w.openUrl = [&](const QUrl&) {
            ++urlsAsked;
            return false;
        };
        w.imageListTable()->SelectRowStartingAtRow(0);
        const QString destinationPath = QFileInfo(destination.path()).absoluteFilePath();

        // Each entry gives a command, how to run it, the folder the alert must show, and the
        // button that answers an alert coming before the folder alert, or nullptr when there is
        // none.
        const struct {
            const char* command;
            std::function<void()> run;
            QString folder;
            const char* firstAnswer; // the button of an alert before the one about the folder
        } commands[] = {
            { "Show in File Manager", [&] { w.ShowInFinderMenuItem->trigger(); },
                QFileInfo(m_files->path()).absoluteFilePath(), nullptr },
            { "Open Destination Folder", [&] { w.openDestMenuItem->trigger(); }, destinationPath,
                nullptr },
            { "the destination box's Open button",
                [&] {
                    // The Open button of the destination box needs the Preferences dialog up; the
                    // dialog is accepted afterwards.
                    w.PreferencesAction();
                    w.destinationOptionAccessaryView()->openDestinationButton()->click();
                    w.preferencesDialog()->accept();
                },
                destinationPath, nullptr },
            { "the completion message", [&] { w.ConvertAll(); }, destinationPath,
                "Open Destination Folder" },
        };
        for (const auto& command : commands) {
            QStringList titles;
            QString details;
            // For the completion message, answer re-arms itself before clicking the first answer,
            // because the folder alert follows and the handler set by answerWhenShown is spent. It
            // captures itself by reference, which works because it is only called after being
            // assigned.
            std::function<void(QMessageBox*)> answer = [&](QMessageBox* box) {
                titles << box->text();
                if (command.firstAnswer && titles.size() == 1) {
                    answerWhenShown(answer);
                    buttonNamed(box, command.firstAnswer)->click();
                    return;
                }
                details = box->informativeText();
                // Copy Path is chosen for the folder alert, and the check below expects the folder
                // in the clipboard.
                buttonNamed(box, "Copy Path")->click();
            };
            answerWhenShown(answer);
            // The clipboard is set to "before" so a copy can be told apart from no copy.
            QGuiApplication::clipboard()->setText("before");
            command.run();
            QVERIFY(w.waitUntilIdle(60000));
            // The alert may come after waitUntilIdle returns, so QTRY waits until the details are
            // recorded.
            QTRY_VERIFY2(!details.isEmpty(), command.command);
            QCOMPARE(titles.last(), QString("No file manager could open the folder."));
            QVERIFY2(details.contains(command.folder), qPrintable(details));
            QCOMPARE(QGuiApplication::clipboard()->text(), command.folder);
        }

        // Help: the manual shipped beside the program, in a window of ours, saying why.
        w.helpToolbarItem->trigger();
        // Help asks openUrl once. That fails, so the manual opens in a ManualWindow with a note
        // naming the HTML file.
        QCOMPARE(urlsAsked, 1);
        ManualWindow* manual = w.manualWindow();
        QVERIFY(manual && manual->isVisible());
        QVERIFY2(manual->noteLabel()->isVisible()
                && manual->noteLabel()->text().startsWith("No web browser could open the manual"),
            qPrintable(manual->noteLabel()->text()));
        QVERIFY(manual->noteLabel()->text().contains("Kestrane User Manual.html"));
        QVERIFY(manual->browser()->toPlainText().contains("Kestrane User Manual"));
        // Closed and asked for again, it shows again.
        manual->close();
        // Once closed and asked for again, the manual window shows again. openUrl is asked a
        // second time, and no message box is left.
        w.helpMenuItemOutlet->trigger();
        QCOMPARE(urlsAsked, 2);
        QVERIFY(w.manualWindow() && w.manualWindow()->isVisible());
        QVERIFY(!visibleMessageBox());
    }

    // With Fit to Rectangle and a width of 0, Convert All raises the invalid-size alert before
    // anything starts. Discard then empties the field in both the settings and the view.
    void anInvalidOptionIsAskedAboutFromTheRun()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(1, destination.path());
        MainWindow& w = *window;
        ResizeControls& resize = w.settings().resize;
        resize.scaleProprtionallyPopupOutlet.selectItemWithTag(kScaleFitRectangle);
        resize.changeInScaleProportionalityAction();
        resize.widthTextField.text = "0";

        QString title;
        answerWhenShown([&](QMessageBox* box) {
            title = box->text();
            buttonNamed(box, "Discard")->click();
        });
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        QCOMPARE(title, QString("“0” is not a valid size."));
        // Discard empties the field; nothing was written and no progress was shown.
        QVERIFY(resize.widthTextField.text.isEmpty());
        QVERIFY(w.resizeOptionsView()->widthTextField()->text().isEmpty());
        QVERIFY(filesIn(destination.path()).isEmpty());
        QVERIFY(!w.lastRunReport().started);
    }

    // A folder that cannot be read is reported once adding ends, while readable images beside it
    // are still added.
    void addingSaysWhichFoldersCouldNotBeRead()
    {
        // A folder whose path grows past the system's length limit cannot be opened, even by
        // root; it is made and removed one level at a time.
        const QString top = m_files->path() + QStringLiteral("/top");
        QDir().mkpath(top);
        makeImages(top, 1, QStringLiteral("readable"));
        // Each level is a 200-character name. The loop nests up to 24 of them, opening each
        // through its parent's descriptor so no full path is ever used. 24 levels of 201
        // characters, slashes included, make 4824 characters below top, more than the usual
        // 4096-byte path limit.
        const std::string level(200, 'd');
        std::vector<int> fds { ::open(QFile::encodeName(top).constData(), O_DIRECTORY) };
        while (fds.back() >= 0 && fds.size() < 25) {
            ::mkdirat(fds.back(), level.c_str(), 0755);
            fds.push_back(::openat(fds.back(), level.c_str(), O_DIRECTORY));
        }
        // The deepest level must have been opened.
        QVERIFY(fds.back() >= 0);

        auto window = windowWithImages(0, QString());
        QString text;
        QString lines;
        answerWhenShown([&](QMessageBox* box) {
            text = box->text();
            lines = box->informativeText();
            // Once the texts are recorded, the alert's first button is clicked, whatever it is.
            box->buttons().first()->click();
        });
        window->openFiles({ top });
        QVERIFY(window->waitUntilIdle(30000));
        // The report may come after adding ends, so QTRY waits up to 30 s for it.
        QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 30000);
        // The tree is removed from the deepest level up, each level by unlinkat in its parent's
        // descriptor. This happens before the checks below, so a failing check cannot leave the
        // tree behind.
        for (size_t i = fds.size() - 1; i > 0; --i) {
            ::close(fds[i]);
            ::unlinkat(fds[i - 1], level.c_str(), AT_REMOVEDIR);
        }
        ::close(fds[0]);
        // Only readable1.jpg was added.
        QCOMPARE(window->imageListViewContents().size(), size_t(1));
        QCOMPARE(text,
            QStringLiteral(
                "Some files or folders could not be read; their images were not added."));
        // The reason ends with the system's message for a name that is too long.
        QVERIFY2(lines.contains(QStringLiteral(": could not be read: File name too long")),
            qPrintable(lines));
    }

    // Two images dropped as a folder at row 3 go in between photo3.jpg and photo4.jpg, in name
    // order, and become the selection at rows 3 and 4.
    void filesDroppedBetweenRowsAreInsertedThere()
    {
        auto window = windowWithImages(5, QString());
        MainWindow& w = *window;
        QDir(m_files->path()).mkpath("dropped");
        makeImages(m_files->path() + "/dropped", 2, "new");
        QMimeData drop;
        drop.setUrls({ QUrl::fromLocalFile(m_files->path() + "/dropped") });
        QVERIFY(w.imageListModel()->dropMimeData(&drop, Qt::CopyAction, 3, 0, QModelIndex()));
        QVERIFY(w.waitUntilIdle(30000));
        QStringList names;
        for (const auto& entry : w.imageListViewContents())
            names << QString::fromStdString(entry.imageURL.filename().string());
        QCOMPARE(names,
            QStringList({ "photo1.jpg", "photo2.jpg", "photo3.jpg", "new1.jpg", "new2.jpg",
                "photo4.jpg", "photo5.jpg" }));
        QCOMPARE(w.imageListTable()->selectedRowNumbers(), QList<int>({ 3, 4 }));
    }

    // Rows dragged out promise files: they are converted only when the drop target asks for them,
    // and only once.
    void rowsDraggedOutAreConvertedWhenDropped()
    {
        auto window = windowWithImages(3, QString());
        MainWindow& w = *window;
        w.doNotShowAlertCheckBox()->setChecked(true);
        // Rows 0 and 2 make up the drag data, which must be a PromisedFilesMimeData.
        std::unique_ptr<QMimeData> mime(w.imageListModel()->mimeData(
            { w.imageListModel()->index(0, 0), w.imageListModel()->index(2, 0) }));
        auto* promised = qobject_cast<PromisedFilesMimeData*>(mime.get());
        QVERIFY(promised);
        Q_EMIT w.imageListTable()->dragStarting(nullptr, promised);
        // Nothing is converted until the file manager asks for the files at the drop.
        QVERIFY(promised->hasUrls());
        // lastRunReport().entries is still 0 although hasUrls is already true: no run has taken
        // place yet.
        QCOMPARE(w.lastRunReport().entries, 0);

        const QList<QUrl> urls = promised->urls();
        QCOMPARE(urls.size(), 2);
        QStringList names;
        for (const QUrl& url : urls) {
            QVERIFY(url.isLocalFile());
            // Each URL is a local file that loads as an image and is named after its source:
            // photo1.jpg and photo3.jpg.
            QVERIFY(QImage(url.toLocalFile()).width() > 0);
            names << QFileInfo(url.toLocalFile()).fileName();
        }
        QCOMPARE(names, QStringList({ "photo1.jpg", "photo3.jpg" }));
        // Converted outside the folders the user works with, and only once.
        QVERIFY(!urls.first().toLocalFile().startsWith(m_files->path()));
        // Asking again returns the same URLs, and the list keeps its 3 rows.
        QCOMPARE(promised->urls(), urls);
        QCOMPARE(w.imageListViewContents().size(), size_t(3));
    }

    // Sets every option through the widgets in a first window and closes it. It then checks that a
    // second window shows them all and that a run uses them.
    void everySettingSurvivesARestart()
    {
        QTemporaryDir destination;
        {
            // The first window lives in this block, so it is destroyed before the second one is
            // made.
            MainWindow w;
            w.show();
            ResizeOptionsView* resize = w.resizeOptionsView();
            choose(resize->scaleProprtionallyPopupOutlet(), "Fit to Rectangle");
            retype(resize->widthTextField(), "1024");
            retype(resize->heightTextField(), "768");
            resize->sharpenImageCheckButton()->click();
            resize->resolutionCheckBox()->click();
            retype(resize->resolutionComboBoxOutlet()->lineEdit(), "300");
            // A custom size is kept as a preset: saved from the presets dialog, it is the size
            // menu's entry, which the next start applies again.
            QTimer::singleShot(0, [] {
                // Runs inside the presets dialog's event loop once savePresetButton has opened it.
                // The name is set and saved, which closes the dialog and lets the click return.
                QTRY_VERIFY(qobject_cast<PresetsDialog*>(QApplication::activeModalWidget()));
                auto* dialog = qobject_cast<PresetsDialog*>(QApplication::activeModalWidget());
                dialog->PresetNameComboboxOutlet()->setEditText("Web 1024");
                dialog->saveButton()->click();
            });
            resize->savePresetButton()->click();
            // The size menu then shows the new preset.
            QCOMPARE(resize->imageDimentionsPopupOutlet()->currentText(), QString("Web 1024"));
            resize->imageQualitySlider()->setValue(60);

            RenameBoxView* rename = w.renameBoxView();
            rename->modeButton(NameTypePrefixSuffix)->click();
            retype(rename->fileNameTextField(), "web-");
            retype(rename->suffixTextField(), "-small");
            chooseTag(rename->addNumberPopupButton(), NumberTypeBefore);
            retype(rename->zeroPaddingNumberField(), "2");
            retype(rename->startDigitNumberField(), "5");

            w.PreferencesAction();
            GeneralOptionsView* general = w.generalOptionsView();
            // The overwrite question is answered with its last button; the check after it shows
            // that this ticks overwrite.
            answerWhenShown([](QMessageBox* box) { box->buttons().last()->click(); });
            general->overwriteExistingCheckBox()->click();
            QTRY_VERIFY(general->overwriteExistingCheckBox()->isChecked());
            // End in the metadata combo box picks its last entry, remove all, as checked after the
            // restart.
            QTest::keyClick(general->metadataComboBox(), Qt::Key_End); // remove all
            general->preserveCreatedDateCheckBox()->click();
            // The sub-folder box starts ticked and this click clears it, as the check after the
            // restart shows.
            general->addRecursiveCheckBox()->click();
            w.settings().destination.SetDestinationURL(destination.path());
            // The destination is set in the settings, and the view is then refreshed to show it.
            w.destinationOptionAccessaryView()->refresh();
            w.doNotShowAlertCheckBox()->click();
            w.preferencesDialog()->accept();
            w.close();
        }

        MainWindow w;
        w.show();
        ResizeOptionsView* resize = w.resizeOptionsView();
        QCOMPARE(
            resize->scaleProprtionallyPopupOutlet()->currentText(), QString("Fit to Rectangle"));
        QCOMPARE(resize->widthTextField()->text(), QString("1024"));
        QCOMPARE(resize->heightTextField()->text(), QString("768"));
        // The size unit was not changed and stays Pixels.
        QCOMPARE(resize->sizeFormatTypePopupButton()->currentText(), QString("Pixels"));
        QVERIFY(resize->sharpenImageCheckButton()->isChecked());
        QVERIFY(resize->resolutionCheckBox()->isChecked());
        QCOMPARE(resize->resolutionComboBoxOutlet()->currentText(), QString("300"));
        QCOMPARE(resize->imageQualitySlider()->value(), 60);
        QCOMPARE(resize->imageQualityStaticText()->text(), QString("Quality: 60%"));

        RenameBoxView* rename = w.renameBoxView();
        QVERIFY(rename->modeButton(NameTypePrefixSuffix)->isChecked());
        QCOMPARE(rename->fileNameTextField()->text(), QString("web-"));
        QCOMPARE(rename->suffixTextField()->text(), QString("-small"));
        QCOMPARE(rename->addNumberPopupButton()->currentData().toInt(), int(NumberTypeBefore));
        QCOMPARE(rename->zeroPaddingNumberField()->text(), QString("2"));
        QCOMPARE(rename->startDigitNumberField()->text(), QString("5"));

        w.PreferencesAction();
        GeneralOptionsView* general = w.generalOptionsView();
        QVERIFY(general->overwriteExistingCheckBox()->isChecked());
        QCOMPARE(general->metadataComboBox()->currentIndex(),
            int(GeneralOptionsView::RemoveAllMetadata));
        QVERIFY(general->preserveCreatedDateCheckBox()->isChecked());
        // Preserve modified date is still enabled after the restart.
        QVERIFY(general->preserveModifiedDateCheckBox()->isEnabled());
        QVERIFY(!general->addRecursiveCheckBox()->isChecked());
        // maintainDirectoryCheckBox is ticked without having been touched.
        QVERIFY(general->maintainDirectoryCheckBox()->isChecked());
        QCOMPARE(w.destinationOptionAccessaryView()->destinationPathTextField()->text(),
            QFileInfo(destination.path()).absoluteFilePath());
        QVERIFY(w.destinationOptionAccessaryView()->useAsDestinationFolderCheckBox()->isChecked());
        QVERIFY(w.doNotShowAlertCheckBox()->isChecked());
        w.preferencesDialog()->accept();

        // And a run uses them: 1024 × 768 at most, renamed (two leading zeros: three digits),
        // with the resolution, sharpening and metadata settings handed to the engine.
        makeImages(m_files->path(), 1, "big");
        // makeImages writes a small big1.jpg, which is then overwritten with a 2000 × 1000 image.
        QImage big(2000, 1000, QImage::Format_RGB32);
        big.fill(Qt::darkGreen);
        QVERIFY(big.save(m_files->path() + "/big1.jpg", "JPEG", 90));
        w.openFiles({ m_files->path() + "/big1.jpg" });
        QVERIFY(w.waitUntilIdle(30000));
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        // The name is the start number 5 padded with two leading zeros, 005, then the prefix, the
        // source name and the suffix.
        QCOMPARE(filesIn(destination.path()), QStringList({ "005web-big1-small.jpg" }));
        const QImage written(destination.path() + "/005web-big1-small.jpg");
        // Fitting 2000 × 1000 into 1024 × 768 scales it by 1024 / 2000 = 0.512, giving 1024 × 512.
        // The height bound would allow 0.768, so the width is the limit.
        QCOMPARE(written.size(), QSize(1024, 512));
        // The settings hand the engine a resolution of 300, sharpening on, and metadata not kept.
        const ConversionControlsSnapshot controls = w.settings().conversionControls();
        QVERIFY(controls.resolutionEnabled && controls.resolutionOn);
        QCOMPARE(controls.resolutionValue, 300);
        QVERIFY(controls.sharpen);
        QVERIFY(!controls.preserveMetadata);
    }

    // Help opens the HTML manual beside the program through openUrl, and the support command stays
    // hidden.
    void helpOpensTheManualShippedBesideTheProgram()
    {
        MainWindow w;
        QUrl opened;
        w.openUrl = [&](const QUrl& url) {
            opened = url;
            return true;
        };
        w.helpToolbarItem->trigger();
        QVERIFY(opened.isLocalFile());
        QCOMPARE(QFileInfo(opened.toLocalFile()).fileName(), QString("Kestrane User Manual.html"));
        // The manual file must exist on disk.
        QVERIFY(QFileInfo(opened.toLocalFile()).isFile());
        // No support address in this build: no command, nothing opened.
        QVERIFY(!w.supportMenuItem->isVisible());
    }

    void theRatingPageIsASetting()
    {
        // No address: no command, no lookup.
        {
            // A window with no rating page in its preferences: the rating command is hidden, and
            // no lookup starts even after the event loop has run.
            MainWindow w;
            QTest::qWait(20); // the lookup would start once the event loop runs
            QVERIFY(!w.ratingToolbarItem->isVisible());
            QVERIFY(!w.rateApplicationObject->lookupInProgress());
        }
        // The rating page is written into the general preference file before the next window reads
        // it.
        QVERIFY(
            SavePreferenceFile({ { "RatingPage", QString("https://example.org/kestrane/rate") } },
                QString::fromLatin1(kGeneralPreferenceFile)));
        MainWindow w;
        QVERIFY(w.ratingToolbarItem->isVisible());
        QVERIFY(w.rateMenuItem->isVisible());
        QUrl opened;
        w.openUrl = [&](const QUrl& url) {
            opened = url;
            return true;
        };
        w.ratingToolbarItem->trigger();
        // Triggering the command opens the saved page through openUrl; QTRY is used because that
        // may happen later.
        QTRY_COMPARE(opened, QUrl("https://example.org/kestrane/rate"));

        // No browser: the address is given, and can be copied.
        w.openUrl = [](const QUrl&) { return false; };
        QString title;
        QString details;
        // With openUrl failing, the alert names the page, and Copy Address puts it on the
        // clipboard.
        answerWhenShown([&](QMessageBox* box) {
            title = box->text();
            details = box->informativeText();
            buttonNamed(box, "Copy Address")->click();
        });
        w.ratingToolbarItem->trigger();
        QTRY_COMPARE(title, QString("No web browser could open the page."));
        QVERIFY(details.contains("https://example.org/kestrane/rate"));
        QCOMPARE(
            QGuiApplication::clipboard()->text(), QString("https://example.org/kestrane/rate"));
    }

    // Two presets ticked in the Sizes menu with the keyboard: Resize All writes each source at
    // both sizes, each preset's outputs into a sub-folder named after it, and the choice is
    // remembered.
    void tickingTwoPresetsWritesBoth()
    {
        // Two presets are written straight into the presets file: web at 20 × 20 and thumb at 8 ×
        // 8, at positions 0 and 1.
        const QVariantMap web { { "PresetIndex", qlonglong(0) }, { "ScaleOption", "by max" },
            { "InputType", "pixels" }, { "Width", "20" }, { "Height", "20" },
            { "Resample", true } };
        const QVariantMap thumb { { "PresetIndex", qlonglong(1) }, { "ScaleOption", "by max" },
            { "InputType", "pixels" }, { "Width", "8" }, { "Height", "8" }, { "Resample", true } };
        QVERIFY(SavePreferenceFile(
            { { "web", web }, { "thumb", thumb } }, QString::fromLatin1(kPresetsPreferenceFile)));
        QTemporaryDir destination;
        auto window = windowWithImages(2, destination.path(), true);
        MainWindow& w = *window;
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The Sizes menu is opened twice. One Down then Return ticks the first preset, and two
        // Downs then Return tick the second.
        for (int downs : { 1, 2 }) {
            w.sizesMenu->popup(w.mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(w.sizesMenu));
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(w.sizesMenu, Qt::Key_Down);
            QTest::keyClick(w.sizesMenu, Qt::Key_Return);
        }
        QCOMPARE(w.settings().sizeVariants, (QStringList { "web", "thumb" }));

        QString said;
        answerWhenShown([&](QMessageBox* box) {
            said = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        w.convertAllButton->setFocus();
        // Space on the focused button starts Resize All the way a key press would.
        QTest::keyClick(w.convertAllButton, Qt::Key_Space);
        QVERIFY(w.waitUntilIdle(30000));
        // Two sources at two sizes make 4 files, and the alert's text carries that number.
        QCOMPARE(w.lastRunReport().written, 4);
        QVERIFY2(said.contains("4"), qPrintable(said));
        const QDir out(destination.path());
        // Nothing lands at the top of the destination. Each preset's outputs go to a sub-folder
        // named after it, and photo2.jpg's larger side matches the preset: 20 for web, 8 for
        // thumb.
        QCOMPARE(filesIn(destination.path()), QStringList());
        for (const auto& [folder, side] : { std::pair { "web", 20 }, std::pair { "thumb", 8 } }) {
            QCOMPARE(filesIn(out.filePath(folder)), (QStringList { "photo1.jpg", "photo2.jpg" }));
            const QImage image(out.filePath(QString(folder) + "/photo2.jpg"));
            QCOMPARE(std::max(image.width(), image.height()), side);
        }

        // Closing writes the ticked presets to the general preference file, and a new window reads
        // them back.
        window->close();
        const auto stored = LoadPreferenceFile(QString::fromLatin1(kGeneralPreferenceFile));
        QVERIFY(stored);
        QCOMPARE(stored->value("SizeVariants").toStringList(), (QStringList { "web", "thumb" }));
        MainWindow next;
        QCOMPARE(next.settings().sizeVariants, (QStringList { "web", "thumb" }));
    }

    // Each ticked preset writes into one plain folder of its own, whatever its name, in the
    // preset's format when it has one.
    void presetNamesBecomePlainFoldersOfTheirOwn()
    {
        // preset builds a presets-file entry at position index, sized 20 × 20, with OutputFormat
        // added only when format is given.
        auto preset = [](qlonglong index, const char* format) {
            QVariantMap entry { { "PresetIndex", index }, { "ScaleOption", "by max" },
                { "InputType", "pixels" }, { "Width", "20" }, { "Height", "20" },
                { "Resample", true } };
            if (format)
                entry.insert("OutputFormat", format);
            return entry;
        };
        QVERIFY(SavePreferenceFile({ { "a/b", preset(0, "png") }, { "a_b", preset(1, nullptr) },
                                       { "..", preset(2, nullptr) }, { "", preset(3, nullptr) } },
            QString::fromLatin1(kPresetsPreferenceFile)));
        QTemporaryDir destination;
        auto window = windowWithImages(0, destination.path());
        // Five names are ticked; gone is not a saved preset and is left out, giving 4 variants in
        // tick order.
        window->settings().sizeVariants = { "a/b", "a_b", "..", "gone", "" };
        const std::vector<SizeVariant> variants = window->sizeVariantsForRun();
        QCOMPARE(variants.size(), size_t(4));
        // "a/b" becomes a_b, so the preset really named a_b becomes "a_b 2". ".." becomes "_..",
        // and the empty name becomes "_", so each is a single plain folder name.
        QCOMPARE(variants[0].subfolder, std::filesystem::path("a_b"));
        QCOMPARE(variants[1].subfolder, std::filesystem::path("a_b 2"));
        QCOMPARE(variants[2].subfolder, std::filesystem::path("_.."));
        QCOMPARE(variants[3].subfolder, std::filesystem::path("_"));
        // Only a/b has an output format, PNG.
        QVERIFY(variants[0].outputType == std::optional<int32_t>(kImageTypePNG));
        QVERIFY(!variants[1].outputType);
        // CheckSizeVariants accepts the set.
        QCOMPARE(CheckSizeVariants(variants), std::string());
    }

    // The start number typed into the rename box is the number of the first output, whole, up
    // to the largest start number, and the same after a restart.
    void theStartNumberIsWholeFromTheFieldToTheFiles_data()
    {
        // Each row gives a start number and the names three images must get with the new name
        // Trip.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("above 2^24")
            << "20240101"
            << QStringList { "Trip20240101.jpg", "Trip20240102.jpg", "Trip20240103.jpg" };
        QTest::newRow("odd above 2^24")
            << "16777217"
            << QStringList { "Trip16777217.jpg", "Trip16777218.jpg", "Trip16777219.jpg" };
        // Past the largest start number the run goes on counting; it never wraps.
        QTest::newRow("the largest")
            << "2147483647"
            << QStringList { "Trip2147483647.jpg", "Trip2147483648.jpg", "Trip2147483649.jpg" };
    }

    // Launch 0 types the number. Launch 1 gets it from the preferences the first window wrote on
    // close. Each launch writes into a fresh destination.
    void theStartNumberIsWholeFromTheFieldToTheFiles()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        for (int launch = 0; launch < 2; ++launch) {
            QTemporaryDir destination;
            auto window = windowWithImages(3, destination.path(), true);
            MainWindow& w = *window;
            QVERIFY(QTest::qWaitForWindowActive(&w));
            RenameBoxView* box = w.renameBoxView();
            if (launch == 0) {
                box->modeButton(NameTypeNew)->click();
                retype(box->fileNameTextField(), "Trip");
                retype(box->startDigitNumberField(), typed);
            }
            // The field shows the number exactly as typed, in both launches.
            QCOMPARE(box->startDigitNumberField()->text(), typed);
            w.doNotShowAlertCheckBox()->setChecked(true);
            w.ConvertAll();
            QVERIFY(w.waitUntilIdle(60000));
            // Names count up from the start number, e.g. 2147483647, 2147483648 and 2147483649 for
            // the largest.
            QCOMPARE(filesIn(destination.path()), names);
            w.close();
        }
    }

    // Names no file can have are refused before anything starts, with the command line's words;
    // the focus goes to the field at fault.
    void unusableNamesAreRefusedBeforeTheRun_data()
    {
        // mode, first, suffix and position set up the rename box. reason is the start of the
        // expected message, and field is the object name of the widget that must get the focus.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("stored"); // from the preference file, not typed
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("field");
        // The three number positions as ints, for the data rows.
        const int none = NumberTypeNone;
        const int after = NumberTypeAfter;
        const int before = NumberTypeBefore;
        QTest::newRow("empty, no number") << int(NameTypeNew) << ""
                                          << "" << none << false << "the new name is empty"
                                          << "fileNameTextField";
        QTest::newRow("two dots, no number")
            << int(NameTypeNew) << ".."
            << "" << none << false << "the new name \"..\" starts with a dot"
            << "fileNameTextField";
        QTest::newRow("two dots, number after")
            << int(NameTypeNew) << ".."
            << "" << after << false << "the new name \"..\" starts with a dot"
            << "fileNameTextField";
        QTest::newRow("slash, number before")
            << int(NameTypeNew) << "a/b"
            << "" << before << false << "the new name holds a \"/\""
            << "fileNameTextField";
        QTest::newRow("hidden prefix")
            << int(NameTypePrefixSuffix) << ".x"
            << "" << after << false << "the prefix \".x\" starts with a dot"
            << "fileNameTextField";
        QTest::newRow("slash in the suffix") << int(NameTypePrefixSuffix) << "p"
                                             << "/s" << none << false << "the suffix holds a \"/\""
                                             << "suffixTextField";
        // The two stored rows hold a tab and a line feed, which typing into the fields could not
        // produce, so they go in through the preference file instead.
        QTest::newRow("tab from the file")
            << int(NameTypeNew) << "a\tb"
            << "" << after << true << "the new name holds a control character"
            << "fileNameTextField";
        QTest::newRow("line feed in the stored suffix")
            << int(NameTypePrefixSuffix) << "p"
            << "x\ny" << after << true << "the suffix holds a control character"
            << "suffixTextField";
    }

    void unusableNamesAreRefusedBeforeTheRun()
    {
        QFETCH(int, mode);
        QFETCH(QString, first);
        QFETCH(QString, suffix);
        QFETCH(int, position);
        QFETCH(bool, stored);
        QFETCH(QString, reason);
        QFETCH(QString, field);
        // Stored rows write the rename settings before the window exists, so the window starts
        // with them.
        if (stored) {
            QVERIFY(SavePreferenceFile(
                { { "NameType", qlonglong(mode) }, { "Prefix", first }, { "Suffix", suffix },
                    { "NumberType", qlonglong(position) } },
                QString::fromLatin1(kGeneralPreferenceFile)));
        }
        QTemporaryDir destination;
        auto window = windowWithImages(2, destination.path(), true);
        MainWindow& w = *window;
        QVERIFY(QTest::qWaitForWindowActive(&w));
        RenameBoxView* box = w.renameBoxView();
        if (!stored) {
            // Typed rows set the mode, the name, the suffix in prefix/suffix mode, and the number
            // position through the widgets.
            box->modeButton(mode)->click();
            retype(box->fileNameTextField(), first);
            if (mode == NameTypePrefixSuffix)
                retype(box->suffixTextField(), suffix);
            chooseTag(box->addNumberPopupButton(), position);
        }
        // Either way, the name field shows first.
        QCOMPARE(box->fileNameTextField()->text(), first);
        QString text;
        QString informative;
        answerWhenShown([&](QMessageBox* box) {
            text = box->text();
            informative = box->informativeText();
            // Escape dismisses the alert.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        w.doNotShowAlertCheckBox()->setChecked(true);
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        QCOMPARE(text, QString("The images cannot be named this way."));
        // The informative text starts with "Nothing was written: " followed by the row's reason.
        QVERIFY2(informative.startsWith("Nothing was written: " + reason), qPrintable(informative));
        QVERIFY(filesIn(destination.path()).isEmpty());
        QVERIFY(!w.lastRunReport().started);
        QVERIFY(w.focusWidget());
        // The focus is on the field at fault, identified by object name.
        QCOMPARE(w.focusWidget()->objectName(), field);
        // Corrected, the same run goes through.
        box->modeButton(NameTypeKeep)->click();
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        // Back in keep mode, the same run writes both files under their own names.
        QCOMPARE(filesIn(destination.path()), QStringList({ "photo1.jpg", "photo2.jpg" }));
    }

    // The remembered destination is gone, or is no folder: nothing is tried; the window says so
    // once and offers to choose another, which is then remembered.
    void aDestinationThatCannotBeUsedIsAskedForAgain_data()
    {
        // "deleted" removes the remembered folder; "file" also puts an empty file at its path.
        QTest::addColumn<QString>("damage");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("a file in its place") << "file";
    }

    void aDestinationThatCannotBeUsedIsAskedForAgain()
    {
        QFETCH(QString, damage);
        QTemporaryDir parent;
        const QString remembered = parent.path() + "/out";
        QVERIFY(QDir().mkpath(remembered));
        auto window = windowWithImages(2, remembered, true);
        MainWindow& w = *window;
        w.doNotShowAlertCheckBox()->setChecked(true);
        // The folder was remembered while it existed and is then removed. For "file", opening for
        // write creates an empty file in its place.
        QVERIFY(QDir(remembered).removeRecursively());
        if (damage == "file") {
            QFile file(remembered);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString text;
        QString informative;
        // "Choose Folder…" is the alert's offer to pick another folder.
        answerWhenShown([&](QMessageBox* box) {
            text = box->text();
            informative = box->informativeText();
            buttonNamed(box, "Choose Folder…")->click();
        });
        w.ConvertAll();
        // The alert names the folder by its last part, out; the informative text gives the reason
        // and the full path.
        QCOMPARE(text, QString("The images cannot be written into “out”."));
        const QString expected = damage == "file" ? "the destination is not a folder: "
                                                  : "the destination folder does not exist: ";
        QVERIFY2(informative.startsWith("Nothing was written: " + expected + remembered),
            qPrintable(informative));
        QVERIFY(!w.lastRunReport().started);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = w.findChild<QFileDialog*>("destinationFolderDialog")) != nullptr);
        // The chooser opens where the folder was, as far as that still is.
        QCOMPARE(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
            QFileInfo(parent.path()).canonicalFilePath());
        // The chooser opened in parent, the closest folder still there. A new folder is then
        // chosen, written into and remembered, with no failure.
        const QString chosen = parent.path() + "/new";
        QVERIFY(QDir().mkpath(chosen));
        dialog->setDirectory(chosen);
        dialog->selectFile(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
        QVERIFY(w.waitUntilIdle(60000));
        QCOMPARE(filesIn(chosen), QStringList({ "photo1.jpg", "photo2.jpg" }));
        QCOMPARE(w.settings().destination.destinationURL().value_or(QString()),
            QFileInfo(chosen).absoluteFilePath());
        QCOMPARE(w.lastRunReport().failures.size(), size_t(0));
    }

    // The example in the rename box, and its tool tip, have the extension the run will write,
    // for every choice of the Format menu, as soon as it is chosen.
    void theRenameExampleHasTheExtensionOfTheFormat()
    {
        // The rename title is checked for every choice of the Format menu; then a run and a new
        // window confirm the extension.
        QTemporaryDir destination;
        auto window = windowWithImages(0, destination.path(), true);
        MainWindow& w = *window;
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString png = m_files->path() + "/logo.png";
        QVERIFY(image.save(png));
        w.openFiles({ png });
        QVERIFY(w.waitUntilIdle(30000));
        w.imageListTable()->selectRow(0);
        RenameBoxView* box = w.renameBoxView();
        box->modeButton(NameTypeNew)->click();
        retype(box->fileNameTextField(), "Trip");
        // Entries without data are separators and are skipped; seven real choices are expected.
        QComboBox* format = w.resizeOptionsView()->destImageTypePopUpButton();
        int choices = 0;
        for (int i = 0; i < format->count(); ++i) {
            const QVariant tag = format->itemData(i);
            if (!tag.isValid())
                continue; // the separator
            ++choices;
            chooseTag(format, tag.toInt());
            // Same as source gives the source's own extension, png for logo.png; every other
            // choice gives ExtensionForImageType of its tag.
            const QString extension = tag.toInt() == kImageTypeSameAsSource
                ? QString("png")
                : QString::fromStdString(ExtensionForImageType(tag.toInt()));
            // With the new name Trip, the example is Trip1 plus the extension, in both the title
            // and the tool tip.
            const QString title = "Rename (example: Trip1." + extension + ")";
            QCOMPARE(box->fullTitle(), title);
            QCOMPARE(box->toolTip(), title);
        }
        QCOMPARE(choices, 7);
        // As written by the run.
        chooseTag(format, kImageTypeWebP);
        w.doNotShowAlertCheckBox()->setChecked(true);
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        // The run writes Trip1.webp.
        QCOMPARE(filesIn(destination.path()), QStringList({ "Trip1.webp" }));
        w.close();
        // And at the next start, from the preference file.
        MainWindow next;
        // The next window only probes in process; the format comes from the preference file the
        // first window wrote on close.
        next.makeProbe = [] { return ImageProbe(ProbeInProcess); };
        next.show();
        next.openFiles({ png });
        QVERIFY(next.waitUntilIdle(30000));
        next.imageListTable()->selectRow(0);
        QCOMPARE(next.renameBoxView()->fullTitle(), QString("Rename (example: Trip1.webp)"));
    }

    // While a text field has the focus, the keys it edits with are its own: no command of the
    // window takes them (Remove, Remove All and Select All act on the list).
    void textFieldsKeepTheKeysTheyEditWith()
    {
        // Each key that acts as a list command elsewhere is pressed in each field, and neither the
        // rows nor the selection may change. In the list the same keys do act.
        auto window = windowWithImages(3, QString(), true);
        MainWindow& w = *window;
        QVERIFY(QTest::qWaitForWindowActive(&w));
        RenameBoxView* rename = w.renameBoxView();
        ResizeOptionsView* resize = w.resizeOptionsView();
        rename->modeButton(NameTypePrefixSuffix)->click();
        // Resolution is turned on so its editable combo box can take the focus.
        if (!resize->resolutionCheckBox()->isChecked())
            resize->resolutionCheckBox()->click();
        QVERIFY(resize->resolutionComboBoxOutlet()->isEnabled());
        QVERIFY(resize->resolutionComboBoxOutlet()->isEditable());
        // A plain QSpinBox is added beside the window's own fields to check that any spin box
        // keeps the keys; it is owned by the central widget.
        auto* spin = new QSpinBox(w.centralWidget());
        spin->setRange(0, 100000);
        spin->setValue(4321);
        spin->show();
        const QList<QWidget*> fields { rename->fileNameTextField(), rename->suffixTextField(),
            rename->startDigitNumberField(), rename->zeroPaddingNumberField(),
            resize->widthTextField(), resize->resolutionComboBoxOutlet(), spin };
        struct Key {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        const Key keys[] = {
            { "Ctrl+Shift+Delete", Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier },
            { "Ctrl+A", Qt::Key_A, Qt::ControlModifier },
            { "Delete", Qt::Key_Delete, Qt::NoModifier },
            { "Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier },
            { "Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier },
            { "Backspace", Qt::Key_Backspace, Qt::NoModifier },
            { "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier },
            { "Home", Qt::Key_Home, Qt::NoModifier },
            { "Shift+End", Qt::Key_End, Qt::ShiftModifier },
        };
        // Not selectRow(), which would take the modifiers of the last key as still held.
        const auto selectOnly = [&w](int row) {
            // selectOnly sets the selection through the selection model rather than by key or
            // click, so the modifiers of the previous key cannot widen it.
            w.imageListTable()->selectionModel()->select(w.imageListModel()->index(row, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        };
        for (QWidget* field : fields) {
            field->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(field->hasFocus());
            for (const Key& key : keys) {
                const QString trace = field->objectName() + " " + field->metaObject()->className()
                    + ": " + key.name;
                // Before each key, row 1 alone is selected and 7 is typed, so the field has text
                // for the key to act on.
                selectOnly(1);
                QTest::keyClicks(QApplication::focusWidget(), "7");
                QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
                // All three rows, and the single selection at row 1, must remain.
                QVERIFY2(w.imageListViewContents().size() == 3, qPrintable(trace));
                QVERIFY2(w.imageListTable()->selectedRowNumbers() == QList<int>({ 1 }),
                    qPrintable(trace));
            }
        }
        // Ctrl+A in a field selects its text.
        QLineEdit* name = rename->fileNameTextField();
        name->setFocus();
        QTest::keyClicks(name, "abc");
        // Ctrl+A in the name field selects all of its text.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(name->selectedText(), name->text());

        // In the list the keys are the commands'.
        ImageTableView* table = w.imageListTable();
        table->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(table->hasFocus());
        selectOnly(1);
        // In the list, Ctrl+A selects all 3 rows, Delete removes the selected row 0, and
        // Ctrl+Shift+Delete removes the rest.
        QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(table->selectedRowNumbers().size(), 3);
        selectOnly(0);
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(w.imageListViewContents().size(), size_t(2));
        QTest::keyClick(table, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.imageListViewContents().size(), size_t(0));
    }

    // Closing the window writes the general preference file with the do-not-show tick and the
    // destination, and a new window starts from them.
    void closingWritesThePreferences()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(0, destination.path());
        window->doNotShowAlertCheckBox()->setChecked(true);
        window->close();
        const auto stored = LoadPreferenceFile(QString::fromLatin1(kGeneralPreferenceFile));
        QVERIFY(stored);
        QCOMPARE(stored->value("DoNotShowAlert").toLongLong(), 1);
        QVERIFY(stored->contains("DestinationURL"));

        // And the next window starts with them.
        MainWindow next;
        QVERIFY(next.doNotShowAlertCheckBox()->isChecked());
        QCOMPARE(next.settings().destination.destinationURL().value_or(QString()),
            QFileInfo(destination.path()).absoluteFilePath());
    }
};

// QTEST_MAIN makes a main that creates the application, runs initTestCase once, then runs each
// private slot in order, calling init before each slot and before each data row.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
