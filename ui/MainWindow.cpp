// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include "AlertSheet.h"
#include "BatchController.h"
#include "DestinationNaming.h"
#include "DestinationOptionsView.h"
#include "DirectSave.h"
#include "FileManager.h"
#include "GeneralOptionsView.h"
#include "ImageListModel.h"
#include "ImageRowDelegate.h"
#include "ImageTable.h"
#include "ManualWindow.h"
#include "PreferenceFile.h"
#include "PreviewPane.h"
#include "ProgressSheet.h"
#include "ReasonTexts.h"
#include "RenameBoxView.h"
#include "ResizeOptionsView.h"
#include "RunUndo.h"
#include "ThemeIcon.h"
#include "ThumbnailLoader.h"
#include "UserNotification.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <set>

#ifndef KESTRANE_VERSION
#define KESTRANE_VERSION "0"
#endif
#ifndef KESTRANE_SUPPORT_URL
#define KESTRANE_SUPPORT_URL ""
#endif
#ifndef KESTRANE_RATING_URL
#define KESTRANE_RATING_URL ""
#endif
#ifndef KESTRANE_RATING_LOOKUP_URL
#define KESTRANE_RATING_LOOKUP_URL ""
#endif

namespace {

// Failures listed one by one in the completion alert; the rest are counted.
constexpr size_t kListedFailures = 12;

// The theme's icon of the first name it has, else our drawing in the palette's text colour, so
// that it shows on a dark toolbar as on a light one.
QIcon themeIcon(const char* themeName, const char* fallbackName, const char* resource)
{
    return ThemeIcon({ QString::fromLatin1(themeName), QString::fromLatin1(fallbackName) },
        QString::fromLatin1(resource), QApplication::palette().color(QPalette::WindowText));
}

// The completion texts of a run: the summary, and the failures with their reasons (empty when
// nothing failed).
void completionTexts(const RunReport& report, QString& summary, QString& failures)
{
    const CompletionMessage message = CompletionMessageFor(report);
    if (QByteArray(message.key) == "ResizeStatusMessage1") {
        //% "“%1” was resized."
        summary = qtTrId("ResizeStatusMessage1").arg(QString::fromStdString(message.fileName));
    } else {
        //% "%Ln image(s) resized."
        summary = qtTrId("ResizeStatusMessage", static_cast<int>(message.count));
    }
    if (message.unchangedCount > 0) {
        //% "Copied unchanged, as they already were what was asked for: %1."
        summary += QLatin1Char('\n')
            + qtTrId("ResizeUnchangedMessage").arg(QLocale().toString(message.unchangedCount));
    }
    if (message.sourceSmallerCount > 0) {
        //% "Written as their originals, unresized, as resizing made them larger: %1."
        summary += QLatin1Char('\n')
            + qtTrId("ResizeSourceSmallerMessage")
                  .arg(QLocale().toString(message.sourceSmallerCount));
    }
    if (message.failedKey) {
        //% "%Ln image(s) could not be resized:"
        failures = qtTrId("ResizeFailedMessage", static_cast<int>(message.failedCount));
        const size_t listed = std::min(report.failures.size(), kListedFailures);
        for (size_t i = 0; i < listed; ++i) {
            const FileFailure& failure = report.failures[i];
            //% "%1: %2"
            failures += QLatin1Char('\n')
                + qtTrId("ResizeFailedFileLine")
                      .arg(QString::fromStdString(failure.source.filename().string()),
                          ReasonText(failure.reason));
        }
        if (report.failures.size() > listed) {
            //% "… and %1 more."
            failures += QLatin1Char('\n')
                + qtTrId("ResizeFailedMoreLine")
                      .arg(QLocale().toString(
                          static_cast<qlonglong>(report.failures.size() - listed)));
        }
    }
}

// The text of the files and folders that could not be read while adding: one line each, with
// the reason.
QString addingFailureLines(const std::vector<FileFailure>& failures)
{
    QString lines;
    const size_t listed = std::min(failures.size(), kListedFailures);
    for (size_t i = 0; i < listed; ++i) {
        lines += (i ? QStringLiteral("\n") : QString())
            + qtTrId("ResizeFailedFileLine")
                  .arg(QString::fromStdString(failures[i].source.string()),
                      ReasonText(failures[i].reason));
    }
    if (failures.size() > listed)
        lines += QLatin1Char('\n')
            + qtTrId("ResizeFailedMoreLine")
                  .arg(QLocale().toString(static_cast<qlonglong>(failures.size() - listed)));
    return lines;
}

// The names of `files`, one a line, the first few of them.
QString listedNames(const std::vector<std::filesystem::path>& files)
{
    QString lines;
    const size_t listed = std::min(files.size(), kListedFailures);
    for (size_t i = 0; i < listed; ++i)
        lines += QLatin1Char('\n') + QString::fromStdString(files[i].filename().string());
    if (files.size() > listed) {
        lines += QLatin1Char('\n')
            + qtTrId("ResizeFailedMoreLine")
                  .arg(QLocale().toString(static_cast<qlonglong>(files.size() - listed)));
    }
    return lines;
}

// The texts of a stopped run: what was written, what was not begun, and the failures as for a
// finished run.
struct CancelledTexts {
    QString summary;
    QString notBegun;
    QString failures;
};

CancelledTexts cancelledTexts(const RunReport& report)
{
    CancelledTexts texts;
    //% "Resizing stopped: %L1 of %Ln image(s) resized."
    texts.summary
        = qtTrId("ResizeCancelledMessage", static_cast<int>(report.entries)).arg(report.written);
    if (!report.notBegun.empty()) {
        const auto count = static_cast<int64_t>(report.notBegun.size());
        //% "%Ln image(s) not begun:"
        texts.notBegun = qtTrId("ResizeNotBegunMessage", static_cast<int>(count))
            + listedNames(report.notBegun);
    }
    QString summary;
    completionTexts(report, summary, texts.failures);
    return texts;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_settings(*this)
    , m_controller(std::make_unique<BatchController>(*this))
{
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    openFolder = [](const QString& folder) { return OpenFolderInFileManager(folder); };
    revealFile = [this](const QString& file) {
        // The file manager's answer comes later; the window may be gone by then.
        QPointer<MainWindow> window(this);
        const QString folder = QFileInfo(file).absolutePath();
        return RevealInFileManager(
            file, [window](const QString& path) { return window && window->openFolder(path); },
            [window, folder] {
                if (window)
                    window->reportNoFileManager(folder);
            });
    };

    setObjectName(QStringLiteral("KestraneMainWindow"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("org.kestrane.resize"),
        QIcon(QStringLiteral(":/icons/org.kestrane.resize.svg"))));

    m_model = new ImageTableModel(this);
    m_progress = new ProgressSheet(this, m_controller->cancelFlag());
    m_doNotShowAlert = new QCheckBox(this);
    m_doNotShowAlert->hide();
    m_destinationView = new DestinationOptionsView(m_settings.destination, this);
    m_destinationView->hide();

    buildActions();
    buildCentralWidget();
    buildToolbar();
    buildMenus();
    orderTabStops();
    // The commands' shortcuts act on the list; while a text field has the focus, the keys it
    // edits with are its own (Delete, Ctrl+Shift+Delete, Ctrl+A...).
    qApp->installEventFilter(this);
    connect(m_progress, &ProgressSheet::workBegun, this,
        [this](bool adding) { setWorkInProgress(true, !adding); });
    connect(
        m_progress, &ProgressSheet::workEnded, this, [this] { setWorkInProgress(false, false); });
    // The quality slider is on when some file of the list will be written with a quality.
    for (auto changed : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
        connect(m_model, changed, this, [this] {
            m_settings.resize.SetImageTypeSecondaryOption();
            m_resizeView->refresh();
        });
    SetKestraneOptions();
    // An address this build was not given has no command.
    supportMenuItem->setVisible(IsWebAddress(QUrl(QStringLiteral(KESTRANE_SUPPORT_URL))));

    // The list does not exist yet for the controls: every convert and remove command starts
    // disabled, then follows the list.
    ResetUIControls();
    setImageCountMessage();

    m_settings.resize.setImageList(&m_model->imageListViewContents());
    m_settings.launch();

    // The rating link's addresses: the preference file's, else those this build was given.
    const RatingAddresses addresses {
        m_settings.ratingLookupService.value_or(QStringLiteral(KESTRANE_RATING_LOOKUP_URL)),
        m_settings.ratingPage.value_or(QStringLiteral(KESTRANE_RATING_URL)),
    };
    rateApplicationObject = std::make_unique<RatingLink>(addresses);
    rateApplicationObject->openUrl = [this](const QUrl& url) {
        if (openUrl(url))
            return true;
        reportNoBrowser(url);
        return false;
    };
    // Rate shows only while there is an address to open: a page that needs the store's
    // identifier waits for the lookup, and stays hidden when it fails.
    const auto showRating = [this] {
        const bool page = rateApplicationObject->hasRatingPage();
        ratingToolbarItem->setVisible(page);
        rateMenuItem->setVisible(page);
    };
    showRating();
    rateApplicationObject->ratingPageChanged = showRating;
    // The lookup starts once start-up is over and the event loop runs.
    QTimer::singleShot(0, this, [this] { rateApplicationObject->applicationLaunched(); });
    m_doNotShowAlert->setChecked(m_settings.general.doNotShowAlertCheckBox.checked);
    m_destinationView->refresh();
    m_resizeView->refresh();
    m_renameView->refresh();

    connect(m_doNotShowAlert, &QCheckBox::toggled, this,
        [this](bool on) { m_settings.general.doNotShowAlertCheckBox.checked = on; });
    connect(m_destinationView, &DestinationOptionsView::openRequested, this,
        &MainWindow::OpenDestinationFolder);
    connect(m_destinationView, &DestinationOptionsView::chooseRequested, this,
        &MainWindow::SelectDestinationFolder);
    // From here on every change of a setting reaches the preference file a moment later.
    m_settings.startWritingChanges();

    resize(1280, 760);
    applyWindowLayout();
}

MainWindow::~MainWindow()
{
    // A field still in edit ends its editing now, while the settings it writes to exist: the
    // window's own teardown hides it only after they are gone.
    hide();
    // A job still running stops at its next step: its main-thread calls return at once and it
    // reads as cancelled.
    m_controller->shutDown();
    m_settings.resize.setImageList(nullptr);
    // The children go after this part of the window; what they report while going (a selection
    // emptied, a field's editing ended) must not reach it.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

// ----------------------------------------------------------------------------------------------
// Building the window

void MainWindow::SetKestraneOptions()
{
    //% "Kestrane"
    setWindowTitle(qtTrId("ResizeDemoAppTitle"));
    QApplication::setApplicationDisplayName(windowTitle());
}

void MainWindow::buildActions()
{
    auto make = [this](const QString& text, const QIcon& icon = QIcon()) {
        auto* action = new QAction(icon, text, this);
        return action;
    };

    //% "Add"
    addToolbarItem = make(
        qtTrId("AddToolbarTitle"), themeIcon("list-add", "document-open", ":/icons/add.svg"));
    //% "Add images to the list; the arrow adds a folder"
    addToolbarItem->setToolTip(qtTrId("AddToolbarToolTip"));
    //% "Remove"
    removeToolbarItem = make(qtTrId("RemoveToolbarTitle"),
        themeIcon("list-remove", "list-remove", ":/icons/remove.svg"));
    //% "Remove the selected images from the list"
    removeToolbarItem->setToolTip(qtTrId("RemoveToolbarToolTip"));
    //% "Remove All"
    removeAllToolbarItem = make(qtTrId("RemoveAllToolbarTitle"),
        themeIcon("edit-clear-all", "edit-delete", ":/icons/remove-all.svg"));
    //% "Empty the list"
    removeAllToolbarItem->setToolTip(qtTrId("RemoveAllToolbarToolTip"));
    // No icon name means "resize": the theme's save icons stand for writing the copies, taken
    // only as a pair, so that the two commands never look unrelated.
    const bool themedResize = QIcon::hasThemeIcon(QStringLiteral("document-save"))
        && QIcon::hasThemeIcon(QStringLiteral("document-save-all"));
    //% "Resize"
    convertToolbarItem = make(qtTrId("ConvertToolbarTitle"),
        themedResize ? QIcon::fromTheme(QStringLiteral("document-save"))
                     : themeIcon("", "", ":/icons/convert.svg"));
    //% "Resize the selected images"
    convertToolbarItem->setToolTip(qtTrId("ConvertToolbarToolTip"));
    //% "Resize All"
    convertAllToolbarItem = make(qtTrId("ConvertAllToolbarTitle"),
        themedResize ? QIcon::fromTheme(QStringLiteral("document-save-all"))
                     : themeIcon("", "", ":/icons/convert-all.svg"));
    //% "Resize every image in the list"
    convertAllToolbarItem->setToolTip(qtTrId("ConvertAllToolbarToolTip"));
    //% "Preferences"
    PreferenceToolbarItem = make(qtTrId("PreferencesToolbarTitle"),
        themeIcon("preferences-system", "configure", ":/icons/preferences.svg"));
    //% "Rate"
    ratingToolbarItem = make(
        qtTrId("RateToolbarTitle"), themeIcon("starred", "emblem-favorite", ":/icons/rating.svg"));
    //% "Help"
    helpToolbarItem = make(
        qtTrId("HelpToolbarTitle"), themeIcon("help-contents", "help-browser", ":/icons/help.svg"));

    connect(addToolbarItem, &QAction::triggered, this, &MainWindow::AddFiles);
    connect(removeToolbarItem, &QAction::triggered, this, &MainWindow::Remove);
    connect(removeAllToolbarItem, &QAction::triggered, this, &MainWindow::RemoveAll);
    connect(convertToolbarItem, &QAction::triggered, this, &MainWindow::Convert);
    connect(convertAllToolbarItem, &QAction::triggered, this, &MainWindow::ConvertAll);
    connect(PreferenceToolbarItem, &QAction::triggered, this, &MainWindow::PreferencesAction);
    connect(ratingToolbarItem, &QAction::triggered, this, &MainWindow::RateApplicationAction);
    connect(helpToolbarItem, &QAction::triggered, this, &MainWindow::UserManualHelpAction);

    // Main menu.
    //% "&Add Files…"
    addFilesMenuItem = make(qtTrId("AddFilesMenuTitle"), addToolbarItem->icon());
    addFilesMenuItem->setShortcut(QKeySequence::Open);
    //% "Add F&older…"
    addFolderMenuItem
        = make(qtTrId("AddFolderMenuTitle"), themeIcon("folder-open", "folder", ":/icons/add.svg"));
    addFolderMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    //% "Choose &Destination Folder…"
    selectDestMenuItem = make(qtTrId("SelectDestinationMenuTitle"));
    //% "&Open Destination Folder"
    openDestMenuItem = make(qtTrId("OpenDestinationMenuTitle"));
    //% "&Resize Selected"
    convertMenuItem = make(qtTrId("ConvertMenuTitle"), convertToolbarItem->icon());
    convertMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    //% "Resize &All"
    convertAllMenuItem = make(qtTrId("ConvertAllMenuTitle"), convertAllToolbarItem->icon());
    convertAllMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return));
    //% "&Quit"
    quitMenuItemOutlet
        = make(qtTrId("ResizeQuitMenuTitle"), QIcon::fromTheme(QStringLiteral("application-exit")));
    quitMenuItemOutlet->setShortcut(QKeySequence::Quit);
    quitMenuItemOutlet->setMenuRole(QAction::QuitRole);
    //% "&Remove"
    removeMenuItem = make(qtTrId("RemoveMenuTitle"), removeToolbarItem->icon());
    removeMenuItem->setShortcut(QKeySequence::Delete);
    //% "Remove A&ll"
    removeAllMenuItem = make(qtTrId("RemoveAllMenuTitle"), removeAllToolbarItem->icon());
    removeAllMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
    //% "Select &All"
    selectAllMenuItem = make(qtTrId("SelectAllMenuTitle"));
    selectAllMenuItem->setShortcut(QKeySequence::SelectAll);
    //% "&Undo Last Run…"
    undoLastRunMenuItem
        = make(qtTrId("UndoLastRunMenuTitle"), QIcon::fromTheme(QStringLiteral("edit-undo")));
    connect(undoLastRunMenuItem, &QAction::triggered, this, &MainWindow::UndoLastRun);
    //% "&Show in File Manager"
    ShowInFinderMenuItem = make(
        qtTrId("ShowInFileManagerMenuTitle"), QIcon::fromTheme(QStringLiteral("folder-open")));
    ShowInFinderMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    //% "&Preferences…"
    preferencesMenuItem = make(qtTrId("PreferencesMenuTitle"), PreferenceToolbarItem->icon());
    preferencesMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferencesMenuItem->setMenuRole(QAction::PreferencesRole);
    //% "Kestrane &Help"
    helpMenuItemOutlet = make(qtTrId("ResizeHelpMenuTitle"), helpToolbarItem->icon());
    helpMenuItemOutlet->setShortcut(QKeySequence::HelpContents);
    //% "Contact &Support…"
    supportMenuItem = make(qtTrId("ContactSupportMenuTitle"));
    //% "&Rate Kestrane…"
    rateMenuItem = make(qtTrId("RateMenuTitle"), ratingToolbarItem->icon());
    //% "&About Kestrane"
    aboutMenuItemOutlet = make(qtTrId("ResizeAboutMenuTitle"), windowIcon());
    aboutMenuItemOutlet->setMenuRole(QAction::AboutRole);

    connect(addFilesMenuItem, &QAction::triggered, this, &MainWindow::AddFiles);
    connect(addFolderMenuItem, &QAction::triggered, this, &MainWindow::AddFolder);
    connect(selectDestMenuItem, &QAction::triggered, this,
        &MainWindow::SelectDestinationFolderFromMenu);
    connect(openDestMenuItem, &QAction::triggered, this, &MainWindow::OpenDestinationFolder);
    connect(convertMenuItem, &QAction::triggered, this, &MainWindow::Convert);
    connect(convertAllMenuItem, &QAction::triggered, this, &MainWindow::ConvertAll);
    connect(quitMenuItemOutlet, &QAction::triggered, this, &QWidget::close);
    connect(removeMenuItem, &QAction::triggered, this, &MainWindow::Remove);
    connect(removeAllMenuItem, &QAction::triggered, this, &MainWindow::RemoveAll);
    connect(selectAllMenuItem, &QAction::triggered, this, &MainWindow::SelectAll);
    connect(ShowInFinderMenuItem, &QAction::triggered, this, &MainWindow::ImageListViewDoubleClick);
    connect(preferencesMenuItem, &QAction::triggered, this, &MainWindow::PreferencesAction);
    connect(helpMenuItemOutlet, &QAction::triggered, this, &MainWindow::UserManualHelpAction);
    connect(supportMenuItem, &QAction::triggered, this, &MainWindow::ContactSupportAction);
    connect(rateMenuItem, &QAction::triggered, this, &MainWindow::RateApplicationAction);
    connect(aboutMenuItemOutlet, &QAction::triggered, this, &MainWindow::AboutAction);

    // The table's context menu: its own items, so that the menu rules can tell them apart.
    addImageContextMenuItem = make(addFilesMenuItem->text(), addToolbarItem->icon());
    addFolderContextMenuItem = make(addFolderMenuItem->text(), addFolderMenuItem->icon());
    ResizeContextMenuItem = make(convertMenuItem->text(), convertToolbarItem->icon());
    ResizeAllContextMenuItem = make(convertAllMenuItem->text(), convertAllToolbarItem->icon());
    selectAllContextMenuItem = make(selectAllMenuItem->text());
    removeContextMenuItem = make(removeMenuItem->text(), removeToolbarItem->icon());
    removeAllContextMenuItem = make(removeAllMenuItem->text(), removeAllToolbarItem->icon());
    revealInFinderContextMenuItem
        = make(ShowInFinderMenuItem->text(), ShowInFinderMenuItem->icon());
    connect(addImageContextMenuItem, &QAction::triggered, this, &MainWindow::AddFiles);
    connect(addFolderContextMenuItem, &QAction::triggered, this, &MainWindow::AddFolder);
    connect(ResizeContextMenuItem, &QAction::triggered, this, &MainWindow::Convert);
    connect(ResizeAllContextMenuItem, &QAction::triggered, this, &MainWindow::ConvertAll);
    connect(selectAllContextMenuItem, &QAction::triggered, this, &MainWindow::SelectAll);
    connect(removeContextMenuItem, &QAction::triggered, this, &MainWindow::Remove);
    connect(removeAllContextMenuItem, &QAction::triggered, this, &MainWindow::RemoveAll);
    connect(revealInFinderContextMenuItem, &QAction::triggered, this,
        &MainWindow::ImageListViewDoubleClick);
}

void MainWindow::listSizePresets()
{
    sizesMenu->clear();
    const QStringList names = ResizePresetNames();
    if (names.isEmpty()) {
        //% "No presets (save one in the Size menu)"
        sizesMenu->addAction(qtTrId("SizesMenuNoPresets"))->setEnabled(false);
        return;
    }
    for (const QString& name : names) {
        QAction* item = sizesMenu->addAction(name);
        item->setCheckable(true);
        item->setChecked(m_settings.sizeVariants.contains(name));
        connect(item, &QAction::toggled, this, [this, name](bool ticked) {
            m_settings.sizeVariants.removeAll(name);
            if (ticked && m_settings.sizeVariants.size() < kMaxSizeVariants)
                m_settings.sizeVariants.append(name);
        });
    }
}

std::vector<SizeVariant> MainWindow::sizeVariantsForRun() const
{
    std::vector<SizeVariant> variants;
    std::set<std::string> folders;
    for (const QString& name : m_settings.sizeVariants) {
        ResizeControls controls;
        if (!ApplyResizePreset(controls, name))
            continue; // removed since it was ticked
        SizeVariant variant;
        variant.name = name.toStdString();
        controls.captureResizeOptions(&variant.controls);
        // The preset's own format, when it has one; else the window's.
        if (variant.controls.outputType != kImageTypeSameAsSource)
            variant.outputType = variant.controls.outputType;
        // The sub-folder is named after the preset: one plain folder name, never the name of
        // another preset's folder.
        std::string folder = variant.name;
        std::replace(folder.begin(), folder.end(), '/', '_');
        if (folder.empty() || folder == "." || folder == "..")
            folder = "_" + folder;
        const std::string base = folder;
        for (int n = 2; !folders.insert(folder).second; ++n)
            folder = base + " " + std::to_string(n);
        variant.subfolder = std::filesystem::path(folder);
        variants.push_back(std::move(variant));
    }
    if (variants.size() < 2)
        variants.clear();
    return variants;
}

void MainWindow::buildMenus()
{
    //% "&File"
    QMenu* file = menuBar()->addMenu(qtTrId("FileMenuTitle"));
    file->addAction(addFilesMenuItem);
    file->addAction(addFolderMenuItem);
    file->addSeparator();
    file->addAction(convertMenuItem);
    file->addAction(convertAllMenuItem);
    file->addSeparator();
    file->addAction(selectDestMenuItem);
    file->addAction(openDestMenuItem);
    file->addSeparator();
    file->addAction(quitMenuItemOutlet);

    //% "&Edit"
    QMenu* edit = menuBar()->addMenu(qtTrId("EditMenuTitle"));
    edit->addAction(undoLastRunMenuItem);
    edit->addSeparator();
    edit->addAction(removeMenuItem);
    edit->addAction(removeAllMenuItem);
    edit->addSeparator();
    edit->addAction(selectAllMenuItem);
    edit->addAction(ShowInFinderMenuItem);
    edit->addSeparator();
    edit->addAction(preferencesMenuItem);

    //% "&Sizes"
    sizesMenu = menuBar()->addMenu(qtTrId("SizesMenuTitle"));
    connect(sizesMenu, &QMenu::aboutToShow, this, &MainWindow::listSizePresets);

    //% "&Help"
    QMenu* help = menuBar()->addMenu(qtTrId("HelpMenuTitle"));
    help->addAction(helpMenuItemOutlet);
    help->addAction(supportMenuItem);
    help->addAction(rateMenuItem);
    help->addSeparator();
    help->addAction(aboutMenuItemOutlet);

    imageTableContextMenu = new QMenu(this);
    imageTableContextMenu->addAction(addImageContextMenuItem);
    imageTableContextMenu->addAction(addFolderContextMenuItem);
    imageTableContextMenu->addSeparator();
    imageTableContextMenu->addAction(ResizeContextMenuItem);
    imageTableContextMenu->addAction(ResizeAllContextMenuItem);
    imageTableContextMenu->addSeparator();
    imageTableContextMenu->addAction(selectAllContextMenuItem);
    imageTableContextMenu->addAction(removeContextMenuItem);
    imageTableContextMenu->addAction(removeAllContextMenuItem);
    imageTableContextMenu->addSeparator();
    imageTableContextMenu->addAction(revealInFinderContextMenuItem);

    // Menus are checked again as they open (and after every change, for the shortcuts).
    for (QMenu* menu : { file, edit, help, imageTableContextMenu })
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::validateMenus);

    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        validateMenus();
        imageTableContextMenu->popup(m_table->viewport()->mapToGlobal(position));
    });
}

