// SPDX-License-Identifier: GPL-3.0-or-later
// The window in the user's language. Registered once per language: under LANG=de_DE.UTF-8 or
// fr_FR.UTF-8 every text the window shows must be a translation (never an id, never one of the
// English wordings unless the translation is the same word); under the C locale the window runs
// in the pseudo-language, where every text of ours is marked, so a text without the marks was
// never translated. The walk covers the main window with images and a selected row, its menus,
// toolbar and context menu, the preferences sheet, the presets dialog and the message at the end
// of a run.

#include "ImageTable.h"
#include "Localization.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "PresetsDialog.h"
#include "PreviewPane.h"
#include "ProgressSheet.h"
#include "PseudoTranslation.h"
#include "ResizeOptionsView.h"
#include "TranslationFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>
#include <memory>

namespace {

// A text as the user reads it: without the mnemonic marks of menus and labels.
QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// One text seen on screen and where it was.
struct Seen {
    QString where;
    QString text;
    // Rich text, whose lines are paragraphs of one text rather than texts of their own.
    bool rich = false;
};

QString describe(const QObject* object)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(object->metaObject()->className()), object->objectName());
}

// Qt's own texts: the standard buttons of a button box, named by Qt's translations.
bool isQtStandardButton(const QAbstractButton* button)
{
    for (QObject* parent = button->parent(); parent; parent = parent->parent()) {
        if (auto* box = qobject_cast<QDialogButtonBox*>(parent))
            return box->standardButton(const_cast<QAbstractButton*>(button))
                != QDialogButtonBox::NoButton;
    }
    return false;
}

void addText(QList<Seen>& seen, const QString& where, const QString& text, bool rich = false)
{
    if (!text.trimmed().isEmpty())
        seen.append({ where, text, rich });
}

// Every text that `root` and its visible widgets show, and the texts of the actions and menus
// below it (menus are not open, but each of their items is read).
QList<Seen> textsOf(QWidget* root)
{
    QList<Seen> seen;
    addText(seen, describe(root) + " title", root->windowTitle());
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (widget != root && !widget->isVisibleTo(root) && !qobject_cast<QMenu*>(widget))
            continue;
        const QString where = describe(widget);
        if (!qobject_cast<QMenu*>(widget))
            addText(seen, where + " tooltip", widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const bool rich = Qt::mightBeRichText(label->text());
            addText(seen, where,
                rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text(),
                rich);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (!isQtStandardButton(button))
                addText(seen, where, button->text());
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            addText(seen, where, box->title());
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                addText(seen, where + " item", combo->itemText(i));
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            addText(seen, where + " placeholder", edit->placeholderText());
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            if (QAbstractItemModel* model = header->model()) {
                for (int i = 0; i < header->count(); ++i)
                    addText(seen, where,
                        model->headerData(i, header->orientation(), Qt::DisplayRole).toString());
            }
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                addText(seen, where, tabs->tabText(i));
        } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
            addText(seen, where + " title", menu->title());
        }
        if (qobject_cast<QDialog*>(widget) && widget != root)
            addText(seen, where + " title", widget->windowTitle());
    }
    for (QAction* action : root->findChildren<QAction*>()) {
        if (action->isSeparator() || action->objectName().startsWith(u"qt_"))
            continue;
        addText(seen, "action " + action->text(), action->text());
        addText(seen, "action " + action->text() + " tooltip", action->toolTip());
    }
    return seen;
}

QStringList makeImages(const QString& folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QImage image(64 + 8 * i, 48, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 60, 180, 200));
        const QString path = QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i + 1));
        if (!image.save(path, "JPEG", 90))
            qFatal("cannot write %s", qPrintable(path));
        paths << path;
    }
    return paths;
}

} // namespace

class WindowLanguageTest : public QObject {
    Q_OBJECT

private:
    // The language the test runs in: "de", "fr", or empty for the pseudo-language.
    QString m_language;
    std::unique_ptr<ScopedPseudoTranslation> m_pseudo;
    QHash<QString, TranslationMessage> m_english;
    QSet<QString> m_englishTexts;
    // English texts whose translation in this language is the same word ("OK", "Format").
    QSet<QString> m_sameInTranslation;
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QTemporaryDir> m_files;

