// SPDX-License-Identifier: GPL-3.0-or-later
// Revealing a file: through the FileManager1 service of a private session bus when there is
// one, else by opening its folder; a service that answers with an error falls back to the
// folder, and the caller hears of it when that fails too.

#include "FileManager.h"

#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A file manager of our own on the private bus: records what it is asked to show, and refuses
// when told to, as one that cannot start a window does.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    bool refuse = false;
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&)
    {
        if (refuse) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot open a window"));
            return;
        }
        shown << uris;
    }
};

class FileManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_address = m_bus.start();
        QVERIFY2(!m_address.isEmpty(), "dbus-daemon cannot start");
        QVERIFY(m_folder.isValid());
        m_file = m_folder.filePath(QStringLiteral("photo 1.jpg"));
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void cleanupTestCase() { m_bus.stop(); }

    // No file manager on the bus: the folder is opened; whether that worked is the answer.
    void withoutTheServiceTheFolderIsOpened_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("nothing opens folders") << false;
    }
    void withoutTheServiceTheFolderIsOpened()
    {
        QFETCH(bool, opens);
        QStringList folders;
        int failures = 0;
        const bool answer = RevealInFileManager(
            m_file,
            [&](const QString& folder) {
                folders << folder;
                return opens;
            },
            [&] { ++failures; });
        QCOMPARE(answer, opens);
        QCOMPARE(folders, QStringList { m_folder.path() });
        QTest::qWait(50);
        QCOMPARE(failures, 0); // told by the answer, not again later
    }

    void aMissingFileIsNotRevealed()
    {
        int opened = 0;
        QVERIFY(!RevealInFileManager(m_folder.filePath(QStringLiteral("gone.jpg")),
            [&](const QString&) { return ++opened > 0; }));
        QCOMPARE(opened, 0);
    }

    // The service shows the file; when it answers with an error, the folder is opened instead,
    // and when nothing opens that either, the caller is told.
    void theServiceAndItsErrors_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("folderOpens");
        QTest::addColumn<int>("foldersOpened");
        QTest::addColumn<int>("failures");
        QTest::newRow("shown") << false << false << 0 << 0;
        QTest::newRow("refused, the folder opens") << true << true << 1 << 0;
        QTest::newRow("refused, nothing opens the folder") << true << false << 1 << 1;
    }
    void theServiceAndItsErrors()
    {
        QFETCH(bool, refuse);
        QFETCH(bool, folderOpens);
        QFETCH(int, foldersOpened);
        QFETCH(int, failures);
        const QString connectionName = QStringLiteral("filemanager");
        {
            QDBusConnection service = QDBusConnection::connectToBus(m_address, connectionName);
            QVERIFY(service.isConnected());
            FakeFileManager fileManager;
            fileManager.refuse = refuse;
            QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                &fileManager, QDBusConnection::ExportAllSlots));
            QVERIFY(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

            QStringList folders;
            int failed = 0;
            QVERIFY(RevealInFileManager(
                m_file,
                [&](const QString& folder) {
                    folders << folder;
                    return folderOpens;
                },
                [&] { ++failed; }));
            // The answer comes later: the call does not wait for the file manager.
            if (refuse) {
                QTRY_COMPARE(folders.size(), foldersOpened);
                QTRY_COMPARE(failed, failures);
                QCOMPARE(folders.value(0), m_folder.path());
            } else {
                QTRY_COMPARE(fileManager.shown.size(), 1);
                QCOMPARE(fileManager.shown.front(), QUrl::fromLocalFile(m_file).toString());
                QTest::qWait(50);
                QCOMPARE(folders.size(), 0);
                QCOMPARE(failed, 0);
            }
            service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
            service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        }
        QDBusConnection::disconnectFromBus(connectionName);
    }

private:
    PrivateSessionBus m_bus;
    QString m_address;
    QTemporaryDir m_folder;
    QString m_file;
};

QTEST_MAIN(FileManagerTest)
#include "FileManagerTest.moc"