void MainWindow::buildToolbar()
{
    //% "Main toolbar"
    mainToolbar = addToolBar(qtTrId("MainToolbarTitle"));
    mainToolbar->setObjectName(QStringLiteral("mainToolbar"));
    mainToolbar->setMovable(false);
    mainToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mainToolbar->setIconSize(QSize(24, 24));
    mainToolbar->addAction(addToolbarItem);
    // Add takes files; its arrow offers a folder too.
    auto* addMenu = new QMenu(mainToolbar);
    addMenu->addAction(addFilesMenuItem);
    addMenu->addAction(addFolderMenuItem);
    if (auto* button = qobject_cast<QToolButton*>(mainToolbar->widgetForAction(addToolbarItem))) {
        button->setMenu(addMenu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    mainToolbar->addAction(removeToolbarItem);
    mainToolbar->addAction(removeAllToolbarItem);
    mainToolbar->addSeparator();
    mainToolbar->addAction(convertToolbarItem);
    mainToolbar->addAction(convertAllToolbarItem);
    auto* spacer = new QWidget(mainToolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    mainToolbar->addWidget(spacer);
    mainToolbar->addAction(PreferenceToolbarItem);
    mainToolbar->addAction(ratingToolbarItem);
    mainToolbar->addAction(helpToolbarItem);
}

void MainWindow::buildCentralWidget()
{
    // The list on the left, as large as the window allows; the options in a column on the right.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("mainSplitter"));
    splitter->setChildrenCollapsible(false);
    auto* central = new QWidget(splitter);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 8, 4, 8);

    m_table = new ImageTableView(central);
    m_table->setModel(m_model);
    m_thumbnails = new ThumbnailLoader(36, 2, {}, ThumbnailLoader::kDefaultCacheBytes, this);
    new ImageRowDelegate(m_table, ImageTableModel::ImageURLColumn, m_thumbnails);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    //% "Drop photos and folders here, or choose Add"
    m_table->setPlaceholderText(qtTrId("EmptyListPlaceholder"));
    // The preview of the reference row below the list; the splitter's handle gives either more.
    auto* listAndPreview = new QSplitter(Qt::Vertical, central);
    listAndPreview->setObjectName(QStringLiteral("listPreviewSplitter"));
    listAndPreview->addWidget(m_table);
    m_preview = new PreviewPane(listAndPreview);
    listAndPreview->addWidget(m_preview);
    listAndPreview->setCollapsible(0, false);
    listAndPreview->setStretchFactor(0, 3);
    listAndPreview->setStretchFactor(1, 2);
    m_preview->setInputSource([this] { return previewInputs(); });
    layout->addWidget(listAndPreview, 1);
    layout->addWidget(m_progress);

    auto* bottom = new QHBoxLayout();
    m_countLabel = new QLabel(central);
    bottom->addWidget(m_countLabel);
    bottom->addStretch(1);
    convertButton
        = new QPushButton(convertToolbarItem->icon(), convertToolbarItem->text(), central);
    convertAllButton
        = new QPushButton(convertAllToolbarItem->icon(), convertAllToolbarItem->text(), central);
    // Buttons of a window, not of a dialog: Return in the list or in a field starts nothing, so
    // neither is drawn as a default button.
    convertButton->setAutoDefault(false);
    convertAllButton->setAutoDefault(false);
    bottom->addWidget(convertButton);
    bottom->addWidget(convertAllButton);
    layout->addLayout(bottom);

    auto* options = new QScrollArea(splitter);
    options->setObjectName(QStringLiteral("conversionOptionView"));
    options->setWidgetResizable(true);
    options->setFrameShape(QFrame::NoFrame);
    options->setFocusPolicy(Qt::NoFocus); // its controls are the stops; it follows the focus
    options->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(options);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(4, 8, 8, 8);
    //% "Resize"
    auto* resizeBox = new QGroupBox(qtTrId("ResizeBoxTitle"), column);
    auto* resizeLayout = new QVBoxLayout(resizeBox);
    m_resizeView = new ResizeOptionsView(m_settings.resize, m_settings.presets, resizeBox);
    resizeLayout->addWidget(m_resizeView);
    columnLayout->addWidget(resizeBox);
    m_renameView = new RenameBoxView(m_settings.rename, column);
    columnLayout->addWidget(m_renameView);
    m_optionsColumn = columnLayout;
    columnLayout->addStretch(1);
    options->setWidget(column);
    options->setMinimumWidth(column->sizeHint().width() + 12);

    splitter->addWidget(central);
    splitter->addWidget(options);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    setCentralWidget(splitter);

    connect(m_resizeView, &ResizeOptionsView::presetsDialogRequested, this,
        [this] { m_resizeView->runPresetsDialog(*this); });

    connect(m_resizeView, &ResizeOptionsView::changed, m_preview, &PreviewPane::schedule);
    // The rename example shows the extension of the chosen format.
    connect(m_resizeView, &ResizeOptionsView::changed, m_renameView, [this] {
        if (m_settings.rename.outputType == m_settings.resize.destImageTypePopUpButton.selectedTag)
            return;
        m_settings.rename.setOutputType(m_settings.resize.destImageTypePopUpButton.selectedTag);
        m_renameView->refresh();
    });
    connect(m_renameView, &RenameBoxView::changed, m_preview, &PreviewPane::schedule);
    connect(m_model, &QAbstractItemModel::rowsInserted, m_preview, &PreviewPane::schedule);
    connect(m_model, &QAbstractItemModel::rowsRemoved, m_preview, &PreviewPane::schedule);
    connect(m_model, &QAbstractItemModel::modelReset, m_preview, &PreviewPane::schedule);

    connect(convertButton, &QPushButton::clicked, this, &MainWindow::Convert);
    connect(convertAllButton, &QPushButton::clicked, this, &MainWindow::ConvertAll);
    connect(m_table, &ImageTableView::revealRequested, this, &MainWindow::ImageListViewDoubleClick);
    connect(m_table, &ImageTableView::selectionChangedRows, this,
        &MainWindow::tableViewSelectionDidChange);
    connect(m_table, &ImageTableView::dragStarting, this, &MainWindow::attachDragOut);
    connect(m_model, &ImageTableModel::filesDropped, this,
        [this](const QStringList& paths, int row) { AddUrlsIntoImageListView(paths, true, row); });
    // The rename example names the selected row's file: it follows sorts, moves and removals.
    connect(
        m_model, &QAbstractItemModel::dataChanged, this, &MainWindow::tableViewSelectionDidChange);
    connect(m_model, &QAbstractItemModel::layoutChanged, this,
        &MainWindow::tableViewSelectionDidChange);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &MainWindow::setImageCountMessage);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &MainWindow::setImageCountMessage);
    connect(m_model, &QAbstractItemModel::modelReset, this, &MainWindow::setImageCountMessage);
}

