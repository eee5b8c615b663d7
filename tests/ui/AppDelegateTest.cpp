// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a user would: commands and their enabling, adding real files through
// the background thread and worker processes, converting them behind the progress sheet, cancel,
// the completion alert, the options alert raised by a run, and the preferences at close.

#include "AppDelegate.h"

#include "DestinationOptionsView.h"
#include "GeneralOptionsView.h"
#include "ImageTable.h"
#include "Localization.h"
#include "NumberFieldWidgets.h"
#include "PreferenceFile.h"
#include "PresetsDialog.h"
#include "ProgressSheet.h"
#include "RenameBoxView.h"
#include "RenamePattern.h"
#include "ResizeOptionsView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small real images, each a little different so that their sizes sort.
QStringList makeImages(
    const QString& folder, int count, const QString& stem = QStringLiteral("photo"))
{
    // Image i (counting from 0) is (40 + 10i) × (30 + 5i) pixels with hue 40i mod 360, named from
    // 1: i = 2 gives photo3.jpg, 60 × 40 pixels, hue 80. qFatal ends the whole run, since a helper
    // returning a value cannot use QVERIFY.
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QImage image(40 + 10 * i, 30 + 5 * i, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 40) % 360, 200, 200));
        const QString path = QDir(folder).filePath(QStringLiteral("%1%2.jpg").arg(stem).arg(i + 1));
        if (!image.save(path, "JPEG", 90))
            qFatal("cannot write %s", qPrintable(path));
        paths << path;
    }
    return paths;
}

