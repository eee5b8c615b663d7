// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserNotification.h"

#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QtTest>
#include <thread>

// A notification service of our own on a private session bus.
class FakeNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Each Notify call appends one entry here and to bodies, in arrival order, so the tests wait
    // on the list's size to know a notification arrived.
    QStringList summaries;
    QStringList bodies;
    QString application;
    // Only the last call's hints are kept; each call replaces the map.
    QVariantMap hints;
    // Whether the sender of the last call waits for its answer.
    bool replyRequired = true;

public Q_SLOTS:
    // The unnamed arguments are taken and ignored. The id returned is the number of calls so far:
    // 1 for the first, 2 for the second.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary,
        const QString& body, const QStringList&, const QVariantMap& notificationHints, int)
    {
        // message() from QDBusContext refers to the call being handled, so it is read here, inside
        // the slot, to record whether the sender asked for an answer.
        replyRequired = message().isReplyRequired();
        application = appName;
        summaries << summary;
        bodies << body;
        hints = notificationHints;
        return static_cast<uint>(summaries.size());
    }
};

class UserNotificationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // In the child process that withoutABusNothingHappens starts, no daemon is started, so
        // m_address stays empty and every test that needs a bus skips.
        if (qEnvironmentVariableIsSet("KESTRANE_TEST_WITHOUT_BUS"))
            return;
        m_address = m_bus.start();
        // An empty address means the private daemon did not start; the bus tests then have nothing
        // to talk to.
        QVERIFY2(!m_address.isEmpty(), "dbus-daemon cannot start");
    }

    void cleanupTestCase() { m_bus.stop(); }

    // First, while nobody offers the service: the call returns without a word. (A notification
    // that is sent expects no answer: see the next test.)
    void withoutTheServiceNothingHappens()
    {
        if (m_address.isEmpty())
            QSKIP("runs with a bus");
        // No service owns the name yet. Nothing is checked: the call returning is the whole test.
        DeliverUserNotification("Resize Completed", "3 images resized");
    }

    void theServiceReceivesTitleTextAndSound()
    {
        if (m_address.isEmpty())
            QSKIP("runs with a bus");
        // A second connection, under its own name, plays the notification service on the same
        // private bus the code under test sends to.
        QDBusConnection service
            = QDBusConnection::connectToBus(m_address, QStringLiteral("notifications"));
        QVERIFY(service.isConnected());
        FakeNotifications notifications;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
            &notifications, QDBusConnection::ExportAllSlots));
        // Claiming the well-known name is what routes calls addressed to the notification service
        // to this connection and its exported object.
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

        DeliverUserNotification("Resize Completed", "3 images resized, 50% smaller");
        // Delivery is asynchronous; QTRY_COMPARE keeps the event loop running until the call
        // arrives, or times out.
        QTRY_COMPARE(notifications.summaries.size(), 1);
        QCOMPARE(notifications.summaries.front(), QString("Resize Completed"));
        QCOMPARE(notifications.bodies.front(), QString("3 images resized, 50% smaller"));
        QCOMPARE(notifications.application, QString("Kestrane"));
        QCOMPARE(
            notifications.hints.value("sound-name").toString(), QString("message-new-instant"));
        // The sender does not wait for the answer.
        QVERIFY(!notifications.replyRequired);

        // From a worker thread: the main thread posts it.
        std::thread worker([] { DeliverUserNotification("From a worker", ""); });
        // The wait runs the main event loop, which the worker's notification goes through; the
        // join comes after so the loop is not blocked while it is handed over.
        QTRY_COMPARE(notifications.summaries.size(), 2);
        worker.join();
        QCOMPARE(notifications.summaries.back(), QString("From a worker"));

        // The name and the connection are released so the later test can register its own service
        // under a different connection name.
        service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
    }

    // Without any session bus (a desktop-less machine), in a process of its own.
    void withoutABusNothingHappens()
    {
        // Set only in the child run: the call is made with no reachable bus, and returning lets
        // the child exit with code 0.
        if (qEnvironmentVariableIsSet("KESTRANE_TEST_WITHOUT_BUS")) {
            DeliverUserNotification("Resize Completed", "");
            return;
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KESTRANE_TEST_WITHOUT_BUS", "1");
        // The inherited address is replaced by a socket path that does not exist, so any attempt
        // to reach a session bus fails.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        child.setProcessEnvironment(environment);
        // The test binary runs itself, and the argument limits the child to this one test
        // function.
        child.start(QCoreApplication::applicationFilePath(), { "withoutABusNothingHappens" });
        // Returning at all is the test; the bound only keeps a hang from stalling the suite.
        QVERIFY(child.waitForFinished(60000));
        // A crash gives CrashExit, and a failed check inside the child gives a nonzero exit code.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // The end-of-run text: the summary, and the count of failures only when some failed; an
    // empty part leaves no line behind.
    void runNotificationText_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("failures");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all written") << "3 images resized."
                                     << ""
                                     << "3 images resized.";
        QTest::newRow("one written") << "\u201Ca.jpg\u201D was resized."
                                     << ""
                                     << "\u201Ca.jpg\u201D was resized.";
        // Only the first line of the failures is kept, after a line break: "1 image could not be
        // resized:\na.jpg: the file is damaged" adds just "1 image could not be resized:".
        QTest::newRow("some failed") << "2 images resized."
                                     << "1 image could not be resized:\na.jpg: the file is damaged"
                                     << "2 images resized.\n1 image could not be resized:";
        QTest::newRow("none written") << "0 images resized."
                                      << "2 images could not be resized:\na.jpg: x\nb.jpg: y"
                                      << "0 images resized.\n2 images could not be resized:";
        // With an empty summary the result starts with the failures' line, with no leading line
        // break.
        QTest::newRow("failures only") << ""
                                       << "1 image could not be resized:\na.jpg: x"
                                       << "1 image could not be resized:";
        // Trailing line breaks are dropped, and a failures part of just "\n" counts as empty.
        QTest::newRow("parts ending in line breaks") << "3 images resized.\n"
                                                     << "\n"
                                                     << "3 images resized.";
    }
    void runNotificationText()
    {
        QFETCH(QString, summary);
        QFETCH(QString, failures);
        QFETCH(QString, expected);
        QCOMPARE(RunNotificationText(summary, failures), expected);
    }

    // Whatever a caller hands over, the service gets no empty line at the end or the start.
    void theTextReachesTheServiceWithoutStrayLineBreaks()
    {
        if (m_address.isEmpty())
            QSKIP("runs with a bus");
        QDBusConnection service
            = QDBusConnection::connectToBus(m_address, QStringLiteral("trimmed notifications"));
        QVERIFY(service.isConnected());
        FakeNotifications notifications;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
            &notifications, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
        DeliverUserNotification("Resize Completed", "3 images resized.\n");
        // The leading break and the two trailing ones are removed; the break between the two inner
        // lines stays.
        DeliverUserNotification("Resize Completed", "\n2 images resized.\nb.jpg failed\n\n");
        QTRY_COMPARE(notifications.bodies.size(), 2);
        QCOMPARE(notifications.bodies.at(0), QString("3 images resized."));
        QCOMPARE(notifications.bodies.at(1), QString("2 images resized.\nb.jpg failed"));
        service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("trimmed notifications"));
    }

private:
    // Owns the private daemon for the whole run; cleanupTestCase stops it.
    PrivateSessionBus m_bus;
    QString m_address;
};

QTEST_MAIN(UserNotificationTest)
#include "UserNotificationTest.moc"