// ----------------------------------------------------------------------------------------------
// Command states

void MainWindow::ResetUIControls()
{
    const bool enabled = !m_working && ListCommandsEnabled(&m_model->imageListViewContents());
    for (QAction* item :
        { convertAllToolbarItem, convertToolbarItem, removeToolbarItem, removeAllToolbarItem })
        item->setEnabled(enabled);
    convertButton->setEnabled(enabled);
    convertAllButton->setEnabled(enabled);
    validateMenus();
}

void MainWindow::setWorkInProgress(bool working, bool conversion)
{
    m_working = working;
    m_model->setLocked(working);
    for (QAction* item : { addToolbarItem, PreferenceToolbarItem, preferencesMenuItem })
        item->setEnabled(!working);
    // A run has taken its options; adding does not use them.
    m_resizeView->setEnabled(!(working && conversion));
    m_renameView->setEnabled(!(working && conversion));
    ResetUIControls();
}

namespace {

// The widgets of `container` that Tab stops at, in its own tab order.
QList<QWidget*> tabStopsIn(QWidget* container)
{
    QList<QWidget*> stops;
    for (QWidget* widget = container->nextInFocusChain();
         widget != container && container->isAncestorOf(widget);
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() & Qt::TabFocus)
            stops << widget;
    }
    return stops;
}

