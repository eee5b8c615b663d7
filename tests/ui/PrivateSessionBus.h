// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A session bus of the test's own (dbus-daemon), so that fake desktop services can be offered on
// it without touching the user's session. The environment names it while it runs.

#include <QByteArray>
#include <QProcess>
#include <QString>

class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    ~PrivateSessionBus() { stop(); }

    // Starts the daemon and sets DBUS_SESSION_BUS_ADDRESS; the bus's address, or empty when the
    // daemon could not start.
    QString start()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return {};
        const QByteArray address = m_daemon.readLine().trimmed();
        if (!address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        return QString::fromLatin1(address);
    }

    void stop()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

private:
    QProcess m_daemon;
};
