// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchController.h"

#include "AlertSheet.h"
#include "ImageTable.h"
#include "MainWindow.h"
#include "NumberFieldWidgets.h"
#include "ProgressSheet.h"
#include "ResizeOptionsView.h"
#include "RunJournal.h"
#include "WorkerPool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace {

// How long one file may take in a worker before it is given up.
constexpr auto kFileTimeLimit = std::chrono::minutes(5);

// The texts of an options alert, from its keys.
QString optionAlertText(const char* key)
{
    // A null key is read as empty, which matches none of the ids below, so it gives an empty
    // string like any unknown key.
    const QByteArray id(key ? key : "");
    if (id == "InvalidValueTitle")
        //% "“%1” is not a valid size."
        return qtTrId("InvalidValueTitle");
    if (id == "InvalidValueMsg")
        //% "Enter a number greater than zero, or choose Discard to empty the field."
        return qtTrId("InvalidValueMsg");
    if (id == "InvalidResolutionValueTitle")
        //% "%1 dots per inch is not a valid resolution."
        return qtTrId("InvalidResolutionValueTitle");
    if (id == "InvalidResolutionValueMsg")
        //% "Enter a resolution from 1 to 3000 dots per inch."
        return qtTrId("InvalidResolutionValueMsg");
    if (id == "OkButtonString")
        return qtTrId("OkButtonString");
    if (id == "DiscardButtonTitle")
        //% "Discard"
        return qtTrId("DiscardButtonTitle");
    // An unknown key gives an empty text. Passed as a button title to ShowAlertSheet, that shows a
    // plain OK for the default button and leaves out the alternate.
    return QString();
}

} // namespace

// The window's side of adding: the progress sheet while the walk runs.
class WindowAddHost : public AddHost {
public:
    // Holds only references: the caller, the sheet and the cancel flag must outlive the host. In
    // add() it is a local of the job, and all three belong to the controller or the window.
    WindowAddHost(MainThreadCaller& main, ProgressSheet& sheet, std::atomic<bool>& cancel)
        : m_main(main)
        , m_sheet(sheet)
        , m_cancel(cancel)
    {
    }

    // Runs on the job thread. The sheet is touched only inside m_main.call. The counters are set
    // before BeginProgressSheet(true), which begins the adding form of the sheet.
    void beginAdding(int64_t found) override
    {
        m_main.call([&] {
            m_sheet.numOfFilesForConversion = found;
            m_sheet.fileProcessingIndex = 0;
            m_sheet.BeginProgressSheet(true);
        });
    }
    void itemFound() override
    {
        m_main.call([&] { m_sheet.ChangeProgressStatusWhileAdding(0); });
    }
    void imageAdded() override
    {
        m_main.call([&] { m_sheet.ChangeProgressStatusWhileAdding(3); });
    }
    void endAdding() override
    {
        m_main.call([&] { m_sheet.EndProgressSheet(true); });
    }
    // Not handed to the main thread. The list is read only after CollectEntries has returned,
    // inside the main-thread call in add(), so the job thread is the only one that writes it.
    void itemFailed(const std::filesystem::path& item, const std::string& reason) override
    {
        failures.push_back({ item, {}, reason });
    }
    // True when the user cancelled, and also once shutDown has abandoned the caller. That lets a
    // walk stop while the controller is going away.
    bool isCancelled() override { return m_cancel.load() || m_main.abandoned(); }

    std::vector<FileFailure> failures; // files and folders that could not be read

private:
    MainThreadCaller& m_main;
    ProgressSheet& m_sheet;
    std::atomic<bool>& m_cancel;
};

// The window's side of a run: settings read on the main thread, the progress sheet, the alerts.
class WindowRunHost : public RunHost {
public:
    // Used by run() on the job thread. Every read of the settings and every change to a widget
    // goes through m_main.call. The snapshots come back as plain values.
    WindowRunHost(MainWindow& window, MainThreadCaller& main, ProgressSheet& sheet,
        std::atomic<bool>& cancel, std::function<void(const RunReport&)> completed)
        : m_window(window)
        , m_main(main)
        , m_sheet(sheet)
        , m_cancel(cancel)
        , m_completed(std::move(completed))
    {
    }