void chainTabStops(const QList<QWidget*>& stops)
{
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

} // namespace

void MainWindow::orderTabStops()
{
    QList<QWidget*> stops { m_table, m_progress->cancelButton() };
    // The preview's view buttons come last: the options are one press away from the list.
    stops << tabStopsIn(m_resizeView) << tabStopsIn(m_renameView) << convertButton
          << convertAllButton << tabStopsIn(m_preview);
    chainTabStops(stops);
}

bool MainWindow::validateMenuItem(const QAction* item) const
{
    auto among = [item](std::initializer_list<const QAction*> items) {
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    if (among({ addFilesMenuItem, addFolderMenuItem, addImageContextMenuItem,
            addFolderContextMenuItem, selectDestMenuItem })
        && !addToolbarItem->isEnabled())
        return false;
    if (item == undoLastRunMenuItem)
        return !m_working && !m_controller->lastJournal().empty();
    // Selecting and revealing only look at the list: they stay while work is in progress.
    const bool listed = ListCommandsEnabled(&m_model->imageListViewContents());
    if (among({ selectAllMenuItem, selectAllContextMenuItem }))
        return listed;
    if (among({ revealInFinderContextMenuItem, ShowInFinderMenuItem }))
        return listed && m_table->selectedRowNumbers().size() == 1;
    if (among(
            { removeMenuItem, removeContextMenuItem, removeAllMenuItem, removeAllContextMenuItem })
        && !removeToolbarItem->isEnabled())
        return false;
    if (among({ convertMenuItem, ResizeContextMenuItem }) && !convertToolbarItem->isEnabled())
        return false;
    if (among({ convertAllMenuItem, ResizeAllContextMenuItem, selectAllMenuItem,
            selectAllContextMenuItem })
        && !convertAllToolbarItem->isEnabled())
        return false;
    return true;
}

void MainWindow::validateMenus()
{
    for (QAction* item :
        { addFilesMenuItem, addFolderMenuItem, addImageContextMenuItem, addFolderContextMenuItem,
            selectDestMenuItem, removeMenuItem, removeContextMenuItem, removeAllMenuItem,
            removeAllContextMenuItem, convertMenuItem, ResizeContextMenuItem, convertAllMenuItem,
            ResizeAllContextMenuItem, selectAllMenuItem, selectAllContextMenuItem,
            revealInFinderContextMenuItem, ShowInFinderMenuItem, undoLastRunMenuItem })
        item->setEnabled(validateMenuItem(item));
}

void MainWindow::setImageCountMessage()
{
    const auto count = static_cast<int64_t>(m_model->imageListViewContents().size());
    if (count == 0) {
        //% "No images"
        m_countLabel->setText(qtTrId("TotalImageStringNone"));
        return;
    }
    //% "%Ln image(s)"
    m_countLabel->setText(qtTrId("TotalImageString", static_cast<int>(count)));
}

void MainWindow::tableViewSelectionDidChange()
{
    const int row = m_table->lastSelectedRow();
    if (row >= 0)
        currentSelectedImageIndex = row;
    m_settings.resize.currentSelectedImageIndex = currentSelectedImageIndex;
    const auto& list = m_model->imageListViewContents();
    std::optional<RenameExampleRow> example;
    if (row >= 0 && static_cast<size_t>(row) < list.size()) {
        example = RenameExampleRow { row,
            QString::fromStdString(list[static_cast<size_t>(row)].imageURL.filename().string()) };
    }
    m_renameView->setSelectedRow(example);
    m_preview->schedule();
    validateMenus();
}

PreviewInputs MainWindow::previewInputs() const
{
    PreviewInputs inputs;
    inputs.list = m_model->imageListViewContents();
    for (int row : m_table->selectedRowNumbers())
        inputs.selectedRows.push_back(row);
    inputs.referenceRow = currentSelectedImageIndex;
    inputs.controls = m_settings.conversionControls();
    inputs.rename = m_settings.rename.renameSettings();
    const auto& folder = m_settings.destination.destinationURL();
    if (folder && m_settings.destination.useAsDestinationFolderCheckBox.checked)
        inputs.destination = QFileInfo(*folder).absoluteFilePath().toStdString();
    inputs.maintainDirectory = m_settings.general.maintainDirectoryCheckButton.checked;
    inputs.overwrite = m_settings.general.overwriteExistingCheckButton.checked;
    return inputs;
}

const std::vector<ImageListEntry>& MainWindow::imageListViewContents() const
{
    return m_model->imageListViewContents();
}

bool MainWindow::busy() const
{
    return m_controller->busy();
}

bool MainWindow::waitUntilIdle(int timeoutMs)
{
    return m_controller->waitUntilIdle(timeoutMs);
}

const RunReport& MainWindow::lastRunReport() const
{
    return m_controller->lastReport();
}

// ----------------------------------------------------------------------------------------------
// Adding and removing

void MainWindow::AddFiles()
{
    //% "Add Images"
    chooseForAdding(QStringLiteral("addFilesDialog"), qtTrId("OpenDialogTitle"), false);
}

void MainWindow::AddFolder()
{
    //% "Add a Folder of Images"
    chooseForAdding(QStringLiteral("addFolderDialog"), qtTrId("AddFolderDialogTitle"), true);
}

void MainWindow::chooseForAdding(const QString& name, const QString& title, bool folder)
{
    if (m_working)
        return; // the progress sheet is up: the work in progress is not changed
    // The desktop's own chooser (through the desktop portal where one runs); Qt's dialog only
    // where there is none. Such choosers take files or a folder, not both: hence two commands.
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(folder ? QFileDialog::Directory : QFileDialog::ExistingFiles);
    if (folder)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowTitle(title);
    //% "Add"
    dialog->setLabelText(QFileDialog::Accept, qtTrId("OpenDialogButton"));
    dialog->setWindowModality(Qt::WindowModal);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    dialog->setDirectory(QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
    // Sub-folders are walked as Preferences say.
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (result != QDialog::Accepted)
            return;
        AddUrlsIntoImageListView(dialog->selectedFiles(),
            m_settings.general.mAddRecursiveCheckBoxButton.checked,
            static_cast<int64_t>(m_model->imageListViewContents().size()));
    });
    dialog->resize(840, 560);
    dialog->open();
}

