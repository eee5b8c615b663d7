// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window: the image list and its table, the options, the toolbar, the menus and the
// context menu with their enabling rules, the commands' dialogs (adding, the destination, the
// preferences), the progress sheet and the alerts that tell how adding and converting went,
// drags out to a file manager, and the settings' launch and close sequences.
//
// What the commands start (adding files and folders, converting) is run by the window's
// BatchController, on a background thread; see BatchController.h.

#include "BatchRun.h"
#include "ImageListEntry.h"
#include "ImageListModel.h"
#include "LauncherEntry.h"
#include "ManualWindow.h"
#include "RatingLink.h"
#include "SettingsAlert.h"
#include "WindowSettings.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BatchController;
class DestinationOptionsView;
class ImageTableModel;
class ImageTableView;
class ThumbnailLoader;
class ProgressSheet;
class PreviewPane;
class PromisedFilesMimeData;
struct PreviewInputs;
struct UndoSummary;
class QAction;
class QCheckBox;
class QDrag;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class GeneralOptionsView;
class QVBoxLayout;
class RenameBoxView;
class ResizeOptionsView;

class MainWindow : public QMainWindow, private AlertHost {
    Q_OBJECT

public:
    // Builds the window and runs the start-up sequence (the stored settings are applied).
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Files opened with the program or handed over by a later launch: added at the end, folders
    // with their sub-folders.
    void openFiles(const QStringList& paths);

    // The commands. Adding takes files, or a folder (with its sub-folders when Preferences say
    // so), each through the desktop's own chooser.
    void AddFiles();
    void AddFolder();
    void Remove();
    void RemoveAll();
    void SelectAll();
    void Convert();
    void ConvertAll();
    void ImageListViewDoubleClick();
    void PreferencesAction();
    void SelectDestinationFolderFromMenu();
    void SelectDestinationFolder();
    void OpenDestinationFolder();
    void RateApplicationAction();
    void ContactSupportAction();
    void UserManualHelpAction();
    void AboutAction();
    // Undoes the window's last run after a confirmation that says what it will do.
    void UndoLastRun();

    // Adds `paths` at `index` (at the end when beyond it), in the background.
    void AddUrlsIntoImageListView(const QStringList& paths, bool recursive, int64_t index);
    // Tells in an alert which files and folders adding could not read, and why.
    void showAddingFailures(const std::vector<FileFailure>& failures);
    // Converts the entries at `rows`, into the destination folder chosen for the run.
    void ConvertSourceURLs(const QList<int>& rows);
    // Converts `snapshot` into `destination`, in the background.
    void startConversion(std::vector<ImageListEntry> snapshot, const QString& destination);
    // Whether the rename settings give names a file may have (CheckRenameSettings, as the
    // command line checks them); if not, says why in an alert and puts the focus into the field
    // at fault. Nothing else happens.
    bool renameSettingsUsable();
    // A run refused before it began (the rename settings, the destination): says why.
    void AlertOnRefusedRun(const RunReport& report);

    // How a run went: the notification and the completion message of a finished run; of a
    // stopped one, what was written, not begun and failed, offering the folder when asked.
    void AlertOnSuccessConversion(const RunReport& report);
    void AlertOnCancelledConversion(const RunReport& report, bool offerFolder);
    // The same for rows dragged out, told once the drop is over: the files went to the file
    // manager, so there is no folder to open.
    void AlertOnCancelledDragOut(const RunReport& report);
    void AlertOnDragOutFailures(const RunReport& report);
    // What an undo did: each problem with its reason, then the totals.
    void AlertOnUndo(const UndoSummary& summary);

    // Enabling from the list state, then the menu items from the buttons.
    void ResetUIControls();
    // The menu and context menu rules; true when `item` is enabled.
    bool validateMenuItem(const QAction* item) const;
    void setImageCountMessage();

