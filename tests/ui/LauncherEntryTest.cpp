// SPDX-License-Identifier: GPL-3.0-or-later
#include "LauncherEntry.h"

#include "PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QtTest>
#include <cmath>
#include <limits>

// A dock of our own on a private session bus: it records every Update it hears.
class FakeDock : public QObject {
    Q_OBJECT

public:
    struct Update {
        QString uri;
        QString path;
        double progress = -1;
        bool visible = false;
        bool hasProgress = false;
        bool hasVisible = false;
    };
    QList<Update> updates;

public Q_SLOTS:
    void heard(const QDBusMessage& message)
    {
        Update update;
        update.path = message.path();
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() == 2) {
            update.uri = arguments.at(0).toString();
            const auto properties = qdbus_cast<QVariantMap>(arguments.at(1));
            update.hasProgress = properties.contains(QStringLiteral("progress"));
            update.hasVisible = properties.contains(QStringLiteral("progress-visible"));
            update.progress = properties.value(QStringLiteral("progress")).toDouble();
            update.visible = properties.value(QStringLiteral("progress-visible")).toBool();
        }
        updates << update;
    }
};

class LauncherEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_address = m_bus.start();
        QVERIFY2(!m_address.isEmpty(), "dbus-daemon cannot start");
        m_dockBus = QDBusConnection::connectToBus(m_address, QStringLiteral("dock"));
        QVERIFY(m_dockBus.isConnected());
        QVERIFY(m_dockBus.connect(QString(), QString(),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), &m_dock,
            SLOT(heard(QDBusMessage))));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
        m_bus.stop();
    }

    void init() { m_dock.updates.clear(); }

    // A run from its start to its end, as the dock sees it: the entry named by the desktop file,
    // the fraction done while it goes on, then the bar taken away.
    void aRunShowsItsProgressThenHidesIt()
    {
        {
            LauncherEntry entry;
            QCOMPARE(entry.applicationUri(), QString("application://org.kestrane.resize.desktop"));
            entry.setProgress(0, 4);
            entry.setProgress(1, 4);
            entry.setProgress(1, 4); // the same again: not sent
            entry.setProgress(4, 4);
            entry.hideProgress();
            entry.hideProgress(); // nothing shows: not sent
        }
        QTRY_COMPARE(m_dock.updates.size(), 4);
        const QList<double> progress { 0.0, 0.25, 1.0, 0.0 };
        const QList<bool> visible { true, true, true, false };
        for (int i = 0; i < m_dock.updates.size(); ++i) {
            const QByteArray which = QByteArray::number(i);
            const FakeDock::Update& update = m_dock.updates.at(i);
            QCOMPARE(update.uri, QString("application://org.kestrane.resize.desktop"));
            QCOMPARE(update.path, LauncherEntry::objectPath());
            QVERIFY2(update.hasProgress && update.hasVisible, which);
            QVERIFY2(update.progress == progress.at(i), which);
            QVERIFY2(update.visible == visible.at(i), which);
        }
    }

    // Whatever the caller computes, the dock gets a fraction from 0 to 1.
    void theFractionStaysWithinItsRange_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("sent");
        QTest::newRow("below") << -0.5 << 0.0;
        QTest::newRow("above") << 7.0 << 1.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
        QTest::newRow("within") << 0.5 << 0.5;
    }
    void theFractionStaysWithinItsRange()
    {
        QFETCH(double, fraction);
        QFETCH(double, sent);
        {
            LauncherEntry entry;
            entry.setProgress(fraction);
        }
        // The entry that goes (the window closed during a run) takes its bar away.
        QTRY_COMPARE(m_dock.updates.size(), 2);
        QCOMPARE(m_dock.updates.front().progress, sent);
        QVERIFY(m_dock.updates.front().visible);
        QVERIFY(!m_dock.updates.back().visible);
    }

    // Thousands of files: a step the dock cannot draw is not sent; no total yet shows nothing
    // done.
    void smallStepsAreNotSentOneByOne()
    {
        LauncherEntry entry;
        for (int64_t done = 0; done <= 20000; ++done)
            entry.setProgress(done, 20000);
        entry.setProgress(5, 0);
        entry.hideProgress();
        // 0.000 to 1.000 by thousandths, 0 for the empty total, then the end.
        QTRY_COMPARE(m_dock.updates.size(), 1001 + 1 + 1);
        QCOMPARE(m_dock.updates.at(1000).progress, 1.0);
        QCOMPARE(m_dock.updates.at(1001).progress, 0.0);
        QVERIFY(m_dock.updates.at(1001).visible);
        QVERIFY(!m_dock.updates.back().visible);
    }

private:
    PrivateSessionBus m_bus;
    QString m_address;
    QDBusConnection m_dockBus { QString() };
    FakeDock m_dock;
};

QTEST_MAIN(LauncherEntryTest)
#include "LauncherEntryTest.moc"