void MainWindow::openFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    AddUrlsIntoImageListView(
        paths, true, static_cast<int64_t>(m_model->imageListViewContents().size()));
}

void MainWindow::AddUrlsIntoImageListView(const QStringList& paths, bool recursive, int64_t index)
{
    std::vector<std::filesystem::path> items;
    for (const QString& path : paths) {
        if (!path.isEmpty())
            items.emplace_back(QFileInfo(path).absoluteFilePath().toStdString());
    }
    m_controller->add(std::move(items), recursive, index);
}

void MainWindow::showAddingFailures(const std::vector<FileFailure>& failures)
{
    // Shown once the adding is over, so that the worker that added does not wait for the answer.
    QTimer::singleShot(0, this, [this, lines = addingFailureLines(failures)] {
        //% "Some files or folders could not be read; their images were not added."
        ShowAlertSheet(qtTrId("AddFailedMessage"), lines, QString(), QString(), QString(), this);
    });
}

void MainWindow::Remove()
{
    if (m_working)
        return; // the progress sheet is up: the work in progress is not changed
    const QList<int> rows = m_table->selectedRowNumbers();
    if (rows.isEmpty()) {
        m_table->SelectRowStartingAtRow(static_cast<int64_t>(m_model->rowCount()));
        return;
    }
    const int first = rows.first();
    m_model->removeRowsAt(rows);
    if (m_model->rowCount() > 0)
        m_table->SelectRowStartingAtRow(first);
    ResetUIControls();
    setImageCountMessage();
}

void MainWindow::RemoveAll()
{
    if (m_working)
        return; // the progress sheet is up: the work in progress is not changed
    m_model->removeAll();
    ResetUIControls();
    setImageCountMessage();
}

