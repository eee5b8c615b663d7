// SPDX-License-Identifier: GPL-3.0-or-later
#include "DirectSave.h"

#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* x11Connection()
{
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Returns true when the request went through; the error, if any, is freed here so that it never
// reaches Qt's own event handling (which would only log it).
bool checkRequest(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    if (error == nullptr)
        return true;
    std::free(error);
    return false;
}

// The window that owns XdndSelection while a drag runs is the XDND source window that targets
// read properties from. Only a window of this client is accepted: the property must never be
// written onto another application's window.
quint32 dragSourceWindow(xcb_connection_t* c)
{
    const xcb_atom_t selection = internAtom(c, "XdndSelection");
    if (selection == XCB_ATOM_NONE)
        return 0;
    xcb_get_selection_owner_reply_t* reply
        = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    if (reply == nullptr)
        return 0;
    const xcb_window_t owner = reply->owner;
    std::free(reply);
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (owner == XCB_WINDOW_NONE || setup == nullptr
        || (owner & ~setup->resource_id_mask) != setup->resource_id_base)
        return 0;
    return owner;
}

bool isThisHost(const QString& host)
{
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// Which session last put the property on a window. A drag object is destroyed some time after
// its drop, possibly after the next drag reused the same source window; the older session must
// not remove the newer one's property.
QHash<quint32, const DirectSaveSession*>& attachedSessions()
{
    static QHash<quint32, const DirectSaveSession*> sessions;
    return sessions;
}

} // namespace

QString directSaveFolderFromUri(const QByteArray& uri, QString* reason)
{
    auto fail = [reason](const char* why) {
        if (reason != nullptr)
            *reason = QString::fromLatin1(why);
        return QString();
    };
    if (uri.size() > DirectSaveMaxPropertyBytes)
        return fail("the URI is too long");

    // Some targets store a terminating NUL or a line break along with the URI.
    qsizetype end = uri.size();
    while (end > 0
        && (uri[end - 1] == '\0' || uri[end - 1] == '\n' || uri[end - 1] == '\r'
            || uri[end - 1] == ' '))
        --end;
    const QByteArray text = uri.left(end);
    if (text.isEmpty())
        return fail("the URI is empty");
    if (text.contains('\0'))
        return fail("the URI contains a NUL byte");

    // Tolerant parsing: a few targets write spaces and other characters without encoding them.
    const QUrl url(QString::fromUtf8(text), QUrl::TolerantMode);
    if (!url.isValid())
        return fail("the URI is not valid");
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return fail("the URI is not a file:// URI");
    if (!isThisHost(url.host()))
        return fail("the URI names another host");

    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')))
        return fail("the URI has no absolute path");
    if (path.contains(QChar(0)))
        return fail("the path contains a NUL character");
    if (path.endsWith(QLatin1Char('/')))
        return fail("the URI names a folder, not a file");

    const QString folder = QDir::cleanPath(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
    if (!QFileInfo(folder).isDir())
        return fail("the folder does not exist");
    if (reason != nullptr)
        reason->clear();
    return folder;
}

DirectSaveSession::DirectSaveSession(
    QString suggestedName, std::function<bool(const QString& folder)> onFolder)
    : m_suggestedName(std::move(suggestedName))
    , m_onFolder(std::move(onFolder))
{
    // The name is a file name only; a separator would let the target build a path elsewhere.
    m_suggestedName.replace(QLatin1Char('/'), QLatin1Char('_'));
    m_suggestedName.remove(QChar(0));
}

DirectSaveSession::~DirectSaveSession()
{
    detach();
}

bool DirectSaveSession::attach(quint32 window)
{
    xcb_connection_t* c = x11Connection();
    if (c == nullptr || window == 0)
        return false;
    const xcb_atom_t property = internAtom(c, DirectSaveFormat);
    const xcb_atom_t textPlain = internAtom(c, "text/plain");
    if (property == XCB_ATOM_NONE || textPlain == XCB_ATOM_NONE)
        return false;
    const QByteArray name = m_suggestedName.toUtf8();
    if (!checkRequest(c,
            xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, property, textPlain, 8,
                static_cast<uint32_t>(name.size()), name.constData())))
        return false;
    if (m_window != 0 && m_window != window)
        detach();
    m_window = window;
    attachedSessions().insert(window, this);
    return true;
}

QByteArray DirectSaveSession::answer()
{
    static const QByteArray success("S");
    static const QByteArray failure("F");
    if (m_succeeded)
        return success;
    auto fail = [this](const QString& why) {
        m_lastFailure = why;
        return failure;
    };
    xcb_connection_t* c = x11Connection();
    if (c == nullptr || m_window == 0)
        return fail(QStringLiteral("no source window"));
    if (!m_onFolder)
        return fail(QStringLiteral("nobody takes the folder"));
    const xcb_atom_t property = internAtom(c, DirectSaveFormat);
    if (property == XCB_ATOM_NONE)
        return fail(QStringLiteral("the property name is unknown to the server"));

    // Ask for one byte more than accepted, so that a longer value shows in bytes_after.
    const uint32_t words = DirectSaveMaxPropertyBytes / 4 + 1;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
        xcb_get_property(c, 0, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr);
    if (reply == nullptr)
        return fail(QStringLiteral("the source window is gone"));
    const bool usable = reply->type != XCB_ATOM_NONE && reply->format == 8;
    const int length = xcb_get_property_value_length(reply);
    QByteArray uri;
    if (usable && reply->bytes_after == 0 && length >= 0 && length <= DirectSaveMaxPropertyBytes)
        uri = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
    const bool tooLong = usable && (reply->bytes_after != 0 || length > DirectSaveMaxPropertyBytes);
    std::free(reply);
    if (!usable)
        return fail(QStringLiteral("the property is missing or not text"));
    if (tooLong)
        return fail(QStringLiteral("the property is too long"));

    QString reason;
    const QString folder = directSaveFolderFromUri(uri, &reason);
    if (folder.isEmpty())
        return fail(reason);
    if (!m_onFolder(folder))
        return fail(QStringLiteral("the folder was refused"));
    m_succeeded = true;
    m_lastFailure.clear();
    return success;
}

void DirectSaveSession::detach()
{
    if (m_window == 0)
        return;
    const quint32 window = m_window;
    m_window = 0;
    auto& sessions = attachedSessions();
    const auto found = sessions.constFind(window);
    if (found == sessions.cend() || found.value() != this)
        return;
    sessions.erase(found);
    xcb_connection_t* c = x11Connection();
    if (c == nullptr)
        return;
    const xcb_atom_t property = internAtom(c, DirectSaveFormat);
    if (property != XCB_ATOM_NONE)
        checkRequest(c, xcb_delete_property_checked(c, window, property));
}

bool OfferDirectSave(QDrag* drag, const QString& suggestedName,
    const DirectSaveFormatRegistrar& registerFormat,
    std::function<bool(const QString& folder)> onFolder)
{
    if (drag == nullptr || !registerFormat || suggestedName.isEmpty() || x11Connection() == nullptr)
        return false;
    auto session = std::make_shared<DirectSaveSession>(suggestedName, std::move(onFolder));
    registerFormat(QString::fromLatin1(DirectSaveFormat), [session] { return session->answer(); });

    // Qt's xcb plugin takes XdndSelection in QDrag::exec just before it enters its own event
    // loop, so a zero-delay timer runs when the source window is known and before any drop.
    QTimer::singleShot(0, drag, [session] {
        if (xcb_connection_t* c = x11Connection())
            session->attach(dragSourceWindow(c));
    });
    QObject::connect(drag, &QObject::destroyed, [session] { session->detach(); });
    return true;
}