    // Starts as the default button, and only the alternate code changes it. Closing the alert
    // gives the safe answer, which is the first button here since no safeAnswer is passed, so it
    // also comes back as the default button.
    int showAlertSheet(const OptionAlert& alert) override
    {
        int answer = kAlertDefaultButton;
        m_main.call([&] {
            const QString title
                = optionAlertText(alert.titleKey).arg(QString::fromStdString(alert.titleArgument));
            const int64_t code = ShowAlertSheet(title, optionAlertText(alert.messageKey),
                optionAlertText(alert.defaultButtonKey), optionAlertText(alert.alternateButtonKey),
                QString(), &m_window);
            answer = code == kAlertAlternateReturn ? kAlertAlternateButton : kAlertDefaultButton;
        });
        return answer;
    }
    // Empties the field's text in the settings, then refreshes the view so the cleared value shows
    // on screen.
    void clearField(OptionField field) override
    {
        m_main.call([&] {
            ResizeControls& resize = m_window.settings().resize;
            switch (field) {
            case OptionField::Width:
                resize.widthTextField.text.clear();
                break;
            case OptionField::Height:
                resize.heightTextField.text.clear();
                break;
            case OptionField::Resolution:
                resize.resolutionComboBoxOutlet.text.clear();
                break;
            }
            m_window.resizeOptionsView()->refresh();
        });
    }
    // The window is raised and activated first, so the focus lands in a window the user can see.
    // Any field other than Width or Height falls to the resolution combo box.
    void focusField(OptionField field) override
    {
        m_main.call([&] {
            m_window.raise();
            m_window.activateWindow();
            ResizeOptionsView* view = m_window.resizeOptionsView();
            QWidget* widget = field == OptionField::Width
                ? static_cast<QWidget*>(view->widthTextField())
                : field == OptionField::Height
                ? static_cast<QWidget*>(view->heightTextField())
                : static_cast<QWidget*>(view->resolutionComboBoxOutlet());
            widget->setFocus(Qt::OtherFocusReason);
        });
    }

    // The settings are read in one main-thread call. The run then works from this snapshot and
    // never reads the widgets while they can change.
    ConversionControlsSnapshot conversionControls() override
    {
        ConversionControlsSnapshot snapshot;
        m_main.call([&] { snapshot = m_window.settings().conversionControls(); });
        return snapshot;
    }
    RenameSettings renameSettings() override
    {
        RenameSettings rename;
        m_main.call([&] { rename = m_window.settings().rename.renameSettings(); });
        return rename;
    }
    bool maintainDirectory() override
    {
        return readBox([](WindowSettings& s) { return s.general.maintainDirectoryCheckButton; });
    }
    bool overwriteExisting() override
    {
        return readBox([](WindowSettings& s) { return s.general.overwriteExistingCheckButton; });
    }
    bool preserveCreationDate() override
    {
        return readBox([](WindowSettings& s) { return s.general.preserveCreatedDateCheckButton; });
    }
    bool preserveModificationDate() override
    {
        return readBox([](WindowSettings& s) { return s.general.preserveModifiedDateCheckButton; });
    }

    // The sheet's count and index are set before BeginProgressSheet(false), which begins the
    // converting form of the sheet, the counterpart of the true used while adding.
    void beginProgress(int64_t files) override
    {
        m_main.call([&] {
            m_sheet.numOfFilesForConversion = files;
            m_sheet.fileProcessingIndex = 0;
            m_sheet.BeginProgressSheet(false);
            m_window.showRunProgress();
        });
    }
    // The file name is stored only when a file begins, so later statuses for that file keep its
    // name. The int64_t argument is not used here. onProgressStatus is an optional hook and is
    // called only when set.
    void changeProgressStatus(int code, int64_t, const std::string& fileName) override
    {
        m_main.call([&] {
            if (code == kRunStatusFileBegun)
                m_sheet.currentProcessingPDFFileName = QString::fromStdString(fileName);
            m_sheet.ChangeProgressStatus(code);
            m_window.showRunProgress();
            if (m_window.onProgressStatus)
                m_window.onProgressStatus(code);
        });
    }
    void endProgress() override
    {
        m_main.call([&] {
            m_window.endRunProgress();
            m_sheet.EndProgressSheet(true);
        });
    }
    bool isCancelled() override { return m_cancel.load() || m_main.abandoned(); }
    // The flag is cleared on the job thread directly, since it is atomic. Only the button change
    // needs the main thread, and the button is checked for null first.
    void clearCancel() override
    {
        m_cancel.store(false);
        m_main.call([&] {
            if (m_sheet.cancelButton())
                m_sheet.cancelButton()->setEnabled(true);
        });
    }
    // The completion callback given to run() is always invoked on the main thread.
    void runCompleted(const RunReport& report) override
    {
        m_main.call([&] { m_completed(report); });
    }
    std::filesystem::path journalFolder() override { return m_journalFolder; }