void MainWindow::SelectAll()
{
    m_table->selectAll();
    ResetUIControls();
}

void MainWindow::ImageListViewDoubleClick()
{
    const int row = m_table->lastSelectedRow();
    const auto& list = m_model->imageListViewContents();
    if (row < 0 || static_cast<size_t>(row) >= list.size())
        return;
    const std::filesystem::path& file = list[static_cast<size_t>(row)].imageURL;
    if (file.empty())
        return;
    const QString path = QString::fromStdString(file.string());
    if (!QFileInfo::exists(path)) {
        //% "“%1” is no longer there."
        ShowAlertSheet(qtTrId("RevealMissingFileTitle").arg(QFileInfo(path).fileName()),
            //% "It was moved, renamed or deleted since it was added. It was in:\n%1"
            qtTrId("RevealMissingFileMsg").arg(QFileInfo(path).absolutePath()), QString(),
            QString(), QString(), this);
        return;
    }
    if (!revealFile(path))
        reportNoFileManager(QFileInfo(path).absolutePath());
}

// ----------------------------------------------------------------------------------------------
// Converting

void MainWindow::Convert()
{
    ConvertSourceURLs(m_table->selectedRowNumbers());
}

void MainWindow::ConvertAll()
{
    QList<int> rows;
    const int count = m_model->rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows << row;
    ConvertSourceURLs(rows);
}

void MainWindow::ConvertSourceURLs(const QList<int>& rows)
{
    if (m_working)
        return; // the progress sheet is up: the work in progress is not changed
    std::vector<int64_t> indexes(rows.begin(), rows.end());
    auto snapshot = GetItemsForIndexSet(m_model->imageListViewContents(), indexes);
    if (!snapshot)
        return;
    if (!renameSettingsUsable())
        return;

    const auto& remembered = m_settings.destination.destinationURL();
    if (remembered && m_settings.destination.useAsDestinationFolderCheckBox.checked) {
        convertIntoFolder(std::move(*snapshot), *remembered, true);
        return;
    }
    chooseFolderAndConvert(std::move(*snapshot), remembered.value_or(QString()), false);
}

