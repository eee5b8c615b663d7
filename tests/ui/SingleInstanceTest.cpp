// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <latch>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs handOff on another thread, as a second launch would, while this thread serves the
// running instance's events. The time given is generous: a busy machine must not make a hand-off
// that works look like one that failed.
bool handOffFromOtherThread(
    const QString& socketPath, const QStringList& paths, int timeoutMs = 30000)
{
    std::atomic<int> result { -1 };
    std::thread launch([&] {
        SingleInstance second(socketPath);
        result = second.handOff(paths, timeoutMs) ? 1 : 0;
    });
    while (result.load() < 0)
        QTest::qWait(1);
    launch.join();
    return result.load() == 1;
}

// Runs handOff with ten minutes to wait on a thread of its own. Its result, or -1 when it has not
// returned within a minute (the thread is then left behind): a launch that found nobody to hand
// its files to must not wait out its time.
int handOffGivenTenMinutes(const QString& socketPath)
{
    auto result = std::make_shared<std::atomic<int>>(-1);
    std::thread launch([result, socketPath] {
        bool acknowledged = false;
        {
            SingleInstance second(socketPath);
            acknowledged = second.handOff({ "/a.jpg" }, 10 * 60 * 1000);
        }
        result->store(acknowledged ? 1 : 0);
    });
    if (!QTest::qWaitFor([&] { return result->load() >= 0; }, 60000)) {
        launch.detach();
        return -1;
    }
    launch.join();
    return result->load();
}