QStringList filesIn(const QString& folder)
{
    // Names only, sorted, hidden files included so a stray dot-file written by a run is counted
    // too; subfolders are left out.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The visible message box, if any.
QMessageBox* visibleMessageBox()
{
    // Top-level boxes are looked at first.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    // A box that is not a top-level widget, such as one shown inside a window, is only found by
    // going through all widgets.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Answers the next message box once it shows (the run shows it when it ends); polls, so that
// it also finds a box that appears only after a long run.
void answerWhenShown(std::function<void(QMessageBox*)> answer)
{
    // The timer has no parent and is removed with deleteLater once a box is answered or after 60
    // seconds; the shared QElapsedTimer keeps the start time for each copy of the lambda. After
    // the time limit it stops quietly, leaving the test to fail on its own checks.
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, answer] {
        if (QMessageBox* box = visibleMessageBox()) {
            timer->stop();
            timer->deleteLater();
            answer(box);
        } else if (started->hasExpired(60000)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Picks the item whose data is `tag`, or else the one titled `title`, as the user would.
void choose(QComboBox* menu, const QString& title)
{
    // findText matches whole titles. setCurrentIndex does not emit activated, which is sent only
    // for a user's choice, so it is emitted by hand to reach code that reacts to one.
    const int index = menu->findText(title);
    QVERIFY2(index >= 0, qPrintable(title));
    menu->setCurrentIndex(index);
    Q_EMIT menu->activated(index);
}

void chooseTag(QComboBox* menu, int tag)
{
    // The same as choose, but the item is found by its data instead of its title.
    const int index = menu->findData(tag);
    QVERIFY(index >= 0);
    menu->setCurrentIndex(index);
    Q_EMIT menu->activated(index);
}

// Replaces a field's text by typing, then ends the editing.
void retype(QLineEdit* field, const QString& text)
{
    // Select all and Backspace empty the field; Tab then moves the focus away, which makes the
    // field emit editingFinished so the typed text is taken up.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

QAbstractButton* buttonNamed(QMessageBox* box, const QString& text)
{
    // The first button whose text is exactly `text`, or null.
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class AppDelegateTest : public QObject {
    Q_OBJECT

private:
    // Made fresh before each test by init(); the preferences are read from and written to it, so
    // no test sees another's settings.
    std::unique_ptr<QTemporaryDir> m_config;
    // The folder the source images are written to; also fresh for each test.
    std::unique_ptr<QTemporaryDir> m_files;

    // A window whose destination is remembered and used, with `count` images added.
    std::unique_ptr<AppDelegate> windowWithImages(int count, const QString& destination)
    {
        auto window = std::make_unique<AppDelegate>();
        // Stubbed so that a run's completion alert cannot open a real file manager.
        window->openFolder = [](const QString&) { return true; };
        window->show();
        if (!destination.isEmpty()) {
            // Setting the folder and ticking its box in the settings lets runs write there without
            // asking for a folder.
            window->settings().destination.SetDestinationURL(destination);
            window->settings().destination.useAsDestinationFolderCheckBox.checked = true;
        }
        if (count > 0) {
            window->openFiles(makeImages(m_files->path(), count));
            // waitUntilIdle returns false when the time runs out; qFatal is used because this
            // helper returns a value and cannot use QVERIFY.
            if (!window->waitUntilIdle(30000))
                qFatal("adding did not end");
        }
        return window;
    }

private Q_SLOTS:
    // Installed once, so the texts compared below are the English wording.
    void initTestCase() { InstallTranslations(); }

    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<QTemporaryDir>();
        // Set before any AppDelegate is made, so each window of the test reads and writes its
        // preferences in the fresh folder.
        qputenv("KESTRANE_CONFIG_DIR", m_config->path().toUtf8());
    }

    void commandsFollowTheListAndTheSelection()
    {
        auto window = windowWithImages(0, QString());
        AppDelegate& w = *window;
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
        // The list commands must agree in both places, validateMenuItem and the action's enabled
        // state; the reveal commands need exactly one selected row.
        auto check = [&](bool listEnabled, bool revealEnabled) {
            for (const auto& command : listCommands) {
                QVERIFY2(w.validateMenuItem(command.item) == listEnabled, command.name);
                QVERIFY2(command.item->isEnabled() == listEnabled, command.name);
            }
            for (QAction* button : { w.removeToolbarItem, w.removeAllToolbarItem,
                     w.convertToolbarItem, w.convertAllToolbarItem })
                QCOMPARE(button->isEnabled(), listEnabled);
            QCOMPARE(w.convertButton->isEnabled(), listEnabled);
            QCOMPARE(w.convertAllButton->isEnabled(), listEnabled);
            QCOMPARE(w.validateMenuItem(w.ShowInFinderMenuItem), revealEnabled);
            QCOMPARE(w.validateMenuItem(w.revealInFinderContextMenuItem), revealEnabled);
            // Never disabled by the list.
            for (QAction* item : { w.addFolderMenuItem, w.addImageContextMenuItem,
                     w.selectDestMenuItem, w.preferencesMenuItem, w.helpMenuItemOutlet,
                     w.addToolbarItem, w.PreferenceToolbarItem, w.helpToolbarItem })
                QVERIFY(item->isEnabled() && w.validateMenuItem(item));
        };

        // Empty list.
        check(false, false);
        QCOMPARE(w.totalFileCountLabelOutlet()->text(), QString("No images"));

        // One row: selected after adding, so it can be revealed.
        w.openFiles(makeImages(m_files->path(), 1, "one"));
        QVERIFY(w.waitUntilIdle(30000));
        QCOMPARE(w.imageListViewContents().size(), size_t(1));
        QCOMPARE(w.totalFileCountLabelOutlet()->text(), QString("1 image"));
        // A single added row ends up selected, which enables the reveal commands.
        QCOMPARE(w.imageListTable()->selectedRowNumbers(), QList<int>({ 0 }));
        check(true, true);

        // Several rows: the new batch is selected; one selected row can be revealed, two cannot.
        w.openFiles(makeImages(m_files->path(), 3, "more"));
        QVERIFY(w.waitUntilIdle(30000));
        QCOMPARE(w.totalFileCountLabelOutlet()->text(), QString("4 images"));
        QCOMPARE(w.imageListTable()->selectedRowNumbers(), QList<int>({ 1, 2, 3 }));
        check(true, false);
        // Leaves row 2 as the only selection, so the reveal commands come back.
        w.imageListTable()->SelectRowStartingAtRow(2);
        check(true, true);

        QString revealed;
        // Records the file instead of showing it in a file manager.
        w.revealFile = [&](const QString& file) {
            revealed = file;
            return true;
        };
        w.ShowInFinderMenuItem->trigger();
        QCOMPARE(revealed, QString::fromStdString(w.imageListViewContents()[2].imageURL.string()));

        // Remove selects the row now at the removed one's place; Remove All empties.
        w.Remove();
        // Removing row 2 of 4 leaves three rows, and the selection moves to the row that took its
        // place.
        QCOMPARE(w.imageListViewContents().size(), size_t(3));
        QCOMPARE(w.imageListTable()->selectedRowNumbers(), QList<int>({ 2 }));
        w.RemoveAll();
        QCOMPARE(w.totalFileCountLabelOutlet()->text(), QString("No images"));
        check(false, false);
    }

    void addThenConvertWritesEveryFileWithTheStatusesInOrder()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(3, destination.path());
        AppDelegate& w = *window;
        // Nested folders are walked too when added through a drop or the command line.
        QDir(m_files->path()).mkpath("trip/day 2");
        makeImages(m_files->path() + "/trip/day 2", 2, "beach");
        // Adding the "trip" folder walks into "day 2", giving two more images and five rows in
        // all.
        w.openFiles({ m_files->path() + "/trip" });
        QVERIFY(w.waitUntilIdle(30000));
        QCOMPARE(w.imageListViewContents().size(), size_t(5));

        std::vector<int> codes;
        // Records each status code of the run in the order received.
        w.onProgressStatus = [&](int code) { codes.push_back(code); };
        w.doNotShowAlertCheckBox()->setChecked(true); // no alert: the run ends on its own
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));

        // For five files: one 1, then a 3 for each file, then one 5.
        QCOMPARE(codes, std::vector<int>({ 1, 3, 3, 3, 3, 3, 5 }));
        QCOMPARE(w.lastRunReport().written, 5);
        QVERIFY(w.lastRunReport().failures.empty());
        // The three top-level images land in the destination's root; the two from the nested
        // folder do not.
        QCOMPARE(
            filesIn(destination.path()), QStringList({ "photo1.jpg", "photo2.jpg", "photo3.jpg" }));
        // The tree below the walked folder is kept in the destination.
        QCOMPARE(
            filesIn(destination.path() + "/day 2"), QStringList({ "beach1.jpg", "beach2.jpg" }));
        // After the run the progress sheet is gone and the commands are usable again.
        QVERIFY(!w.exportProgressSheet()->isVisible());
        QVERIFY(w.convertAllToolbarItem->isEnabled());
    }

    void convertAsksForAFolderWhenNoneIsUsed()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(2, QString());
        AppDelegate& w = *window;
        w.doNotShowAlertCheckBox()->setChecked(true);
        w.imageListTable()->SelectRowStartingAtRow(1);
        // Convert handles the selection only: row 1 is photo2.jpg, the one file expected below.
        w.Convert();
        QFileDialog* dialog = nullptr;
        // The chooser opens after Convert returns, so it is polled for, found by its object name.
        QTRY_VERIFY((dialog = w.findChild<QFileDialog*>("destinationFolderDialog")) != nullptr);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        // The destination options go with the chooser.
        QVERIFY(dialog->isAncestorOf(w.destinationOptionAccessaryView()));
        dialog->setDirectory(destination.path());
        dialog->selectFile(destination.path());
        // Calls the dialog's accept slot as clicking its button would, with the folder chosen
        // above.
        QMetaObject::invokeMethod(dialog, "accept");
        QVERIFY(w.waitUntilIdle(60000));
        QCOMPARE(filesIn(destination.path()), QStringList({ "photo2.jpg" }));
        // The chosen folder was for this run only; the shared view is back with the window.
        QVERIFY(!w.settings().destination.destinationURL());
        QCOMPARE(w.destinationOptionAccessaryView()->parentWidget(), &w);

        // Cancelling the chooser converts nothing.
        w.ConvertAll();
        QTRY_VERIFY((dialog = w.findChild<QFileDialog*>("destinationFolderDialog")) != nullptr);
        // Rejecting the chooser ends the request with nothing written.
        dialog->reject();
        QVERIFY(w.waitUntilIdle(5000));
        // Still the single file from the first run.
        QCOMPARE(filesIn(destination.path()).size(), 1);
    }

    void cancelFinishesTheCurrentFileOnly()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(10, destination.path());
        AppDelegate& w = *window;
        int begun = 0;
        bool alertShown = false;
        w.onProgressStatus = [&](int code) {
            // At the second status 3 the sheet's Cancel is clicked from inside the status
            // callback, mid-run.
            if (code == 3 && ++begun == 2)
                w.exportProgressSheet()->cancelButton()->click();
            if (code == 5)
                QTimer::singleShot(0, [&] { alertShown = visibleMessageBox() != nullptr; });
        };
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        // Up to the file being converted when Cancel was pressed; several convert at once, so
        // files begun alongside it may finish too, but never the rest of the batch.
        const int written = static_cast<int>(filesIn(destination.path()).size());
        // Several files convert at once, so the bound is one plus the hardware thread count: with
        // 8 threads, 1 to 9 files.
        QVERIFY2(
            written >= 1 && written <= 1 + static_cast<int>(std::thread::hardware_concurrency()),
            qPrintable(QString::number(written)));
        QVERIFY(written < 10);
        QVERIFY(w.lastRunReport().cancelled);
        QVERIFY(!alertShown);
        // Cancel is usable again for the next run.
        QVERIFY(w.exportProgressSheet()->cancelButton()->isEnabled());
    }

    void theCompletionAlertAnswers()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(2, destination.path());
        AppDelegate& w = *window;
        QString opened;
        w.openFolder = [&](const QString& folder) {
            opened = folder;
            return true;
        };

        // Open Destination Folder, with the box ticked.
        QString title;
        QString boxTitle;
        bool lentBox = false;
        // Queued before the run; the polling finds the completion alert when the run ends.
        answerWhenShown([&](QMessageBox* box) {
            title = box->text();
            // The alert must show the window's own do-not-show check box, visible, with the
            // information icon.
            lentBox = box->checkBox() == w.doNotShowAlertCheckBox() && box->checkBox()->isVisible()
                && box->icon() == QMessageBox::Information;
            boxTitle = box->checkBox() ? box->checkBox()->text() : QString();
            // Ticking the lent box ticks the window's box, which the settings check further down
            // reads back.
            box->checkBox()->setChecked(true);
            buttonNamed(box, "Open Destination Folder")->click();
        });
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        QCOMPARE(title, QString("2 images resized."));
        QVERIFY(lentBox);
        QCOMPARE(boxTitle, QString("Do not show this message again"));
        QCOMPARE(opened, destination.path());
        QVERIFY(w.settings().general.doNotShowAlertCheckBox.checked);

        // Next run: no alert.
        bool alertShown = false;
        w.onProgressStatus = [&](int code) {
            if (code == 5)
                QTimer::singleShot(50, [&] { alertShown = visibleMessageBox() != nullptr; });
        };
        opened.clear();
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        QTest::qWait(100);
        QVERIFY(!alertShown);
        QVERIFY(opened.isEmpty());
        // Two runs of two images leave four files, so the second run did not replace the first
        // run's files.
        QCOMPARE(filesIn(destination.path()).size(), 4);

        // Failures are reported even so: one file made unreadable after it was added.
        w.onProgressStatus = nullptr;
        const QString broken
            = QString::fromStdString(w.imageListViewContents()[0].imageURL.string());
        QFile file(broken);
        // The source is overwritten with bytes that are not an image; its row stays in the list.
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
        // One of the two rows still converts.
        QCOMPARE(title, QString("1 image resized."));
        // The count line and the file name are compared; the reason after them is not.
        QVERIFY2(failureText.startsWith("1 image could not be resized:\nphoto1.jpg: "),
            qPrintable(failureText));
        QVERIFY(opened.isEmpty());
    }

    void anInvalidOptionIsAskedAboutFromTheRun()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(1, destination.path());
        AppDelegate& w = *window;
        ResizeControls& resize = w.settings().resize;
        resize.scaleProprtionallyPopupOutlet.selectItemWithTag(kScaleFitRectangle);
        // The mode is selected, then its change action is called, as a user's choice would do.
        resize.changeInScaleProportionalityAction();
        // Zero width written straight into the settings, bypassing the field.
        resize.widthTextField.text = "0";

        QString title;
        answerWhenShown([&](QMessageBox* box) {
            title = box->text();
            // Discard is the button that empties the field in question.
            buttonNamed(box, "Discard")->click();
        });
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        QCOMPARE(title, QString("“0” is not a valid size."));
        // Discard empties the field; nothing was written and no progress was shown.
        QVERIFY(resize.widthTextField.text.isEmpty());
        QVERIFY(w.resizeOptionsView()->widthTextField()->text().isEmpty());
        QVERIFY(filesIn(destination.path()).isEmpty());
        // The invalid option stopped the run before it began.
        QVERIFY(!w.lastRunReport().started);
    }

    void addingSaysWhichFoldersCouldNotBeRead()
    {
        // A folder whose path grows past the system's length limit cannot be opened, even by
        // root; it is made and removed one level at a time.
        const QString top = m_files->path() + QStringLiteral("/top");
        QDir().mkpath(top);
        makeImages(top, 1, QStringLiteral("readable"));
        const std::string level(200, 'd');
        // Each level is created and opened relative to the descriptor of its parent, so no call
        // receives a path longer than one 200-character name; the loop stops at 25 descriptors or
        // at the first openat failure.
        std::vector<int> fds { ::open(QFile::encodeName(top).constData(), O_DIRECTORY) };
        while (fds.back() >= 0 && fds.size() < 25) {
            ::mkdirat(fds.back(), level.c_str(), 0755);
            fds.push_back(::openat(fds.back(), level.c_str(), O_DIRECTORY));
        }
        // Every level opened; otherwise the folder of too-long paths was not built.
        QVERIFY(fds.back() >= 0);

        auto window = windowWithImages(0, QString());
        QString text;
        QString lines;
        answerWhenShown([&](QMessageBox* box) {
            text = box->text();
            lines = box->informativeText();
            // Any button closes this report; the first is used.
            box->buttons().first()->click();
        });
        window->openFiles({ top });
        QVERIFY(window->waitUntilIdle(30000));
        // The report may appear after the adding is idle, so its text is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 30000);
        // Removed from the deepest level up: each descriptor is closed, then its folder is removed
        // through the parent's descriptor; the top descriptor is closed last.
        for (size_t i = fds.size() - 1; i > 0; --i) {
            ::close(fds[i]);
            ::unlinkat(fds[i - 1], level.c_str(), AT_REMOVEDIR);
        }
        ::close(fds[0]);
        // Only the readable image in the top folder was added.
        QCOMPARE(window->imageListViewContents().size(), size_t(1));
        QCOMPARE(text,
            QStringLiteral(
                "Some files or folders could not be read; their images were not added."));
        // The reason shown is the system's message for a name that is too long.
        QVERIFY2(lines.contains(QStringLiteral(": could not be read: File name too long")),
            qPrintable(lines));
    }

    void filesDroppedBetweenRowsAreInsertedThere()
    {
        auto window = windowWithImages(5, QString());
        AppDelegate& w = *window;
        QDir(m_files->path()).mkpath("dropped");
        makeImages(m_files->path() + "/dropped", 2, "new");
        QMimeData drop;
        drop.setUrls({ QUrl::fromLocalFile(m_files->path() + "/dropped") });
        // Row 3, column 0 and an invalid parent drop before the fourth row, between photo3 and
        // photo4.
        QVERIFY(w.imageListModel()->dropMimeData(&drop, Qt::CopyAction, 3, 0, QModelIndex()));
        QVERIFY(w.waitUntilIdle(30000));
        QStringList names;
        for (const auto& entry : w.imageListViewContents())
            names << QString::fromStdString(entry.imageURL.filename().string());
        QCOMPARE(names,
            QStringList({ "photo1.jpg", "photo2.jpg", "photo3.jpg", "new1.jpg", "new2.jpg",
                "photo4.jpg", "photo5.jpg" }));
        // The rows just dropped are the selection.
        QCOMPARE(w.imageListTable()->selectedRowNumbers(), QList<int>({ 3, 4 }));
    }

    void rowsDraggedOutAreConvertedWhenDropped()
    {
        auto window = windowWithImages(3, QString());
        AppDelegate& w = *window;
        w.doNotShowAlertCheckBox()->setChecked(true);
        // Rows 0 and 2, whose files are photo1.jpg and photo3.jpg.
        std::unique_ptr<QMimeData> mime(w.imageListModel()->mimeData(
            { w.imageListModel()->index(0, 0), w.imageListModel()->index(2, 0) }));
        auto* promised = qobject_cast<PromisedFilesMimeData*>(mime.get());
        QVERIFY(promised);
        // Emitted by hand with no drag object, standing where a real drag would start.
        Q_EMIT w.imageListTable()->dragStarting(nullptr, promised);
        // Nothing is converted until the file manager asks for the files at the drop.
        QVERIFY(promised->hasUrls());
        // Zero entries: no run has happened yet.
        QCOMPARE(w.lastRunReport().entries, 0);

        // Asking for the URLs is what starts the conversion of the promised files.
        const QList<QUrl> urls = promised->urls();
        QCOMPARE(urls.size(), 2);
        QStringList names;
        for (const QUrl& url : urls) {
            QVERIFY(url.isLocalFile());
            QVERIFY(QImage(url.toLocalFile()).width() > 0);
            names << QFileInfo(url.toLocalFile()).fileName();
        }
        QCOMPARE(names, QStringList({ "photo1.jpg", "photo3.jpg" }));
        // Converted outside the folders the user works with, and only once.
        QVERIFY(!urls.first().toLocalFile().startsWith(m_files->path()));
        QCOMPARE(promised->urls(), urls);
        QCOMPARE(w.imageListViewContents().size(), size_t(3));
    }

    void everySettingSurvivesARestart()
    {
        QTemporaryDir destination;
        {
            AppDelegate w;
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
                QTRY_VERIFY(qobject_cast<PresetsDialog*>(QApplication::activeModalWidget()));
                auto* dialog = qobject_cast<PresetsDialog*>(QApplication::activeModalWidget());
                dialog->PresetNameComboboxOutlet()->setEditText("Web 1024");
                dialog->saveButton()->click();
            });
            resize->savePresetButton()->click();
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
            // Ticking the overwrite box asks for confirmation; the last button is clicked, and
            // QTRY_VERIFY waits for the box to be ticked.
            answerWhenShown([](QMessageBox* box) { box->buttons().last()->click(); });
            general->overwriteExistingCheckBox()->click();
            QTRY_VERIFY(general->overwriteExistingCheckBox()->isChecked());
            general->preserveMetadataCheckBox()->click();
            general->preserveCreatedDateCheckBox()->click();
            general->addRecursiveCheckBox()->click();
            w.settings().destination.SetDestinationURL(destination.path());
            // The view is refreshed to show the destination that was set in the settings.
            w.destinationOptionAccessaryView()->refresh();
            w.doNotShowAlertCheckBox()->click();
            w.preferencesDialog()->accept();
            // Closing the window writes the preferences.
            w.close();
        }

        AppDelegate w;
        w.show();
        ResizeOptionsView* resize = w.resizeOptionsView();
        QCOMPARE(
            resize->scaleProprtionallyPopupOutlet()->currentText(), QString("Fit to Rectangle"));
        QCOMPARE(resize->widthTextField()->text(), QString("1024"));
        QCOMPARE(resize->heightTextField()->text(), QString("768"));
        QCOMPARE(resize->sizeFormatTypePopupButton()->currentText(), QString("pixels"));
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
        // Clicking the metadata box turned it off, and the recursive box ended unticked, so both
        // were on before; the directory box keeps its state.
        QVERIFY(!general->preserveMetadataCheckBox()->isChecked());
        QVERIFY(general->preserveCreatedDateCheckBox()->isChecked());
        QVERIFY(general->preserveModifiedDateCheckBox()->isEnabled());
        QVERIFY(!general->addRecursiveCheckBox()->isChecked());
        QVERIFY(general->maintainDirectoryCheckBox()->isChecked());
        QCOMPARE(w.destinationOptionAccessaryView()->destinationPathTextField()->text(),
            QFileInfo(destination.path()).absoluteFilePath());
        QVERIFY(w.destinationOptionAccessaryView()->useAsDestinationFolderCheckBox()->isChecked());
        QVERIFY(w.doNotShowAlertCheckBox()->isChecked());
        w.preferencesDialog()->accept();

        // And a run uses them: 1024 × 768 at most, renamed (two leading zeros: three digits),
        // with the resolution, sharpening and metadata settings handed to the engine.
        makeImages(m_files->path(), 1, "big");
        // makeImages wrote a small big1.jpg; it is replaced by a 2000 × 1000 picture under the
        // same name.
        QImage big(2000, 1000, QImage::Format_RGB32);
        big.fill(Qt::darkGreen);
        QVERIFY(big.save(m_files->path() + "/big1.jpg", "JPEG", 90));
        w.openFiles({ m_files->path() + "/big1.jpg" });
        QVERIFY(w.waitUntilIdle(30000));
        w.ConvertAll();
        QVERIFY(w.waitUntilIdle(60000));
        // Start 5 padded with two zeros gives "005", then the prefix, the original stem and the
        // suffix: 005web-big1-small.jpg.
        QCOMPARE(filesIn(destination.path()), QStringList({ "005web-big1-small.jpg" }));
        const QImage written(destination.path() + "/005web-big1-small.jpg");
        // Fitting 2000 × 1000 into 1024 × 768 takes the smaller scale, min(0.512, 0.768) = 0.512,
        // giving 1024 × 512.
        QCOMPARE(written.size(), QSize(1024, 512));
        // The settings handed to the conversion engine, read from the restarted window.
        const ConversionControlsSnapshot controls = w.settings().conversionControls();
        QVERIFY(controls.resolutionEnabled && controls.resolutionOn);
        QCOMPARE(controls.resolutionValue, 300);
        QVERIFY(controls.sharpen);
        QVERIFY(!controls.preserveMetadata);
    }

    void helpOpensTheManualShippedBesideTheProgram()
    {
        AppDelegate w;
        QUrl opened;
        // Records the URL instead of opening it.
        w.openUrl = [&](const QUrl& url) {
            opened = url;
            return true;
        };
        w.helpToolbarItem->trigger();
        QVERIFY(opened.isLocalFile());
        // The manual file must exist beside the program for this to pass.
        QCOMPARE(QFileInfo(opened.toLocalFile()).fileName(), QString("Kestrane User Manual.html"));
        QVERIFY(QFileInfo(opened.toLocalFile()).isFile());
        // No support address in this build: no command, nothing opened.
        QVERIFY(!w.supportMenuItem->isVisible());
    }

    void theRatingPageIsASetting()
    {
        // No address: no command, no lookup.
        {
            AppDelegate w;
            QTest::qWait(20); // the lookup would start once the event loop runs
            QVERIFY(!w.ratingToolbarItem->isVisible());
            QVERIFY(!w.rateApplicationObject->lookupInProgress());
        }
        // Written into the fresh preference folder before the window is made, so the window starts
        // with a rating page.
        QVERIFY(
            SavePreferenceFile({ { "RatingPage", QString("https://example.org/kestrane/rate") } },
                QString::fromLatin1(kGeneralPreferenceFile)));
        AppDelegate w;
        QVERIFY(w.ratingToolbarItem->isVisible());
        QVERIFY(w.rateMenuItem->isVisible());
        QUrl opened;
        w.openUrl = [&](const QUrl& url) {
            opened = url;
            return true;
        };
        w.ratingToolbarItem->trigger();
        // Waited for, since the URL may be opened only after the lookup ends.
        QTRY_COMPARE(opened, QUrl("https://example.org/kestrane/rate"));
    }

    void closingWritesThePreferences()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(0, destination.path());
        window->doNotShowAlertCheckBox()->setChecked(true);
        window->close();
        // Read back from the preference folder set in init(); empty when the file is missing.
        const auto stored = LoadPreferenceFile(QString::fromLatin1(kGeneralPreferenceFile));
        QVERIFY(stored);
        // The check box is stored as the number 1.
        QCOMPARE(stored->value("DoNotShowAlert").toLongLong(), 1);
        QVERIFY(stored->contains("DestinationURL"));

        // And the next window starts with them.
        AppDelegate next;
        QVERIFY(next.doNotShowAlertCheckBox()->isChecked());
        // The destination comes back as an absolute path.
        QCOMPARE(next.settings().destination.destinationURL().value_or(QString()),
            QFileInfo(destination.path()).absoluteFilePath());
    }
};

// Creates the QApplication the widgets need and runs each private slot, calling init() before each
// one.
QTEST_MAIN(AppDelegateTest)
#include "AppDelegateTest.moc"