void MainWindow::chooseFolderAndConvert(
    std::vector<ImageListEntry> snapshot, const QString& start, bool remember)
{
    // A plain folder chooser, the desktop's own; the destination options are in Preferences.
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("destinationFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    //% "Choose a Destination Folder"
    dialog->setWindowTitle(qtTrId("OpenDestinationDialogTitle"));
    //% "Resize"
    dialog->setLabelText(QFileDialog::Accept, qtTrId("ResizeButtonTitle"));
    dialog->setWindowModality(Qt::WindowModal);
    // A folder that is gone opens the chooser in the nearest folder above it that is there.
    if (!start.isEmpty()) {
        QString near = QFileInfo(start).absoluteFilePath();
        while (!QFileInfo(near).isDir() && QFileInfo(near).path() != near)
            near = QFileInfo(near).path();
        dialog->setDirectory(near);
    }
    connect(dialog, &QDialog::finished, this,
        [this, dialog, remember, snapshot = std::move(snapshot)](int result) mutable {
            if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
                return;
            convertIntoFolder(std::move(snapshot), dialog->selectedFiles().first(), remember);
        });
    dialog->resize(840, 560);
    dialog->open();
}

void MainWindow::convertIntoFolder(
    std::vector<ImageListEntry> snapshot, const QString& folder, bool remember)
{
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    const std::string problem = DestinationFolderProblem(absolute.toStdString());
    if (problem.empty()) {
        if (remember && m_settings.destination.destinationURL() != folder) {
            m_settings.destination.SetDestinationURL(folder);
            m_destinationView->refresh();
        }
        startConversion(std::move(snapshot), folder);
        return;
    }
    //% "The images cannot be written into “%1”."
    const QString title = qtTrId("DestinationUnusableTitle").arg(QFileInfo(absolute).fileName());
    //% "Nothing was written: %1.\n\nChoose another folder for them, or cancel."
    const QString message = qtTrId("DestinationUnusableMessage").arg(ReasonText(problem));
    //% "Choose Folder…"
    const QString choose = qtTrId("ChooseFolderButton");
    const int64_t answer = ShowAlertSheet(title, message, qtTrId("DiscardButtonTitle1"), choose,
        QString(), this, AlertKind::Warning, kAlertDefaultReturn);
    if (answer == kAlertAlternateReturn)
        chooseFolderAndConvert(std::move(snapshot), absolute, remember);
}

bool MainWindow::renameSettingsUsable()
{
    const auto problem = CheckRenameSettings(m_settings.rename.renameSettings());
    if (!problem)
        return true;
    //% "The images cannot be named this way."
    ShowAlertSheet(qtTrId("RenameRefusedTitle"),
        //% "Nothing was written: %1."
        qtTrId("RunRefusedMessage").arg(ReasonText(problem->reason)), QString(), QString(),
        QString(), this);
    QLineEdit* field = problem->text == RenameText::Suffix ? m_renameView->suffixTextField()
                                                           : m_renameView->fileNameTextField();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    return false;
}

void MainWindow::AlertOnRefusedRun(const RunReport& report)
{
    QTimer::singleShot(0, this, [this, report] {
        //% "The images were not resized."
        ShowAlertSheet(qtTrId("RunRefusedTitle"),
            qtTrId("RunRefusedMessage").arg(ReasonText(report.refusal)), QString(), QString(),
            QString(), this);
    });
}

void MainWindow::startConversion(std::vector<ImageListEntry> snapshot, const QString& destination)
{
    m_controller->convert(
        std::move(snapshot), QFileInfo(destination).absoluteFilePath().toStdString());
}

void MainWindow::AlertOnSuccessConversion(const RunReport& report)
{
    QString summary;
    QString failures;
    completionTexts(report, summary, failures);

    // The desktop is told only when the window was not in use: otherwise the message below
    // says it where the user looks.
    if (!m_inUseAtRunEnd) {
        //% "Resizing finished"
        DeliverUserNotification(qtTrId("Resize Completed"), RunNotificationText(summary, failures));
    }

    // Files that failed are always reported; the box only silences the news that all went well.
    if (m_doNotShowAlert->isChecked() && failures.isEmpty())
        return;
    //% "Do not show this message again"
    m_doNotShowAlert->setText(qtTrId("DoNotShowAlertCheckBoxTitle"));
    //% "Open Destination Folder"
    const QString openButton = qtTrId("OpenDestinationTitle");
    const int64_t answer = ShowAlertSheetWithAccessory(summary, failures, qtTrId("OkButtonString"),
        openButton, QString(), this, m_doNotShowAlert,
        failures.isEmpty() ? AlertKind::Information : AlertKind::Warning);
    m_doNotShowAlert->hide();
    if (answer == kAlertAlternateReturn)
        showFolder(QString::fromStdString(report.destination.string()));
}

void MainWindow::AlertOnCancelledConversion(const RunReport& report, bool offerFolder)
{
    // Closing the window stops the run too; then there is no one to tell.
    if (m_closed)
        return;
    const CancelledTexts texts = cancelledTexts(report);
    QStringList notification { texts.summary };
    for (const QString& part : { texts.notBegun, texts.failures }) {
        // The first line of each part, which counts its files.
        QString line = part.section(QLatin1Char('\n'), 0, 0);
        if (line.endsWith(QLatin1Char(':')))
            line.chop(1);
        if (!line.isEmpty())
            notification << line;
    }
    if (!m_inUseAtRunEnd) {
        //% "Resizing stopped"
        DeliverUserNotification(qtTrId("ResizeStoppedNotificationTitle"), notification.join('\n'));
    }

    QStringList details;
    for (const QString& part : { texts.notBegun, texts.failures }) {
        if (!part.isEmpty())
            details << part;
    }
    const QString openButton
        = offerFolder && report.written > 0 ? qtTrId("OpenDestinationTitle") : QString();
    const int64_t answer = ShowAlertSheet(texts.summary, details.join(QStringLiteral("\n\n")),
        qtTrId("OkButtonString"), openButton, QString(), this, AlertKind::Warning);
    if (answer == kAlertAlternateReturn && !openButton.isEmpty())
        showFolder(QString::fromStdString(report.destination.string()));
}

// ----------------------------------------------------------------------------------------------
// Undoing a run

namespace {

QString fileCount(int64_t count)
{
    //% "%Ln file(s)"
    return qtTrId("UndoFileCount", static_cast<int>(count));
}

} // namespace

void MainWindow::UndoLastRun()
{
    const std::filesystem::path journal = m_controller->lastJournal();
    if (journal.empty() || busy())
        return;
    const UndoSummary preview = PreviewUndo(journal);
    if (!preview.error.empty() || preview.alreadyUndone) {
        AlertOnUndo(preview);
        return;
    }
    //% "Undo the last run?"
    const QString title = qtTrId("UndoLastRunConfirmTitle");
    //% "%1 written by the run will be removed, and %2 that it replaced will be put back "
    //% "from the Trash. Files changed since the run are left alone."
    const QString message = qtTrId("UndoLastRunConfirmMessage")
                                .arg(fileCount(preview.outputs), fileCount(preview.replaced));
    //% "Undo"
    const QString undoButton = qtTrId("UndoButtonTitle");
    // Cancel first: Return, Escape and closing the alert change nothing.
    const int64_t answer = ShowAlertSheet(title, message, qtTrId("DiscardButtonTitle1"), undoButton,
        QString(), this, AlertKind::Warning, kAlertDefaultReturn);
    if (answer != kAlertAlternateReturn)
        return;
    m_controller->undo(journal);
    ResetUIControls();
}

void MainWindow::AlertOnUndo(const UndoSummary& summary)
{
    if (m_closed)
        return;
    QString title;
    if (!summary.error.empty())
        //% "The last run cannot be undone"
        title = qtTrId("UndoFailedTitle");
    else if (summary.alreadyUndone)
        //% "The last run was already undone"
        title = qtTrId("UndoAlreadyDoneTitle");
    else if (summary.complete())
        //% "The last run was undone"
        title = qtTrId("UndoDoneTitle");
    else
        //% "The last run was partly undone"
        title = qtTrId("UndoPartlyDoneTitle");
    QStringList lines;
    for (const QString& line : UndoTexts(summary))
        lines << line;
    ShowAlertSheet(title, lines.join(QLatin1Char('\n')), qtTrId("OkButtonString"), QString(),
        QString(), this, summary.complete() ? AlertKind::Information : AlertKind::Warning);
}

// ----------------------------------------------------------------------------------------------
// Dragging rows out to a file manager

void MainWindow::attachDragOut(QDrag* drag, PromisedFilesMimeData* mime)
{
    mime->setDragOutProvider([this](const std::vector<ImageListEntry>& entries) {
        return m_controller->convertForDragOut(entries);
    });
    // File managers that speak the X direct-save protocol say which folder took the drop: the
    // rows are then converted into it with the usual progress sheet.
    const std::vector<ImageListEntry> entries = mime->draggedEntries();
    if (entries.empty() || entries.front().imageURL.empty())
        return;
    const QString suggestedName
        = QString::fromStdString(entries.front().imageURL.filename().string());
    OfferDirectSave(drag, mime, suggestedName, [this, entries](const QString& folder) {
        if (busy())
            return false;
        startConversion(entries, folder);
        return true;
    });
}

void MainWindow::AlertOnCancelledDragOut(const RunReport& report)
{
    QTimer::singleShot(0, this, [this, report] { AlertOnCancelledConversion(report, false); });
}

void MainWindow::AlertOnDragOutFailures(const RunReport& report)
{
    QTimer::singleShot(0, this, [this, report] {
        QString summary;
        QString failures;
        completionTexts(report, summary, failures);
        ShowAlertSheet(summary, failures, QString(), QString(), QString(), this);
    });
}

// ----------------------------------------------------------------------------------------------
// Preferences and the destination

void MainWindow::PreferencesAction()
{
    if (m_working)
        return; // the progress sheet is up: the work in progress is not changed
    if (!m_preferencesDialog) {
        auto* dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("preferencesDialog"));
        //% "Preferences"
        dialog->setWindowTitle(qtTrId("PreferencesDialogTitle"));
        dialog->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(dialog);
        //% "Adding and resizing"
        auto* generalBox = new QGroupBox(qtTrId("GeneralPreferencesBoxTitle"), dialog);
        auto* generalLayout = new QVBoxLayout(generalBox);
        m_generalView = new GeneralOptionsView(m_settings.general, generalBox);
        connect(m_generalView, &GeneralOptionsView::changed, m_preview, &PreviewPane::schedule);
        generalLayout->addWidget(m_generalView);
        //% "Destination"
        auto* destinationBox = new QGroupBox(qtTrId("DestinationPreferencesBoxTitle"), dialog);
        destinationBox->setObjectName(QStringLiteral("preferencesMainSubview"));
        new QVBoxLayout(destinationBox);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
        layout->addWidget(generalBox);
        layout->addWidget(destinationBox);
        layout->addStretch(1);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        connect(dialog, &QDialog::finished, m_preview, &PreviewPane::schedule);
        connect(dialog, &QDialog::finished, this, [this] {
            m_destinationView->hide();
            m_destinationView->setParent(this);
            m_doNotShowAlert->hide();
            m_doNotShowAlert->setParent(this);
        });
        m_preferencesDialog = dialog;
    }
    m_generalView->refresh();
    // The shared views move into the sheet each time it opens.
    auto* destinationBox
        = m_preferencesDialog->findChild<QGroupBox*>(QStringLiteral("preferencesMainSubview"));
    auto* layout = static_cast<QVBoxLayout*>(destinationBox->layout());
    m_destinationView->setChooseButtonVisible(true);
    m_destinationView->refresh();
    layout->insertWidget(0, m_destinationView);
    m_destinationView->show();
    //% "Do not show a message when resizing is finished"
    m_doNotShowAlert->setText(qtTrId("DoNotShowAlertCheckBoxTitle1"));
    m_doNotShowAlert->setChecked(m_settings.general.doNotShowAlertCheckBox.checked);
    layout->insertWidget(1, m_doNotShowAlert);
    m_doNotShowAlert->show();
    // The shared views came in last: Tab follows the layout again.
    QList<QWidget*> stops = tabStopsIn(m_generalView);
    stops << tabStopsIn(m_destinationView) << m_doNotShowAlert
          << m_preferencesDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    chainTabStops(stops);
    m_preferencesDialog->resize(
        std::max(m_preferencesDialog->width(), 600), m_preferencesDialog->sizeHint().height());
    m_preferencesDialog->open();
}

void MainWindow::SelectDestinationFolderFromMenu()
{
    PreferencesAction();
    SelectDestinationFolder();
}

void MainWindow::SelectDestinationFolder()
{
    QWidget* parent = m_preferencesDialog && m_preferencesDialog->isVisible()
        ? static_cast<QWidget*>(m_preferencesDialog)
        : this;
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QStringLiteral("chooseDestinationDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowTitle(qtTrId("OpenDestinationDialogTitle"));
    //% "Choose"
    dialog->setLabelText(QFileDialog::Accept, qtTrId("OpenFolderDialogButton"));
    dialog->setWindowModality(Qt::WindowModal);
    if (const auto& current = m_settings.destination.destinationURL())
        dialog->setDirectory(*current);
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return;
        m_settings.destination.SetDestinationURL(dialog->selectedFiles().first());
        m_destinationView->refresh();
    });
    dialog->resize(840, 560);
    dialog->open();
}

void MainWindow::OpenDestinationFolder()
{
    struct Host : DestinationFolderHost {
        explicit Host(MainWindow& window)
            : window(window)
        {
        }
        void openFolder(const QString& path) override { window.showFolder(path); }
        MainWindow& window;
    } host(*this);
    const std::optional<QString>& destination = m_settings.destination.destinationURL();
    if (!destination || destination->isEmpty()) {
        //% "No destination folder has been chosen yet."
        ShowAlertSheet(qtTrId("NoDestinationFolderTitle"),
            //% "Choose one in Preferences, or when you resize."
            qtTrId("NoDestinationFolderMsg"), QString(), QString(), QString(), this);
        return;
    }
    m_settings.destination.OpenDestinationFolder(host);
}