    // Whether an add or a conversion is running or waiting.
    bool busy() const;
    // Waits (handling events) until no add or conversion runs; false on time-out. For tests and
    // for the end of the program.
    bool waitUntilIdle(int timeoutMs);

    const std::vector<ImageListEntry>& imageListViewContents() const;
    WindowSettings& settings() { return m_settings; }
    ImageTableModel* imageListModel() const { return m_model; }
    ImageTableView* imageListTable() const { return m_table; }
    ProgressSheet* exportProgressSheet() const { return m_progress; }
    QCheckBox* doNotShowAlertCheckBox() const { return m_doNotShowAlert; }
    DestinationOptionsView* destinationOptionAccessaryView() const { return m_destinationView; }
    ResizeOptionsView* resizeOptionsView() const { return m_resizeView; }
    RenameBoxView* renameBoxView() const { return m_renameView; }
    // The general check boxes of the preferences sheet; none until the sheet was first opened.
    GeneralOptionsView* generalOptionsView() const { return m_generalView; }
    QDialog* preferencesDialog() const { return m_preferencesDialog; }
    QLabel* totalFileCountLabelOutlet() const { return m_countLabel; }
    const RunReport& lastRunReport() const;
    // The manual's own window, shown when no browser opened the manual; none before.
    ManualWindow* manualWindow() const { return m_manualWindow; }

    // What opens addresses and folders, and reveals files; tests replace them. Each returns
    // false when nothing could do it; the window then says so (the manual is shown in a window
    // of its own, a folder's path is given).
    std::function<bool(const QUrl&)> openUrl;
    std::function<bool(const QString&)> revealFile;
    std::function<bool(const QString&)> openFolder;

    // Told each progress status code of a run, on the main thread, after the sheet showed it.
    std::function<void(int code)> onProgressStatus;

    // The conversion's converter and the adding probe; by default worker processes. Tests may
    // convert in the process instead.
    std::function<FileConverter()> makeConverter;
    std::function<ImageProbe()> makeProbe;

    // The outlets.
    QToolBar* mainToolbar = nullptr;
    QAction* addToolbarItem = nullptr;
    QAction* removeToolbarItem = nullptr;
    QAction* removeAllToolbarItem = nullptr;
    QAction* convertToolbarItem = nullptr;
    QAction* convertAllToolbarItem = nullptr;
    QAction* PreferenceToolbarItem = nullptr;
    QAction* ratingToolbarItem = nullptr;
    QAction* helpToolbarItem = nullptr;
    QPushButton* convertButton = nullptr;
    QPushButton* convertAllButton = nullptr;

    QAction* addFilesMenuItem = nullptr;
    QAction* addFolderMenuItem = nullptr;
    QAction* selectDestMenuItem = nullptr;
    QAction* openDestMenuItem = nullptr;
    QAction* removeMenuItem = nullptr;
    QAction* removeAllMenuItem = nullptr;
    QAction* selectAllMenuItem = nullptr;
    QAction* undoLastRunMenuItem = nullptr;
    QAction* convertMenuItem = nullptr;
    QAction* convertAllMenuItem = nullptr;
    QAction* ShowInFinderMenuItem = nullptr;
    QAction* preferencesMenuItem = nullptr;
    QAction* quitMenuItemOutlet = nullptr;
    QAction* helpMenuItemOutlet = nullptr;
    QAction* supportMenuItem = nullptr;
    QAction* rateMenuItem = nullptr;
    QAction* aboutMenuItemOutlet = nullptr;

    // The presets to tick for a run of several sizes, listed afresh as it opens.
    QMenu* sizesMenu = nullptr;
    // The ticked presets that still exist, as a run's outputs, each into a sub-folder named after
    // it (one plain folder name: "/" becomes "_", and a name an earlier one took gets a number)
    // and in its own format when it has one; empty with fewer than two (the run writes the one
    // size of the controls). Main thread.
    std::vector<SizeVariant> sizeVariantsForRun() const;