    // Checks every text seen against the rules of the language the test runs in. A text of
    // several lines is checked line by line as well, as each line is a text of its own.
    void check(const QList<Seen>& seen)
    {
        QStringList faults;
        for (const Seen& item : seen) {
            const QString text = withoutMnemonic(item.text).trimmed();
            QStringList parts = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (item.rich)
                parts = QStringList { text };
            else if (parts.size() > 1)
                parts.prepend(text);
            for (const QString& raw : std::as_const(parts)) {
                const QString part = raw.trimmed();
                if (part.isEmpty())
                    continue;
                if (m_english.contains(part)) {
                    faults << QStringLiteral("%1 shows the id \"%2\"").arg(item.where, part);
                } else if (m_language.isEmpty()) {
                    if (!isMarked(part) && !isExempt(part))
                        faults << QStringLiteral("%1 shows \"%2\", which was never translated")
                                      .arg(item.where, part);
                } else if (m_englishTexts.contains(part) && !m_sameInTranslation.contains(part)) {
                    faults << QStringLiteral("%1 shows the English \"%2\"").arg(item.where, part);
                }
            }
        }
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    static bool isMarked(const QString& text)
    {
        return text.contains(kPseudoOpen) && text.contains(kPseudoClose);
    }

    // What needs no translation: file names and paths of the test, numbers with their units,
    // and the names of formats and of the program.
    static bool isExempt(const QString& text)
    {
        static const QRegularExpression names(QStringLiteral(
            "^(Kestrane|JPEG|PNG|WebP|AVIF|JPEG XL|TIFF|HEIF|OpenEXR|JPEG 2000|EXIF|IPTC|XMP)$"));
        static const QRegularExpression files(QStringLiteral("(/[^ ]*)|([\\w-]+\\.jpe?g)"));
        static const QRegularExpression numbers(
            QStringLiteral("^[\\d\\s.,:;×x%/()·…+\\-]*(px|dpi|kB|KB|MB|B)?[\\d\\s.,×x%/()·…]*$"));
        if (names.match(text).hasMatch())
            return true;
        QString rest = text;
        rest.remove(files);
        return numbers.match(rest).hasMatch();
    }

    std::unique_ptr<MainWindow> windowWithImages(const QString& destination)
    {
        auto window = std::make_unique<MainWindow>();
        window->openFolder = [](const QString&) { return true; };
        window->makeConverter = [] { return FileConverter(ConvertInProcess); };
        window->makeProbe = [] { return ImageProbe(ProbeInProcess); };
        window->show();
        window->settings().destination.SetDestinationURL(destination);
        window->settings().destination.useAsDestinationFolderCheckBox.checked = true;
        window->openFiles(makeImages(m_files->path(), 3));
        if (!window->waitUntilIdle(30000))
            qFatal("adding did not end");
        window->imageListTable()->selectRow(1);
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        InstallTranslations();
        const QString messages = QString::fromLocal8Bit(qgetenv("LANG"));
        if (messages.startsWith(u"de"))
            m_language = QStringLiteral("de");
        else if (messages.startsWith(u"fr"))
            m_language = QStringLiteral("fr");
        m_english = ReadTranslationFiles({ QStringLiteral(KESTRANE_ENGLISH_TS) });
        QVERIFY(m_english.size() > 100);
        for (const TranslationMessage& message : std::as_const(m_english)) {
            m_englishTexts.insert(withoutMnemonic(message.source).trimmed());
            for (const QString& form : message.translations) {
                if (!form.isEmpty())
                    m_englishTexts.insert(withoutMnemonic(form).trimmed());
            }
        }
        if (m_language.isEmpty()) {
            m_pseudo = std::make_unique<ScopedPseudoTranslation>();
            QVERIFY(m_pseudo->loaded());
            return;
        }
        const QDir translations(QStringLiteral(KESTRANE_TRANSLATIONS_DIR));
        for (const QString& name :
            translations.entryList({ QStringLiteral("*_%1.ts").arg(m_language) })) {
            const auto messages = ReadTranslationFiles({ translations.filePath(name) });
            for (auto it = messages.begin(); it != messages.end(); ++it) {
                if (it->translations.size() == 1
                    && withoutMnemonic(it->translations.first()) == withoutMnemonic(it->source))
                    m_sameInTranslation.insert(withoutMnemonic(it->source).trimmed());
            }
        }
        // The translation and Qt's own are installed for the language of the environment.
        QVERIFY(withoutMnemonic(qtTrId("FileMenuTitle")) != u"File");
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != u"Cancel");
    }

    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<QTemporaryDir>();
        qputenv("KESTRANE_CONFIG_DIR", m_config->path().toUtf8());
    }

    void theWindowTheMenusAndThePreviewAreTranslated()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(destination.path());
        PreviewPane* preview = window->previewPane();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->factsText().isEmpty(), 60000);
        QList<Seen> seen = textsOf(window.get());
        addText(seen, "preview facts",
            QTextDocumentFragment::fromHtml(preview->factsText()).toPlainText());
        addText(seen, "preview, Resize",
            QTextDocumentFragment::fromHtml(preview->selectionDestinationText()).toPlainText());
        addText(seen, "preview, Resize All",
            QTextDocumentFragment::fromHtml(preview->allDestinationText()).toPlainText());
        addText(seen, "preview message", preview->message());
        // The walk reaches the menus, the toolbar, the options and the list.
        QVERIFY(seen.size() > 80);
        check(seen);
    }

    void theProgressSheetIsTranslated()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(destination.path());
        ProgressSheet* sheet = window->exportProgressSheet();
        sheet->BeginProgressSheet(true);
        for (int code : { 0, 0, 0, 3 })
            sheet->ChangeProgressStatusWhileAdding(code);
        check(textsOf(sheet));
        sheet->EndProgressSheet(true);

        sheet->numOfFilesForConversion = 2;
        sheet->fileProcessingIndex = 0;
        sheet->BeginProgressSheet(false);
        sheet->currentProcessingPDFFileName = QStringLiteral("photo1.jpg");
        sheet->ChangeProgressStatus(3);
        check(textsOf(sheet));
        sheet->ChangeProgressStatus(4);
        sheet->currentProcessingPDFFileName.clear();
        sheet->ChangeProgressStatus(1);
        check(textsOf(sheet));
        sheet->EndProgressSheet(true);
    }

    void thePreferencesAndThePresetsDialogAreTranslated()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(destination.path());
        window->PreferencesAction();
        QDialog* preferences = window->preferencesDialog();
        QVERIFY(preferences && preferences->isVisible());
        check(textsOf(preferences));
        preferences->accept();

        bool seenDialog = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<PresetsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seenDialog = true;
            QList<Seen> seen = textsOf(dialog);
            // The name it proposes for the current settings.
            addText(seen, "proposed name", dialog->PresetNameComboboxOutlet()->currentText());
            check(seen);
            // Qt's own buttons speak the language too.
            if (!m_language.isEmpty())
                QVERIFY(dialog->cancelButton()->text() != u"Cancel");
            dialog->cancelButton()->click();
        });
        window->resizeOptionsView()->savePresetButton()->click();
        QVERIFY(seenDialog);
    }

    void theMessagesOfARunAreTranslated()
    {
        QTemporaryDir destination;
        auto window = windowWithImages(destination.path());
        // Each message is checked, then answered with Escape, which changes nothing.
        bool answered = false;
        const auto checkNextMessage = [&] {
            answered = false;
            answerWhenShown([&](QMessageBox* box) {
                answered = true;
                check(textsOf(box));
                QTest::keyClick(box, Qt::Key_Escape);
            });
        };
        checkNextMessage();
        window->ConvertAll();
        QVERIFY(window->waitUntilIdle(60000));
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
        QCOMPARE(QDir(destination.path()).entryList(QDir::Files).size(), 3);

        // The undo's confirmation.
        checkNextMessage();
        window->UndoLastRun();
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
        QCOMPARE(QDir(destination.path()).entryList(QDir::Files).size(), 3);

        checkNextMessage();
        window->AboutAction();
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
    }
};

QTEST_MAIN(WindowLanguageTest)
#include "WindowLanguageTest.moc"