void MainWindow::showFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) {
        //% "The folder “%1” is no longer there."
        ShowAlertSheet(qtTrId("FolderMissingTitle").arg(QFileInfo(folder).fileName()),
            //% "It was moved, renamed or deleted. Its path was:\n%1"
            qtTrId("FolderMissingMsg").arg(folder), QString(), QString(), QString(), this);
        return;
    }
    if (!openFolder(folder))
        reportNoFileManager(folder);
}

void MainWindow::reportNoFileManager(const QString& folder)
{
    //% "No file manager could open the folder."
    const QString title = qtTrId("NoFileManagerTitle");
    //% "You can find it at:\n%1"
    const QString message = qtTrId("NoFileManagerMsg").arg(QDir::toNativeSeparators(folder));
    //% "Copy Path"
    const QString copyButton = qtTrId("CopyPathButtonTitle");
    const int64_t answer
        = ShowAlertSheet(title, message, qtTrId("OkButtonString"), copyButton, QString(), this);
    if (answer == kAlertAlternateReturn)
        QGuiApplication::clipboard()->setText(folder);
}

void MainWindow::reportNoBrowser(const QUrl& address)
{
    //% "No web browser could open the page."
    const QString title = qtTrId("NoBrowserTitle");
    //% "Its address is:\n%1"
    const QString message = qtTrId("NoBrowserMsg").arg(address.toDisplayString());
    //% "Copy Address"
    const QString copyButton = qtTrId("CopyAddressButtonTitle");
    const int64_t answer
        = ShowAlertSheet(title, message, qtTrId("OkButtonString"), copyButton, QString(), this);
    if (answer == kAlertAlternateReturn)
        QGuiApplication::clipboard()->setText(address.toString());
}

// ----------------------------------------------------------------------------------------------
// Help, support, rating, about

void MainWindow::UserManualHelpAction()
{
    const QString name = QStringLiteral("Kestrane User Manual.html");
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QStringList candidates { programFolder.filePath(name),
        QDir::cleanPath(programFolder.filePath(QStringLiteral("../share/kestrane/") + name)) };
    for (const QString& candidate : candidates) {
        if (!QFileInfo(candidate).isFile())
            continue;
        const QString manual = QFileInfo(candidate).canonicalFilePath();
        if (openUrl(QUrl::fromLocalFile(manual)))
            return;
        // No browser: the manual in a window of our own, saying so.
        if (!m_manualWindow) {
            //% "No web browser could open the manual, so it is shown here. The file is:\n%1"
            m_manualWindow = new ManualWindow(manual,
                qtTrId("ManualWithoutBrowserNote").arg(QDir::toNativeSeparators(manual)), this);
        }
        m_manualWindow->show();
        m_manualWindow->raise();
        m_manualWindow->activateWindow();
        return;
    }
    //% "The user manual is not installed."
    ShowAlertSheet(qtTrId("ManualMissingTitle"),
        //% "It was looked for at:\n%1"
        qtTrId("ManualMissingMsg")
            .arg(QDir::toNativeSeparators(candidates.join(QLatin1Char('\n')))),
        QString(), QString(), QString(), this);
}

void MainWindow::ContactSupportAction()
{
    const QUrl url(QStringLiteral(KESTRANE_SUPPORT_URL));
    if (IsWebAddress(url) && !openUrl(url))
        reportNoBrowser(url);
}

void MainWindow::RateApplicationAction()
{
    // Performed later on the main thread; the command returns at once.
    QMetaObject::invokeMethod(
        this, [this] { rateApplicationObject->RateApplicationAction(); }, Qt::QueuedConnection);
}

void MainWindow::AboutAction()
{
    //% "<h3>Kestrane %1</h3><p>Batch image resizer.</p><p>Resizes many photos at once, safely: "
    //% "every copy is written completely or not at all, and your originals are never changed "
    //% "unless you ask for it.</p><p>Licensed under the GNU General Public License, version 3 "
    //% "or later.</p>"
    QMessageBox::about(this, aboutMenuItemOutlet->text().remove(QLatin1Char('&')),
        qtTrId("AboutText").arg(QStringLiteral(KESTRANE_VERSION)));
}

// ----------------------------------------------------------------------------------------------
// Alerts of the settings, closing

int MainWindow::showAlert(const SettingsAlert& alert)
{
    const QString first = alert.buttons.value(0);
    const QString second = alert.buttons.value(1);
    const QString third = alert.buttons.value(2);
    // On the dialog that asked (the presets dialog is modal), else on the window.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* parent = modal && modal != this ? modal : this;
    return static_cast<int>(ShowAlertSheet(alert.title, alert.message, first, second, third, parent,
        AlertKind::Warning, alert.safeButton));
}

namespace {

// Whether `widget` edits text: a line edit, a spin box, an editable combo box, a text editor.
bool editsText(const QObject* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

// Whether a text field uses `key`: the keys that move the cursor or delete, with any modifiers,
// the standard editing sequences, and typing.
bool isTextEditingKey(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
        return true;
    default:
        break;
    }
    for (const QKeySequence::StandardKey standard :
        { QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Copy,
            QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Deselect }) {
        if (key->matches(standard))
            return true;
    }
    const Qt::KeyboardModifiers modifiers
        = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return modifiers == Qt::NoModifier && !key->text().isEmpty() && key->text().at(0).isPrint();
}

} // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && editsText(watched)) {
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this && isTextEditingKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        windowWillClose();
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::windowWillClose()
{
    captureWindowLayout();
    m_settings.finishWritingChanges();
    // Closing the window ends the program; a running job stops at its next step.
    m_controller->cancelFlag().store(true);
    QCoreApplication::quit();
}

// ----------------------------------------------------------------------------------------------
// The window on the desktop: its layout across launches, its dock entry

void MainWindow::applyWindowLayout()
{
    const WindowLayout& layout = m_settings.windowLayout;
    // A geometry for a screen that is gone is moved onto one that exists. One that cannot be
    // read, or reads as smaller than the window's contents or as full screen (which Kestrane
    // never is by itself: the file was damaged), leaves the laid-out size. (On Wayland the
    // window's place is the compositor's.)
    if (!layout.geometry.isEmpty()) {
        const QSize laidOut = size();
        const QSize least = minimumSizeHint();
        if (!restoreGeometry(layout.geometry) || width() < least.width()
            || height() < least.height() || isFullScreen()) {
            setWindowState(Qt::WindowNoState);
            resize(laidOut);
        }
    }
    for (QSplitter* splitter : findChildren<QSplitter*>()) {
        const auto sizes = layout.splitterSizes.constFind(splitter->objectName());
        if (splitter->window() == this && sizes != layout.splitterSizes.cend()
            && sizes->size() == splitter->count())
            splitter->setSizes(*sizes);
    }
    // Widths for another set of columns (an older version's) are not applied.
    QHeaderView* header = m_table->horizontalHeader();
    if (layout.listColumnWidths.size() == header->count()) {
        for (int column = 0; column < header->count(); ++column) {
            header->resizeSection(
                column, std::max(layout.listColumnWidths.at(column), header->minimumSectionSize()));
        }
    }
}

void MainWindow::captureWindowLayout()
{
    WindowLayout layout;
    layout.geometry = saveGeometry();
    for (const QSplitter* splitter : findChildren<QSplitter*>()) {
        if (splitter->window() == this && !splitter->objectName().isEmpty())
            layout.splitterSizes.insert(splitter->objectName(), splitter->sizes());
    }
    const QHeaderView* header = m_table->horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        layout.listColumnWidths << header->sectionSize(column);
    m_settings.windowLayout = layout;
}

bool MainWindow::inUse() const
{
    for (const QWidget* window = QApplication::activeWindow(); window;
         window = window->parentWidget()) {
        if (window == this)
            return true;
    }
    // The window system's focus may be on one of the window's sheets before the widgets know.
    const QWindow* own = windowHandle();
    for (const QWindow* window = QGuiApplication::focusWindow(); own && window;
         window = window->transientParent()) {
        if (window == own)
            return true;
    }
    return false;
}

void MainWindow::showRunProgress()
{
    const QProgressBar* bar = m_progress->conversionProgressIndicator();
    m_launcher.setProgress(bar->value() - bar->minimum(), bar->maximum() - bar->minimum());
}

void MainWindow::endRunProgress()
{
    // Noted while the progress sheet still shows: it is the active window when the user
    // watches the run.
    m_inUseAtRunEnd = inUse();
    m_launcher.hideProgress();
}