    // Stays empty unless run() was asked for a journal, in which case it holds RunJournal's
    // default folder.
    std::filesystem::path m_journalFolder;

private:
    // Read picks one check box out of the settings, and its checked state is copied out on the
    // main thread.
    template <typename Read> bool readBox(Read read)
    {
        bool on = false;
        m_main.call([&] { on = read(m_window.settings()).checked; });
        return on;
    }

    MainWindow& m_window;
    MainThreadCaller& m_main;
    ProgressSheet& m_sheet;
    std::atomic<bool>& m_cancel;
    std::function<void(const RunReport&)> m_completed;
};

BatchController::BatchController(MainWindow& window)
    : m_window(window)
    , m_mainThread(&window)
    , m_jobs(std::make_unique<SerialJobs>())
{
}

BatchController::~BatchController()
{
    shutDown();
}

// The order matters. Cancelling first lets a running job see isCancelled. Abandoning the caller
// stops its main-thread calls. Destroying the jobs before the pool means no job is still using a
// pool converter. Afterwards m_jobs is null, so busy() is false and add, convert, undo and
// drag-out do nothing.
void BatchController::shutDown()
{
    m_cancel.store(true);
    m_mainThread.abandon();
    m_jobs.reset();
    m_pool.reset();
}

bool BatchController::busy() const
{
    return m_jobs && m_jobs->busy();
}

// Events are processed while waiting, so the job's calls onto the main thread are served and the
// wait can end. The last processEvents delivers whatever the final job step posted. A timeout
// gives false with the job still busy.
bool BatchController::waitUntilIdle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (busy()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return true;
}

// ----------------------------------------------------------------------------------------------
// Adding

void BatchController::add(std::vector<std::filesystem::path> items, bool recursive, int64_t index)
{
    // An empty list, or a controller that has been shut down, adds nothing.
    if (items.empty() || !m_jobs)
        return;
    m_jobs->post([this, items = std::move(items), recursive, index] {
        // Cleared at the start, so a cancel left over from an earlier job does not stop this walk.
        // It is cleared again at the end.
        m_cancel.store(false);
        ImageTableModel& model = *m_window.imageListModel();
        std::optional<ListSortDescriptor> sort;
        bool sortedByWidth = true;
        // The sort is read before the walk. sortedByWidth is written back to the model after the
        // walk, so whatever CollectEntries leaves in it is kept.
        m_mainThread.call([&] {
            sort = model.sortDescriptor();
            sortedByWidth = model.sortedBywidthFlag;
        });
        WindowAddHost host(m_mainThread, *m_window.exportProgressSheet(), m_cancel);
        std::vector<ImageListEntry> batch
            = CollectEntries(items, recursive, sort, sortedByWidth, host, probe());
        const auto count = static_cast<int64_t>(batch.size());
        m_mainThread.call([&] {
            model.sortedBywidthFlag = sortedByWidth;
            // insertEntries gives the first row used. For example, 3 images inserted at row 5
            // select rows 5 to 7. Nothing is selected and the controls are not reset when the walk
            // found nothing.
            const int64_t start = model.insertEntries(std::move(batch), index);
            m_window.setImageCountMessage();
            if (count > 0) {
                m_window.imageListTable()->SelectRowStartingAtRowWithCount(start, count);
                m_window.ResetUIControls();
            }
            if (!host.failures.empty())
                m_window.showAddingFailures(host.failures);
        });
        m_cancel.store(false);
    });
}

// ----------------------------------------------------------------------------------------------
// Converting

RunReport BatchController::run(const std::vector<ImageListEntry>& entries,
    const std::filesystem::path& folder, std::function<void(const RunReport&)> completed,
    bool journal)
{
    WindowRunHost host(
        m_window, m_mainThread, *m_window.exportProgressSheet(), m_cancel, std::move(completed));
    if (journal)
        host.m_journalFolder = RunJournal::defaultFolder();
    // hardware_concurrency may report 0; taking the max with 1 keeps at least one job.
    const size_t jobs = std::max(1u, std::thread::hardware_concurrency());
    // Several ticked presets: each source decoded once for all of them.
    std::vector<SizeVariant> variants;
    m_mainThread.call([&] { variants = m_window.sizeVariantsForRun(); });
    if (variants.empty())
        return ConvertImage(entries, folder, host, converter(), jobs);
    // With an injected converter the set converter also runs in process, so the worker pool is
    // never created in that case.
    const FileSetConverter convertSet
        = m_window.makeConverter ? FileSetConverter(ConvertSetInProcess) : pool().setConverter();
    return ConvertImage(entries, folder, host, variants, converter(), convertSet, jobs);
}

