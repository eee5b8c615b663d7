// SPDX-License-Identifier: GPL-3.0-or-later
#include "DirectSave.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The X11 cases run under ctest's second, X11 run; the offscreen run skips them.
#define REQUIRE_X11()                                                                              \
    if (!onX11())                                                                                  \
    QSKIP("needs the xcb platform (QT_QPA_PLATFORM=xcb)")

// Mime data with formats produced on request, as the main window's drag uses.
class LazyMimeData : public QMimeData {
public:
    void addLazyFormat(const QString& format, std::function<QByteArray()> producer)
    {
        m_lazy.insert(format, std::move(producer));
    }
    QStringList formats() const override
    {
        QStringList all = QMimeData::formats();
        for (auto it = m_lazy.cbegin(); it != m_lazy.cend(); ++it)
            all.append(it.key());
        return all;
    }
    bool hasFormat(const QString& format) const override
    {
        return m_lazy.contains(format) || QMimeData::hasFormat(format);
    }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        const auto found = m_lazy.constFind(format);
        if (found != m_lazy.cend())
            return found.value()();
        return QMimeData::retrieveData(format, type);
    }

private:
    QHash<QString, std::function<QByteArray()>> m_lazy;
};

// A file manager's side of the exchange on its own X connection: a drop window, the property
// edits a target makes, and the client messages and selection request of a drop.
class FakeTarget {
public:
    FakeTarget()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c) != 0)
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, 200, 200, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        const uint32_t version = 5;
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, atom("XdndAware"), XCB_ATOM_ATOM,
            32, 1, &version);
        sync();
    }
    ~FakeTarget()
    {
        if (m_window != 0)
            xcb_destroy_window(m_c, m_window);
        xcb_disconnect(m_c);
    }
    bool ok() const { return m_screen != nullptr && xcb_connection_has_error(m_c) == 0; }
    xcb_window_t window() const { return m_window; }

    void map()
    {
        xcb_map_window(m_c, m_window);
        sync();
    }
    void sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    }
    QByteArray atomName(xcb_atom_t a)
    {
        auto* reply = xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, a), nullptr);
        QByteArray name;
        if (reply != nullptr)
            name = QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        free(reply);
        return name;
    }

    void setProperty(xcb_window_t w, const QByteArray& value, const char* type = "text/plain",
        uint8_t format = 8)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom(DirectSaveFormat), atom(type),
            format, static_cast<uint32_t>(value.size() / (format / 8)), value.constData());
        sync();
    }
    void deleteProperty(xcb_window_t w, const char* name = DirectSaveFormat)
    {
        xcb_delete_property(m_c, w, atom(name));
        sync();
    }
    // The value and type name of a property, or nothing when it is absent.
    std::optional<std::pair<QByteArray, QByteArray>> property(
        xcb_window_t w, const char* name = DirectSaveFormat)
    {
        auto* reply = xcb_get_property_reply(m_c,
            xcb_get_property(m_c, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        std::optional<std::pair<QByteArray, QByteArray>> result;
        if (reply != nullptr && reply->type != XCB_ATOM_NONE)
            result.emplace(QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply)),
                atomName(reply->type));
        free(reply);
        return result;
    }

    // Drop exchange state, advanced by pump().
    QString dropUri;
    xcb_window_t source = XCB_WINDOW_NONE;
    QList<QByteArray> offeredTypes;
    int positions = 0;
    bool dropped = false;
    QByteArray suggestedName;
    std::optional<QByteArray> answer;

    // Handles every pending event without blocking.
    void pump()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CLIENT_MESSAGE)
                clientMessage(*reinterpret_cast<xcb_client_message_event_t*>(event));
            else if (type == XCB_SELECTION_NOTIFY)
                selectionNotify(*reinterpret_cast<xcb_selection_notify_event_t*>(event));
            free(event);
        }
        xcb_flush(m_c);
    }