    QMenu* imageTableContextMenu = nullptr;
    QAction* addImageContextMenuItem = nullptr;
    QAction* addFolderContextMenuItem = nullptr;
    QAction* ResizeContextMenuItem = nullptr;
    QAction* ResizeAllContextMenuItem = nullptr;
    QAction* selectAllContextMenuItem = nullptr;
    QAction* removeContextMenuItem = nullptr;
    QAction* removeAllContextMenuItem = nullptr;
    QAction* revealInFinderContextMenuItem = nullptr;

    // The rating link; its lookup starts once the event loop runs, when an address is set.
    std::unique_ptr<RatingLink> rateApplicationObject;

    // The row of the reference image: the last selected row; -1 until one was selected.
    int64_t currentSelectedImageIndex = -1;

    // The preview of the reference row, below the list.
    PreviewPane* previewPane() const { return m_preview; }
    // A run's progress as the sheet's bar shows it, on the dock or task bar entry too; its end
    // takes it away there and notes whether the window was in use (then the end of the run is
    // not announced by a desktop notification: the message in the window says it).
    void showRunProgress();
    void endRunProgress();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Keys a text field of the window uses go to it, not to a command's shortcut.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Converts `snapshot` into `folder` when outputs can be written there; otherwise says why
    // and offers to choose another folder (which then becomes the remembered destination when
    // `remember`), or to cancel: Cancel, Escape and closing write nothing.
    void convertIntoFolder(
        std::vector<ImageListEntry> snapshot, const QString& folder, bool remember);
    // The folder chooser of a run: the chosen folder goes to convertIntoFolder().
    void chooseFolderAndConvert(
        std::vector<ImageListEntry> snapshot, const QString& start, bool remember);

    int showAlert(const SettingsAlert& alert) override;

    void SetKestraneOptions();
    void buildActions();
    void buildMenus();
    void listSizePresets();
    void buildToolbar();
    void buildCentralWidget();
    void validateMenus();
    void tableViewSelectionDidChange();
    // Opens `folder` in the file manager, or says why not (gone, or no file manager).
    void showFolder(const QString& folder);
    void reportNoFileManager(const QString& folder);
    void reportNoBrowser(const QUrl& address);
    void attachDragOut(QDrag* drag, PromisedFilesMimeData* mime);
    // The desktop's chooser of files, or of a folder, whose choice is added at the end.
    void chooseForAdding(const QString& name, const QString& title, bool folder);
    PreviewInputs previewInputs() const;
    void windowWillClose();
    // While the progress sheet is shown: the commands, drops and options that would change the
    // work are off (the options only for a conversion); scrolling and selecting stay.
    void setWorkInProgress(bool working, bool conversion);
    // Tab goes through the window in the order of its layout: the list, Cancel while shown,
    // the options, then the resize buttons.
    void orderTabStops();
    // The size, place, splitters and column widths as last left, and their capture at close.
    void applyWindowLayout();
    void captureWindowLayout();
    // Whether the active window is this one or one of its dialogs.
    bool inUse() const;

    WindowSettings m_settings;
    std::unique_ptr<BatchController> m_controller;
    ImageTableModel* m_model = nullptr;
    ImageTableView* m_table = nullptr;
    ThumbnailLoader* m_thumbnails = nullptr;
    QLabel* m_countLabel = nullptr;
    ProgressSheet* m_progress = nullptr;
    QCheckBox* m_doNotShowAlert = nullptr;
    DestinationOptionsView* m_destinationView = nullptr;
    ResizeOptionsView* m_resizeView = nullptr;
    RenameBoxView* m_renameView = nullptr;
    GeneralOptionsView* m_generalView = nullptr;
    QVBoxLayout* m_optionsColumn = nullptr;
    PreviewPane* m_preview = nullptr;
    QPointer<QDialog> m_preferencesDialog;
    QPointer<ManualWindow> m_manualWindow;
    bool m_closed = false;
    bool m_working = false;
    LauncherEntry m_launcher;
    bool m_inUseAtRunEnd = false;
};