void BatchController::convert(std::vector<ImageListEntry> entries, std::filesystem::path folder)
{
    if (entries.empty() || !m_jobs)
        return;
    m_jobs->post([this, entries = std::move(entries), folder = std::move(folder)] {
        RunReport report = run(
            entries, folder,
            [this](const RunReport& finished) { m_window.AlertOnSuccessConversion(finished); },
            true);
        // A cancel is reported only for a run that started. A refusal is reported whether or not
        // the run started.
        if (report.started && report.cancelled)
            m_mainThread.call([&] { m_window.AlertOnCancelledConversion(report, true); });
        if (!report.refusal.empty())
            m_mainThread.call([&] { m_window.AlertOnRefusedRun(report); });
        // The bookkeeping is done on the main thread, because undo() and convertForDragOut read
        // and write m_lastJournal and m_lastReport there.
        m_mainThread.call([&] {
            // A run that wrote nothing has nothing to undo, nor has the one before it any more
            // (it is not the last run).
            if (report.started)
                m_lastJournal = report.journal;
            m_lastReport = std::move(report);
            m_window.ResetUIControls();
        });
    });
}

void BatchController::undo(std::filesystem::path journal)
{
    if (journal.empty() || !m_jobs)
        return;
    // Undone, fully or partly, a run cannot be undone again; the command is off meanwhile.
    if (m_lastJournal == journal)
        m_lastJournal.clear();
    m_jobs->post([this, journal = std::move(journal)] {
        // The undo itself runs on the job thread. Only its report goes to the main thread.
        const UndoSummary summary = UndoRun(journal);
        m_mainThread.call([&] {
            // The journal could not be used (its run still going, say): it may be tried again.
            if (!summary.error.empty() && m_lastJournal.empty())
                m_lastJournal = journal;
            m_window.AlertOnUndo(summary);
            m_window.ResetUIControls();
        });
    });
}

QList<QUrl> BatchController::convertForDragOut(const std::vector<ImageListEntry>& entries)
{
    // The file manager asks for the files at the moment of the drop, and copies them where they
    // were dropped: they are converted now into a private folder, behind the progress sheet.
    if (entries.empty() || busy() || !m_jobs)
        return {};
    // The private folder is made once and reused. If it cannot be made it is dropped, so the next
    // drag tries again.
    if (!m_dragOutFolder) {
        m_dragOutFolder = std::make_unique<QTemporaryDir>(
            QDir::tempPath() + QStringLiteral("/kestrane-drag-XXXXXX"));
        if (!m_dragOutFolder->isValid()) {
            m_dragOutFolder.reset();
            return {};
        }
    }
    // Each drag gets its own numbered subfolder (drag-1, drag-2, …), so files from an earlier drop
    // are not mixed in.
    const QString folder = m_dragOutFolder->filePath(QStringLiteral("drag-%1").arg(++m_dragOuts));
    if (!QDir().mkpath(folder))
        return {};

    // The main thread spins a local event loop until the job is done. The job's main-thread calls
    // are served meanwhile. The quit is queued, so it reaches the loop from the job thread.
    QEventLoop loop;
    std::atomic<bool> finished { false };
    RunReport report;
    m_jobs->post([&, entries] {
        report = run(entries, folder.toStdString(), [](const RunReport&) {});
        finished.store(true);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // Checked again after each return of exec. The wait also ends when the controller is shut
    // down.
    while (!finished.load() && !m_mainThread.abandoned())
        loop.exec();
    QList<QUrl> urls;
    for (const auto& output : report.outputs)
        urls << QUrl::fromLocalFile(QString::fromStdString(output.string()));
    // Told once the drop is over, with no folder to open: the files went to the file manager.
    if (!report.refusal.empty())
        m_window.AlertOnRefusedRun(report);
    else if (report.started && report.cancelled)
        m_window.AlertOnCancelledDragOut(report);
    else if (!report.failures.empty())
        m_window.AlertOnDragOutFailures(report);
    m_lastReport = report;
    return urls;
}

// ----------------------------------------------------------------------------------------------
// Workers

WorkerPool& BatchController::pool()
{
    // Called from the job thread only.
    if (!m_pool)
        m_pool = std::make_unique<WorkerPool>(
            std::max(1u, std::thread::hardware_concurrency()), kFileTimeLimit);
    // Created on first use, with one worker per hardware thread and the five-minute limit for each
    // file.
    return *m_pool;
}

FileConverter BatchController::converter()
{
    // A factory set on the window takes the place of the pool, so the pool is not created for this
    // call.
    return m_window.makeConverter ? m_window.makeConverter() : pool().converter();
}

ImageProbe BatchController::probe()
{
    return m_window.makeProbe ? m_window.makeProbe() : pool().prober();
}
