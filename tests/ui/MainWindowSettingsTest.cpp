// SPDX-License-Identifier: GPL-3.0-or-later
// The window's settings outside the close: every change reaches the preference file soon enough
// that killing the program keeps it, and the rating command shows only with an address to open.

#include "DestinationOptionsView.h"
#include "GeneralOptionsView.h"
#include "Localization.h"
#include "MainWindow.h"
#include "NumberFieldWidgets.h"
#include "PreferenceFile.h"
#include "PresetsDialog.h"
#include "RenameBoxView.h"
#include "ResizeOptionsView.h"
#include "WidgetDriving.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Set in the child process of everySettingSurvivesAKill: the destination folder to choose.
constexpr char kChildVariable[] = "KESTRANE_TEST_KILLED_WINDOW_DESTINATION";
// What the child prints once its settings are on disk.
constexpr char kSavedLine[] = "KESTRANE-SETTINGS-SAVED";
// A bound that only stops a hang.
constexpr int kHangMs = 120000;

// Clicks the button titled `text` of the next message box, once it shows.
void answerWhenShown(const QString& text)
{
    QTimer::singleShot(0, [text] {
        QMessageBox* box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())), kHangMs);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == text)
                return button->click();
        }
        QFAIL(qPrintable("no button " + text));
    });
}

// Drops `folder` on a widget that takes drops, as a file manager would.
void dropFolder(QWidget* target, const QString& folder)
{
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(folder) });
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

