// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "PrivateFolder.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Wire format, version 1: "KESTRANE-OPEN 1 <payload bytes>\n", then the payload: the UTF-8 paths
// joined by NUL bytes (empty when there are none). The receiver answers "OK\n" once it has them.
constexpr char kMagic[] = "KESTRANE-OPEN";
constexpr char kVersion[] = "1";
constexpr char kAcknowledgement[] = "OK\n";
constexpr qint64 kAcknowledgementSize = 3;
constexpr qint64 kMaxHeaderSize = 64;
// Linux caps a program's arguments and environment at 2 MiB together by default, so every
// launch's paths fit in this.
constexpr qint64 kMaxPayloadSize = 2 * 1024 * 1024;
// How long a client may take to send its whole message.
constexpr int kClientTimeoutMs = 2000;
// Launches beyond this many at once are turned away rather than buffered.
constexpr int kMaxOpenConnections = 16;
// Holding the lock spans one connection attempt and one listen, both quick.
constexpr int kLockTimeoutMs = 3000;
constexpr int kProbeTimeoutMs = 500;

// An exclusive lock on a file beside the socket, for as long as the object lives. The kernel lets
// go of it when its holder dies, so a crash never leaves it taken. The file itself stays: removing
// it would let a later launch lock a new file while an earlier one still holds the old one.
class SocketLock {
public:
    explicit SocketLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(),
            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR))
    {
    }
    ~SocketLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketLock(const SocketLock&) = delete;
    SocketLock& operator=(const SocketLock&) = delete;

    bool tryLock(int timeoutMs)
    {
        if (m_fd < 0)
            return false;
        const QDeadlineTimer deadline(timeoutMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
                return false;
            QThread::msleep(5);
        }
        return true;
    }

private:
    int m_fd;
};

// The property that holds a connection's payload size once its header has been read.
constexpr char kPayloadSizeProperty[] = "kestranePayloadSize";

// A socket file that belongs to someone else may be a trap that collects our paths, and cannot
// be removed anyway.
bool ownedByOtherUser(const QFileInfo& info)
{
    return info.ownerId() != ::getuid();
}

bool serverAnswers(const QString& socketPath)
{
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    const bool answers = probe.waitForConnected(kProbeTimeoutMs);
    probe.abort();
    return answers;
}

// The payload size from a header line (without its newline), or -1 when it is not one.
qint64 parseHeader(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 3 || fields[0] != kMagic || fields[1] != kVersion)
        return -1;
    const QByteArray& number = fields[2];
    if (number.isEmpty() || number.size() > 9
        || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const qint64 size = number.toLongLong();
    return size <= kMaxPayloadSize ? size : -1;
}

QStringList parsePayload(const QByteArray& payload)
{
    QStringList paths;
    if (payload.isEmpty())
        return paths;
    for (const QByteArray& bytes : payload.split('\0')) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString path = decoder.decode(bytes);
        // Relative paths would resolve against this instance's folder, not the sender's.
        if (decoder.hasError() || !QDir::isAbsolutePath(path))
            continue;
        paths.append(path);
    }
    return paths;
}

void dropConnection(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace

QString DefaultSocketPath()
{
    const QString configuration = qEnvironmentVariable("KESTRANE_CONFIG_DIR");
    if (!configuration.isEmpty())
        return QDir(configuration).filePath(QStringLiteral("kestrane.socket"));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("org.kestrane.resize.socket"));
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("org.kestrane.resize-%1.socket").arg(::getuid()));
}

SingleInstance::SingleInstance(const QString& socketPath)
    : m_socketPath(socketPath)
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOff(const QStringList& paths, int timeoutMs)
{
    const QFileInfo info(m_socketPath);
    if (!info.exists() || ownedByOtherUser(info))
        return false;

    QByteArrayList encoded;
    for (const QString& path : paths)
        encoded.append(path.toUtf8());
    const QByteArray payload = encoded.join('\0');
    if (payload.size() > kMaxPayloadSize)
        return false;
    const QByteArray message = QByteArray(kMagic) + ' ' + kVersion + ' '
        + QByteArray::number(payload.size()) + '\n' + payload;

    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    const auto remaining = [&deadline] { return static_cast<int>(deadline.remainingTime()); };
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(remaining()))
        return false;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining()))
            return false;
    }
    QByteArray answer;
    while (answer.size() < kAcknowledgementSize) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remaining()))
            break;
        answer.append(socket.read(kAcknowledgementSize - answer.size()));
    }
    socket.abort();
    return answer == kAcknowledgement;
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;

    // The socket's folder may not exist yet (a configuration folder named by the environment,
    // before any setting was saved); without it there is neither lock nor socket.
    if (!MakePrivateFolder(QFileInfo(m_socketPath).absolutePath()))
        return false;
    // Qt gives the socket its permissions in a temporary folder and then renames it over the
    // path, which would silently replace a live instance's socket. So the check for a live
    // instance and the listen run under a lock, and only a socket nobody answers on is removed.
    SocketLock lock(m_socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockTimeoutMs))
        return false;
    const QFileInfo info(m_socketPath);
    if (info.exists() || info.isSymLink()) {
        if (ownedByOtherUser(info) || serverAnswers(m_socketPath))
            return false;
        QLocalServer::removeServer(m_socketPath);
    }

    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    m_server = server;
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_openConnections >= kMaxOpenConnections) {
            dropConnection(socket);
            continue;
        }
        ++m_openConnections;
        connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
        socket->setReadBufferSize(kMaxHeaderSize + kMaxPayloadSize + 1);
        QTimer::singleShot(kClientTimeoutMs, socket, [socket] { dropConnection(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Data may have come with the connection.
        if (socket->bytesAvailable() > 0)
            readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    QVariant payloadSize = socket->property(kPayloadSizeProperty);
    if (!payloadSize.isValid()) {
        const QByteArray start = socket->peek(kMaxHeaderSize + 1);
        const qsizetype end = start.indexOf('\n');
        if (end < 0) {
            if (start.size() > kMaxHeaderSize)
                dropConnection(socket);
            return;
        }
        const qint64 size = parseHeader(socket->read(end + 1).chopped(1));
        if (size < 0) {
            dropConnection(socket);
            return;
        }
        payloadSize = size;
        socket->setProperty(kPayloadSizeProperty, payloadSize);
    }

    const qint64 size = payloadSize.toLongLong();
    if (socket->bytesAvailable() < size)
        return;
    const QByteArray payload = socket->read(size);
    if (socket->bytesAvailable() > 0) {
        dropConnection(socket);
        return;
    }
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(kAcknowledgement);
    // The acknowledgement goes out now: whoever handles filesOpened may take a while, and the
    // sender gives up (and opens a window of its own) when it waits too long.
    // The sender closes the connection once it has read this; closing it here could discard the
    // acknowledgement before the sender reads it.
    socket->flush();
    Q_EMIT filesOpened(parsePayload(payload));
}