// A socket file with nobody listening, as an instance that crashed leaves behind.
bool makeStaleSocket(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address {};
    if (encoded.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

QByteArray message(const QByteArray& payload)
{
    return "KESTRANE-OPEN 1 " + QByteArray::number(payload.size()) + '\n' + payload;
}

class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const QByteArray& value, bool set)
        : m_name(name)
        , m_previous(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (set)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvironmentVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_previous;
    bool m_wasSet;
};

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_socketPath = m_folder->filePath(QStringLiteral("kestrane.socket"));
    }

    void defaultSocketPath_data()
    {
        QTest::addColumn<bool>("setConfig");
        QTest::addColumn<bool>("setRuntime");
        QTest::addColumn<QString>("expected");
        const QString uid = QString::number(::getuid());
        QTest::newRow("config folder wins") << true << true << "/c/kestrane.socket";
        QTest::newRow("runtime folder") << false << true << "/r/org.kestrane.resize.socket";
        QTest::newRow("temporary folder, per user")
            << false << false << QDir::tempPath() + "/org.kestrane.resize-" + uid + ".socket";
    }
    void defaultSocketPath()
    {
        QFETCH(bool, setConfig);
        QFETCH(bool, setRuntime);
        QFETCH(QString, expected);
        const EnvironmentVariable config("KESTRANE_CONFIG_DIR", "/c", setConfig);
        const EnvironmentVariable runtime("XDG_RUNTIME_DIR", "/r", setRuntime);
        QCOMPARE(DefaultSocketPath(), expected);
    }

    void handsOverPaths_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("none: raise the window") << QStringList {};
        QTest::newRow("spaces, newlines, non-ASCII")
            << QStringList { "/home/u/My Photos/a b.jpg", "/tmp/line\nbreak.png",
                   QStringLiteral("/home/u/Été/日本 🐦.heic"), "/tmp/trailing space " };
        QStringList many;
        for (int i = 0; i < 5000; ++i)
            many << QStringLiteral("/photos/2026/summer/IMG_%1.CR2").arg(i, 5, 10, QChar('0'));
        QTest::newRow("thousands, in order") << many;
    }
    void handsOverPaths()
    {
        QFETCH(QStringList, paths);
        SingleInstance running(m_socketPath);
        QVERIFY(running.listen());
        QSignalSpy opened(&running, &SingleInstance::filesOpened);
        QVERIFY(handOffFromOtherThread(m_socketPath, paths));
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toStringList(), paths);
    }

    void dropsRelativeAndUndecodablePaths()
    {
        SingleInstance running(m_socketPath);
        QVERIFY(running.listen());
        QSignalSpy opened(&running, &SingleInstance::filesOpened);
        QVERIFY(handOffFromOtherThread(
            m_socketPath, { "relative/a.jpg", "/abs/b.jpg", "./c.jpg", "", "~/d.jpg" }));
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toStringList(), QStringList { "/abs/b.jpg" });

        QLocalSocket raw;
        raw.connectToServer(m_socketPath);
        QVERIFY(raw.waitForConnected(1000));
        raw.write(message(QByteArray("/ok.jpg\0/bad\xff\xfe.jpg\0/also ok.jpg", 32)));
        QTRY_COMPARE(opened.count(), 2);
        QCOMPARE(opened.at(1).at(0).toStringList(), (QStringList { "/ok.jpg", "/also ok.jpg" }));
        QTRY_VERIFY(raw.bytesAvailable() >= 3);
        QCOMPARE(raw.readAll(), QByteArray("OK\n"));
    }

    void failsAtOnceWithoutServer()
    {
        QCOMPARE(handOffGivenTenMinutes(m_socketPath), 0); // no socket file
        QVERIFY(makeStaleSocket(m_socketPath));
        QCOMPARE(handOffGivenTenMinutes(m_socketPath), 0); // nobody listening on it
    }

    void recoversStaleSocket()
    {
        QVERIFY(makeStaleSocket(m_socketPath));
        SingleInstance running(m_socketPath);
        QVERIFY(running.listen());
        QSignalSpy opened(&running, &SingleInstance::filesOpened);
        QVERIFY(handOffFromOtherThread(m_socketPath, { "/a.jpg" }));
        QTRY_COMPARE(opened.count(), 1);
    }

    void doesNotReplaceLiveInstance()
    {
        SingleInstance running(m_socketPath);
        QVERIFY(running.listen());
        QSignalSpy opened(&running, &SingleInstance::filesOpened);
        {
            SingleInstance late(m_socketPath);
            QVERIFY(!late.listen());
            QVERIFY(!late.isListening());
        }
        QVERIFY(QFileInfo::exists(m_socketPath));
        QVERIFY(handOffFromOtherThread(m_socketPath, { "/a.jpg" }));
        QTRY_COMPARE(opened.count(), 1);
    }

    void racingLaunchesHaveOneWinner()
    {
        constexpr int kLaunches = 6;
        for (int round = 0; round < 6; ++round) {
            if (round % 2 == 1)
                QVERIFY(makeStaleSocket(m_socketPath));
            std::atomic<int> winners { 0 };
            std::latch start(kLaunches);
            std::latch listened(kLaunches);
            std::vector<std::unique_ptr<QThread>> launches;
            for (int i = 0; i < kLaunches; ++i) {
                launches.emplace_back(QThread::create([&] {
                    SingleInstance launch(m_socketPath);
                    start.arrive_and_wait();
                    if (launch.listen())
                        ++winners;
                    // Everyone stays up until all have tried, as running windows would.
                    listened.arrive_and_wait();
                }));
                launches.back()->start();
            }
            for (const auto& launch : launches)
                QVERIFY(launch->wait(10000));
            QCOMPARE(winners.load(), 1);
        }
    }

    void ignoresMalformedMessages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("senderCloses");
        QTest::newRow("header without end") << QByteArray(200, 'x') << false;
        QTest::newRow("other program") << QByteArray("GET / HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("other version") << QByteArray("KESTRANE-OPEN 2 0\n") << false;
        QTest::newRow("size over the cap") << QByteArray("KESTRANE-OPEN 1 99999999\n") << false;
        QTest::newRow("size overflowing")
            << QByteArray("KESTRANE-OPEN 1 999999999999999999999999\n") << false;
        QTest::newRow("negative size") << QByteArray("KESTRANE-OPEN 1 -1\n") << false;
        QTest::newRow("extra field") << QByteArray("KESTRANE-OPEN 1 0 0\n") << false;
        QTest::newRow("more than announced") << QByteArray("KESTRANE-OPEN 1 2\n/a/b") << false;
        QTest::newRow("sender leaves early") << QByteArray("KESTRANE-OPEN 1 100\n/a") << true;
        QTest::newRow("sender leaves in header") << QByteArray("KESTRANE-OP") << true;
        QByteArray flood = message(QByteArray(2 * 1024 * 1024, '/'));
        flood.append(QByteArray(1024 * 1024, 'x'));
        QTest::newRow("flood past the cap") << flood << false;
    }
    void ignoresMalformedMessages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, senderCloses);
        SingleInstance running(m_socketPath);
        QVERIFY(running.listen());
        QSignalSpy opened(&running, &SingleInstance::filesOpened);

        // A sender that is only slow, connected first: its time runs out before that of the
        // malformed message's sender, so the latter is gone while the slow one is still there
        // only when its message was dropped as it was read, not when its own time ran out.
        QLocalSocket slow;
        slow.connectToServer(m_socketPath);
        QVERIFY(slow.waitForConnected(30000));
        slow.write("KESTRANE-OPEN 1 100\n/half");
        slow.flush();
        QLocalSocket raw;
        raw.connectToServer(m_socketPath);
        QVERIFY(raw.waitForConnected(30000));
        raw.write(bytes);
        raw.flush();
        if (senderCloses) {
            raw.disconnectFromServer();
            QTRY_COMPARE_WITH_TIMEOUT(raw.state(), QLocalSocket::UnconnectedState, 30000);
            QTest::qWait(100);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(raw.state(), QLocalSocket::UnconnectedState, 30000);
            QCOMPARE(slow.state(), QLocalSocket::ConnectedState);
        }
        QCOMPARE(opened.count(), 0);
        QVERIFY(raw.readAll().isEmpty());

        QVERIFY(handOffFromOtherThread(m_socketPath, { "/still/works.jpg" }));
        QTRY_COMPARE(opened.count(), 1);
    }

    void slowSenderNeitherBlocksNorStays()
    {
        SingleInstance running(m_socketPath);
        QVERIFY(running.listen());
        QSignalSpy opened(&running, &SingleInstance::filesOpened);
        QLocalSocket slow;
        slow.connectToServer(m_socketPath);
        QVERIFY(slow.waitForConnected(1000));
        slow.write("KESTRANE-OPEN 1 100\n/half");

        // The other launch is served while the slow sender is still connected.
        bool slowStillConnected = false;
        connect(&running, &SingleInstance::filesOpened, this,
            [&] { slowStillConnected = slow.state() == QLocalSocket::ConnectedState; });
        QVERIFY(handOffFromOtherThread(m_socketPath, { "/quick.jpg" }));
        QTRY_COMPARE(opened.count(), 1);
        QVERIFY(slowStillConnected);
        // And the slow sender does not stay: its time runs out.
        QTRY_COMPARE_WITH_TIMEOUT(slow.state(), QLocalSocket::UnconnectedState, 60000);
        QCOMPARE(opened.count(), 1);
    }

    void stopsListeningWhenDestroyed()
    {
        {
            SingleInstance running(m_socketPath);
            QVERIFY(running.listen());
            QVERIFY(running.listen());
        }
        QVERIFY(!QFileInfo::exists(m_socketPath));
        QVERIFY(!SingleInstance(m_socketPath).handOff({ "/a.jpg" }, 500));
        SingleInstance next(m_socketPath);
        QVERIFY(next.listen());
    }

    // The socket's folder may not exist yet, as when the configuration folder is named by the
    // environment and nothing was saved: it is made, private to its owner, with the folders above
    // it, and later launches reach the instance there. A folder that cannot be made is a "no".
    void listensInAFolderThatDoesNotExistYet()
    {
        const QString top = m_folder->filePath(QStringLiteral("new"));
        const QString folder = top + QStringLiteral("/config/kestrane");
        const QString socketPath = folder + QStringLiteral("/kestrane.socket");
        SingleInstance running(socketPath);
        QVERIFY(running.listen());
        for (const QString& made : { top, top + QStringLiteral("/config"), folder }) {
            const QFileInfo info(made);
            QVERIFY2(info.isDir(), qPrintable(made));
            QCOMPARE(info.permissions()
                    & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadOwner
                        | QFile::WriteOwner | QFile::ExeOwner),
                QFile::Permissions());
        }
        QSignalSpy opened(&running, &SingleInstance::filesOpened);
        QVERIFY(handOffFromOtherThread(socketPath, { "/a.jpg" }));
        QTRY_COMPARE(opened.count(), 1);

        QFile blocker(m_folder->filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        SingleInstance blocked(blocker.fileName() + QStringLiteral("/sub/kestrane.socket"));
        QVERIFY(!blocked.listen());
    }

    // The programs themselves: a window started with a configuration folder that does not exist
    // yet takes a later launch's hand-over, and that launch ends instead of opening a window.
    void aSecondLaunchJoinsTheFirstWindow()
    {
        const QString program = qEnvironmentVariable("KESTRANE_PROGRAM");
        if (program.isEmpty())
            QSKIP("KESTRANE_PROGRAM names the window program (set by the build)");
        const QString config = m_folder->filePath(QStringLiteral("not/yet"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTRANE_CONFIG_DIR"), config);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess first;
        first.setProcessEnvironment(environment);
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(program, {});
        QVERIFY(first.waitForStarted(60000));
        const auto stopFirst = qScopeGuard([&first] {
            first.kill();
            first.waitForFinished(60000);
        });
        const QString socketPath = config + QStringLiteral("/kestrane.socket");
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(socketPath) || first.state() != QProcess::Running, 60000);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(program, {});
        // Ending is what tells it handed over: a launch that opened a window of its own runs on.
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_socketPath;
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