// A lookup service on 127.0.0.1 that gives every request the same answer.
class LookupServer : public QObject {
public:
    explicit LookupServer(QByteArray answer)
        : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_received[socket] += socket->readAll();
                    if (m_received[socket].contains("\r\n\r\n")) {
                        socket->write(m_answer);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

private:
    QTcpServer m_server;
    QByteArray m_answer;
    QHash<QTcpSocket*, QByteArray> m_received;
};

// JSON written with single quotes, which stand for double quotes.
QByteArray json(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

QByteArray httpAnswer(const QByteArray& status, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/javascript\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

class MainWindowSettingsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_config;

    // The child's part: every kind of setting changed through the widgets, then wait for the
    // file to hold them, say so, and wait to be killed without ever closing.
    void changeEverySettingAndWaitForTheKill(const QString& destination)
    {
        MainWindow w;
        w.show();
        ResizeOptionsView* resize = w.resizeOptionsView();
        choose(resize->scaleProprtionallyPopupOutlet(), "Fit to Rectangle");
        retype(resize->widthTextField(), "1024");
        retype(resize->heightTextField(), "768");
        resize->sharpenImageCheckButton()->click();
        // The size menu's entry: a preset saved from the presets dialog.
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
        answerWhenShown("OK");
        general->overwriteExistingCheckBox()->click();
        QTRY_VERIFY(general->overwriteExistingCheckBox()->isChecked());
        QTest::keyClick(general->metadataComboBox(), Qt::Key_End); // remove all
        general->preserveCreatedDateCheckBox()->click();
        general->addRecursiveCheckBox()->click();
        general->maintainDirectoryCheckBox()->click();
        DestinationOptionsView* destinationView = w.destinationOptionAccessaryView();
        dropFolder(destinationView->destinationPathViewCntr(), destination);
        QCOMPARE(destinationView->destinationPathTextField()->text(), destination);
        destinationView->useAsDestinationFolderCheckBox()->click();
        w.doNotShowAlertCheckBox()->click();
        w.preferencesDialog()->accept();

        QTRY_VERIFY_WITH_TIMEOUT(!w.settings().hasUnwrittenChanges(), kHangMs);
        std::printf("%s\n", kSavedLine);
        std::fflush(stdout);
        for (;;)
            QTest::qWait(1000);
    }

private Q_SLOTS:
    void initTestCase() { InstallTranslations(); }

    void init()
    {
        // The killed child works in its parent's folder.
        if (qEnvironmentVariableIsSet(kChildVariable))
            return;
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        qputenv("KESTRANE_CONFIG_DIR", m_config->path().toUtf8());
    }

    // The window's settings, changed through its widgets in another process that is then
    // killed: the next start finds every one of them.
    void everySettingSurvivesAKill()
    {
        if (qEnvironmentVariableIsSet(kChildVariable))
            return changeEverySettingAndWaitForTheKill(qEnvironmentVariable(kChildVariable));

        QTemporaryDir destinationFolder;
        const QString destination = QFileInfo(destinationFolder.path()).absoluteFilePath();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildVariable, destination);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), { "everySettingSurvivesAKill" });
        QVERIFY(child.waitForStarted(kHangMs));
        QByteArray output;
        const QDeadlineTimer deadline(kHangMs);
        while (!output.contains(kSavedLine) && child.state() == QProcess::Running
            && !deadline.hasExpired()) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        QVERIFY2(output.contains(kSavedLine), output.constData());
        child.kill();
        QVERIFY(child.waitForFinished(kHangMs));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        MainWindow w;
        w.show();
        ResizeOptionsView* resize = w.resizeOptionsView();
        QCOMPARE(resize->imageDimentionsPopupOutlet()->currentText(), QString("Web 1024"));
        QCOMPARE(
            resize->scaleProprtionallyPopupOutlet()->currentText(), QString("Fit to Rectangle"));
        QCOMPARE(resize->widthTextField()->text(), QString("1024"));
        QCOMPARE(resize->heightTextField()->text(), QString("768"));
        QVERIFY(resize->sharpenImageCheckButton()->isChecked());
        QCOMPARE(resize->imageQualitySlider()->value(), 60);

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
        QVERIFY(!general->addRecursiveCheckBox()->isChecked());
        QVERIFY(!general->maintainDirectoryCheckBox()->isChecked());
        DestinationOptionsView* destinationView = w.destinationOptionAccessaryView();
        QCOMPARE(destinationView->destinationPathTextField()->text(), destination);
        QVERIFY(!destinationView->useAsDestinationFolderCheckBox()->isChecked());
        QVERIFY(w.doNotShowAlertCheckBox()->isChecked());
        w.preferencesDialog()->accept();
    }

    // Rate is shown only while it has an address to open: at once for a fixed page; for a page
    // that needs the store's identifier, once the lookup found it, and never when it cannot.
    void theRateCommandWaitsForItsAddress_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QByteArray>("lookupAnswer"); // empty: no lookup service
        QTest::addColumn<bool>("shownAtStart");
        QTest::addColumn<QString>("opened"); // empty: never shown

        const QByteArray found = json("{'bundleId':'org.kestrane.resize','trackId':4242,'x':1}");
        QTest::newRow("fixed page")
            << "https://example.org/rate" << QByteArray() << true << "https://example.org/rate";
        QTest::newRow("identifier, no lookup")
            << "https://example.org/app/%1" << QByteArray() << false << QString();
        QTest::newRow("identifier found")
            << "https://example.org/app/%1" << httpAnswer("200 OK", found) << false
            << "https://example.org/app/4242";
        QTest::newRow("lookup fails") << "https://example.org/app/%1"
                                      << httpAnswer("404 Not Found", found) << false << QString();
        QTest::newRow("another program")
            << "https://example.org/app/%1"
            << httpAnswer("200 OK", json("{'bundleId':'org.other','trackId':1,'x':1}")) << false
            << QString();
    }

    void theRateCommandWaitsForItsAddress()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, lookupAnswer);
        QFETCH(bool, shownAtStart);
        QFETCH(QString, opened);
        LookupServer server(lookupAnswer);
        QVariantMap preferences { { "RatingPage", page } };
        if (!lookupAnswer.isEmpty())
            preferences.insert("RatingLookupService", server.address());
        QVERIFY(SavePreferenceFile(preferences, QString::fromLatin1(kGeneralPreferenceFile)));

        MainWindow w;
        QList<QUrl> urls;
        w.openUrl = [&](const QUrl& url) {
            urls << url;
            return true;
        };
        QCOMPARE(w.ratingToolbarItem->isVisible(), shownAtStart);
        QCOMPARE(w.rateMenuItem->isVisible(), shownAtStart);
        // The lookup starts once the event loop runs, and tells its end through it.
        QTest::qWait(0);
        QTRY_VERIFY_WITH_TIMEOUT(!w.rateApplicationObject->lookupInProgress(), kHangMs);
        // The end is told by a call the lookup posts after it ends.
        QTRY_COMPARE_WITH_TIMEOUT(w.ratingToolbarItem->isVisible(), !opened.isEmpty(), kHangMs);
        QCoreApplication::processEvents();
        QCOMPARE(w.ratingToolbarItem->isVisible(), !opened.isEmpty());
        QCOMPARE(w.rateMenuItem->isVisible(), !opened.isEmpty());
        if (!opened.isEmpty()) {
            w.rateMenuItem->trigger();
            QTRY_COMPARE(urls, QList<QUrl> { QUrl(opened) });
        }
    }
};

QTEST_MAIN(MainWindowSettingsTest)
#include "MainWindowSettingsTest.moc"