private:
    void send(xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = source;
        message.type = type;
        message.data.data32[0] = m_window;
        message.data.data32[1] = d1;
        message.data.data32[2] = d2;
        message.data.data32[3] = d3;
        message.data.data32[4] = d4;
        xcb_send_event(
            m_c, 0, source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    }

    void clientMessage(const xcb_client_message_event_t& event)
    {
        const uint32_t* data = event.data.data32;
        if (event.type == atom("XdndEnter")) {
            source = data[0];
            offeredTypes.clear();
            if ((data[1] & 1) != 0) {
                auto* reply = xcb_get_property_reply(m_c,
                    xcb_get_property(m_c, 0, source, atom("XdndTypeList"), XCB_ATOM_ATOM, 0, 64),
                    nullptr);
                if (reply != nullptr && reply->format == 32) {
                    const auto* atoms
                        = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
                    for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                        offeredTypes.append(atomName(atoms[i]));
                }
                free(reply);
            } else {
                for (int i = 2; i < 5; ++i)
                    if (data[i] != XCB_ATOM_NONE)
                        offeredTypes.append(atomName(data[i]));
            }
        } else if (event.type == atom("XdndPosition")) {
            ++positions;
            send(atom("XdndStatus"), 1, 0, 0, atom("XdndActionCopy"));
        } else if (event.type == atom("XdndDrop")) {
            dropped = true;
            // Read the name the source proposes, answer with the file's URI in the drop folder,
            // and ask the source to save it there.
            if (const auto name = property(source))
                suggestedName = name->first;
            setProperty(source, dropUri.toUtf8());
            xcb_convert_selection(m_c, m_window, atom("XdndSelection"), atom(DirectSaveFormat),
                atom("KestraneReply"), data[2]);
        }
    }

    void selectionNotify(const xcb_selection_notify_event_t& event)
    {
        if (event.property == XCB_ATOM_NONE) {
            answer = QByteArray();
        } else {
            answer = property(m_window, "KestraneReply")
                         .value_or(std::pair<QByteArray, QByteArray>())
                         .first;
        }
        send(atom("XdndFinished"), answer == "S" ? 1 : 0, atom("XdndActionCopy"), 0, 0);
    }

    xcb_connection_t* m_c = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

// Starts Xvfb on a display it picks itself when the test is asked for X11 and no display is
// given; the platform is chosen when the application object is made, so this runs before it.
class XvfbServer {
public:
    XvfbServer()
    {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (platform != "xcb" || !qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        if (::access("/usr/bin/Xvfb", X_OK) != 0 || !start())
            qputenv("QT_QPA_PLATFORM", "offscreen"); // The X11 cases then skip.
    }
    ~XvfbServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

private:
    bool start()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const QByteArray fd = QByteArray::number(fds[1]);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0",
                "1024x768x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes the display number it chose, then a line break, once it accepts clients.
        QByteArray number;
        pollfd reader { fds[0], POLLIN, 0 };
        char ch = 0;
        while (m_pid > 0 && ::poll(&reader, 1, 10000) == 1 && ::read(fds[0], &ch, 1) == 1
            && ch != '\n')
            number.append(ch);
        ::close(fds[0]);
        bool ok = false;
        number.toInt(&ok);
        if (!ok)
            return false;
        qputenv("DISPLAY", ":" + number);
        return true;
    }

    pid_t m_pid = -1;
};

} // namespace

class DirectSaveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_folder = QDir(m_dir.path()).canonicalPath();
        QVERIFY(QDir(m_folder).mkpath(QStringLiteral("with space")));
        QVERIFY(QDir(m_folder).mkpath(QStringLiteral("caf\u00e9")));
        QVERIFY(QDir(m_folder).mkpath(QStringLiteral("sub")));
    }

    void folderFromUri_data()
    {
        QTest::addColumn<QByteArray>("uri");
        QTest::addColumn<QString>("folder"); // empty: refused
        const QByteArray base = QUrl::fromLocalFile(m_folder).toEncoded();
        const QByteArray path = QFile::encodeName(m_folder);
        const QByteArray host = QSysInfo::machineHostName().toUtf8();

        QTest::newRow("plain") << base + "/name.jpg" << m_folder;
        QTest::newRow("localhost") << "file://localhost" + path + "/name.jpg" << m_folder;
        QTest::newRow("this host") << "file://" + host + path + "/n.jpg" << m_folder;
        QTest::newRow("upper-case scheme") << "FILE://" + path + "/n.jpg" << m_folder;
        QTest::newRow("name differs") << base + "/other(2).png" << m_folder;
        QTest::newRow("nested") << base + "/sub/n.jpg" << m_folder + "/sub";
        QTest::newRow("dot-dot resolved") << base + "/sub/../n.jpg" << m_folder;
        QTest::newRow("percent space") << base + "/with%20space/n.jpg" << m_folder + "/with space";
        QTest::newRow("unencoded space") << base + "/with space/n.jpg" << m_folder + "/with space";
        QTest::newRow("percent utf-8") << base + "/caf%C3%A9/n.jpg" << m_folder + "/caf\u00e9";
        QTest::newRow("trailing NUL and CRLF")
            << base + "/n.jpg\r\n" + QByteArray(1, '\0') << m_folder;

        QTest::newRow("other host") << "file://elsewhere.invalid" + path + "/n.jpg" << QString();
        QTest::newRow("http") << "http://localhost" + path + "/n.jpg" << QString();
        QTest::newRow("smb") << QByteArray("smb://server/share/n.jpg") << QString();
        QTest::newRow("relative") << QByteArray("n.jpg") << QString();
        QTest::newRow("bare path") << path + "/n.jpg" << QString();
        QTest::newRow("file without slashes") << QByteArray("file:n.jpg") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("only NULs") << QByteArray(4, '\0') << QString();
        QTest::newRow("missing folder") << base + "/missing/n.jpg" << QString();
        QTest::newRow("folder not file") << base + "/sub/" << QString();
        QTest::newRow("file as folder") << base + "/n.jpg/x.jpg" << QString();
        QTest::newRow("encoded NUL") << base + "/a%00b/n.jpg" << QString();
        QTest::newRow("inner NUL") << base + QByteArray("/n\0.jpg", 7) << QString();
        QTest::newRow("too long") << base + "/" + QByteArray(DirectSaveMaxPropertyBytes, 'a')
                                  << QString();
    }
    void folderFromUri()
    {
        QFETCH(QByteArray, uri);
        QFETCH(QString, folder);
        QString reason;
        QCOMPARE(directSaveFolderFromUri(uri, &reason), folder);
        QCOMPARE(reason.isEmpty(), !folder.isEmpty());
    }

    void offersNothingOffX11()
    {
        if (onX11())
            QSKIP("checks the non-X11 platforms");
        QWidget owner;
        auto* drag = new QDrag(&owner);
        auto* mime = new LazyMimeData;
        drag->setMimeData(mime);
        bool called = false;
        QVERIFY(!OfferDirectSave(drag, mime, QStringLiteral("a.jpg"), [&](const QString&) {
            called = true;
            return true;
        }));
        QVERIFY(!mime->hasFormat(QString::fromLatin1(DirectSaveFormat)));
        DirectSaveSession session(QStringLiteral("a.jpg"), [](const QString&) { return true; });
        QVERIFY(!session.attach(1));
        QCOMPARE(session.answer(), QByteArray("F"));
        QVERIFY(!called);
    }

    void attachPutsNameOnWindow()
    {
        REQUIRE_X11();
        FakeTarget target;
        QVERIFY(target.ok());
        DirectSaveSession session(QStringLiteral("dir/Caf\u00e9 1.jpg"), nullptr);
        QVERIFY(session.attach(target.window()));
        const auto value = target.property(target.window());
        QVERIFY(value.has_value());
        // The name carries no path, and is UTF-8 text/plain.
        QCOMPARE(value->first, QStringLiteral("dir_Caf\u00e9 1.jpg").toUtf8());
        QCOMPARE(value->second, QByteArray("text/plain"));
        session.detach();
        QVERIFY(!target.property(target.window()).has_value());

        QVERIFY(!session.attach(0));
        QVERIFY(!session.attach(0x3fffff)); // Not a window of this server.
    }

    void answerAfterTargetWrote_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("accepts"); // what onFolder returns
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("calls"); // of onFolder, over two requests
        const QByteArray base = QUrl::fromLocalFile(m_folder).toEncoded();

        QTest::newRow("good") << base + "/a.jpg" << QByteArray("text/plain") << 8 << true
                              << QByteArray("S") << 1;
        QTest::newRow("charset type") << base + "/a.jpg" << QByteArray("text/plain;charset=utf-8")
                                      << 8 << true << QByteArray("S") << 1;
        QTest::newRow("caller refuses")
            << base + "/a.jpg" << QByteArray("text/plain") << 8 << false << QByteArray("F") << 2;
        QTest::newRow("name left unchanged")
            << QByteArray("a.jpg") << QByteArray("text/plain") << 8 << true << QByteArray("F") << 0;
        QTest::newRow("remote") << QByteArray("sftp://host/tmp/a.jpg") << QByteArray("text/plain")
                                << 8 << true << QByteArray("F") << 0;
        QTest::newRow("missing folder") << base + "/gone/a.jpg" << QByteArray("text/plain") << 8
                                        << true << QByteArray("F") << 0;
        QTest::newRow("32-bit data")
            << base + "/abc.jpg" << QByteArray("text/plain") << 32 << true << QByteArray("F") << 0;
        // Longer than the cap: refused without being read in full.
        QTest::newRow("huge") << base + "/" + QByteArray(64 * 1024, 'a') << QByteArray("text/plain")
                              << 8 << true << QByteArray("F") << 0;
    }
    void answerAfterTargetWrote()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, type);
        QFETCH(int, format);
        QFETCH(bool, accepts);
        QFETCH(QByteArray, expected);
        QFETCH(int, calls);
        REQUIRE_X11();
        FakeTarget target;
        QVERIFY(target.ok());
        QStringList folders;
        DirectSaveSession session(QStringLiteral("a.jpg"), [&](const QString& folder) {
            folders.append(folder);
            return accepts;
        });
        QVERIFY(session.attach(target.window()));
        while (value.size() % 4 != 0)
            value.append('\0');
        target.setProperty(target.window(), value, type.constData(), static_cast<uint8_t>(format));

        QCOMPARE(session.answer(), expected);
        QCOMPARE(session.lastFailure().isEmpty(), expected == "S");
        // A second request (a target that asks twice) never saves twice.
        QCOMPARE(session.answer(), expected);
        QCOMPARE(folders, QStringList(calls, m_folder));
    }

    void answerWithoutPropertyOrWindowFails()
    {
        REQUIRE_X11();
        FakeTarget target;
        QVERIFY(target.ok());
        int calls = 0;
        DirectSaveSession session(QStringLiteral("a.jpg"), [&](const QString&) {
            ++calls;
            return true;
        });
        QCOMPARE(session.answer(), QByteArray("F")); // Never attached.
        QVERIFY(session.attach(target.window()));
        target.deleteProperty(target.window());
        QCOMPARE(session.answer(), QByteArray("F"));
        // A failure does not stick: the target may still write the URI and ask again.
        target.setProperty(target.window(), QUrl::fromLocalFile(m_folder + "/a.jpg").toEncoded());
        QCOMPARE(session.answer(), QByteArray("S"));
        QCOMPARE(calls, 1);
    }

    void olderSessionLeavesNewerPropertyAlone()
    {
        REQUIRE_X11();
        FakeTarget target;
        QVERIFY(target.ok());
        auto older = std::make_unique<DirectSaveSession>(QStringLiteral("old.jpg"), nullptr);
        DirectSaveSession newer(QStringLiteral("new.jpg"), nullptr);
        QVERIFY(older->attach(target.window()));
        QVERIFY(newer.attach(target.window()));
        older.reset();
        const auto value = target.property(target.window());
        QVERIFY(value.has_value());
        QCOMPARE(value->first, QByteArray("new.jpg"));
        newer.detach();
        QVERIFY(!target.property(target.window()).has_value());
    }

    // A whole drag from a Qt window to the fake file manager: Qt's own XDND source speaks to
    // the target, and the direct-save answer travels through the selection.
    void dragToFileManager()
    {
        REQUIRE_X11();
        FakeTarget target;
        QVERIFY(target.ok());
        target.map();
        target.dropUri = QString::fromUtf8(
            QUrl::fromLocalFile(m_folder + "/with space/chosen.jpg").toEncoded());

        QWidget window;
        window.setGeometry(400, 300, 100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* drag = new QDrag(&window);
        auto* mime = new LazyMimeData;
        mime->setText(QStringLiteral("fallback"));
        drag->setMimeData(mime);
        QPointer<QDrag> dragAlive(drag);
        QStringList folders;
        QVERIFY(OfferDirectSave(drag, mime, QStringLiteral("photo.jpg"), [&](const QString& f) {
            folders.append(f);
            return true;
        }));

        // Mouse moves over the target, and a release once the target has answered a position
        // twice (so the source has taken in at least one accepting status).
        QTimer driver;
        int step = 0;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            target.pump();
            QWindow* handle = window.windowHandle();
            auto post = [&](QEvent::Type type, QPoint global) {
                QCoreApplication::postEvent(handle,
                    new QMouseEvent(type, QPointF(global - window.geometry().topLeft()),
                        QPointF(global), Qt::LeftButton,
                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                        Qt::NoModifier));
            };
            ++step;
            if (target.positions < 2 && step % 5 == 1)
                post(QEvent::MouseMove, QPoint(100 + step % 20, 100));
            else if (target.positions >= 2 && !target.dropped && step % 5 == 0)
                post(QEvent::MouseButtonRelease, QPoint(100 + step % 20, 100));
        });
        driver.start(10);
        QTimer::singleShot(10000, &driver, [&] { driver.stop(); }); // Give up rather than hang.
        drag->exec(Qt::CopyAction);

        QTRY_VERIFY_WITH_TIMEOUT(target.answer.has_value() || !driver.isActive(), 10000);
        driver.stop();
        QVERIFY(target.offeredTypes.contains(DirectSaveFormat));
        QCOMPARE(target.suggestedName, QByteArray("photo.jpg"));
        QVERIFY(target.answer.has_value());
        QCOMPARE(*target.answer, QByteArray("S"));
        QCOMPARE(folders, QStringList { m_folder + "/with space" });

        // After the finish message Qt lets the drag go, and the property goes with it.
        QTRY_VERIFY_WITH_TIMEOUT(dragAlive.isNull(), 5000);
        QVERIFY(!target.property(target.source).has_value());
    }

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

int main(int argc, char** argv)
{
    XvfbServer server;
    QApplication app(argc, argv);
    DirectSaveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DirectSaveTest.moc"
