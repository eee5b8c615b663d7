// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One window per user: a second launch hands its files to the running window and exits.
//
// The running window listens on a local (Unix domain) socket that only its user may open. A
// later launch connects, sends a version line and the absolute paths it was given, and waits for
// an acknowledgement; without one it shows its own window. Start-up is expected to go:
//
//     SingleInstance instance;
//     if (instance.handOff(paths))
//         return 0;                       // the running window took them
//     if (!instance.listen() && instance.handOff(paths))
//         return 0;                       // another launch won the race to listen
//     // otherwise: show the window (listening when listen() succeeded)
//
// The object lives in the main thread; the running instance never blocks it waiting for a
// client (messages are read as they arrive, a client has a few seconds to send all of its
// message, and larger, malformed or late messages are dropped without a word).

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// $KESTRANE_CONFIG_DIR/kestrane.socket when that variable is set (tests), else
// $XDG_RUNTIME_DIR/org.kestrane.resize.socket, else org.kestrane.resize-<user id>.socket in the
// temporary folder.
QString DefaultSocketPath();

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& socketPath = DefaultSocketPath());
    ~SingleInstance() override;

    // Tries to hand `paths` (absolute; relative ones are dropped by the receiver) to a running
    // instance and waits at most `timeoutMs` milliseconds in all (negative counts as 0) for it
    // to take them. True when it acknowledged them; false when none runs, the socket belongs to
    // another user, the paths do not fit in one message, or no answer came in time. Blocks the
    // calling thread; callable from any thread and without an event loop.
    bool handOff(const QStringList& paths, int timeoutMs = 2000);

    // Becomes the running instance: listens for later launches and reports them through
    // filesOpened. The socket's folder is made first when missing (readable by its owner only).
    // A socket file left by an instance that died is removed first. False when another instance
    // answers on the socket, when the socket file belongs to another user, or when the socket
    // or its folder cannot be made; concurrent calls (in any processes) never both succeed.
    // True at once when already listening.
    bool listen();

    bool isListening() const;
    QString socketPath() const { return m_socketPath; }

Q_SIGNALS:
    // A later launch handed over `paths` (absolute, in the order given). Emitted in the thread
    // that called listen(). Empty when that launch had no files: then just raise the window.
    void filesOpened(const QStringList& paths);

private:
    void acceptConnections();
    void readMessage(QLocalSocket* socket);

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
    int m_openConnections = 0;
};
