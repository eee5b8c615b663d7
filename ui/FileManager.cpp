// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr char kFileManagerService[] = "org.freedesktop.FileManager1";

// How long the file manager may take to answer (it may have to start first).
constexpr int kRevealAnswerTimeoutMs = 60 * 1000;

bool fileManagerServiceAvailable(const QDBusConnection& bus)
{
    QDBusConnectionInterface* interface = bus.interface();
    if (!interface)
        return false;
    if (interface->isServiceRegistered(QString::fromLatin1(kFileManagerService)))
        return true;
    // A service that is only activatable counts too, since the bus starts it when it is called; a
    // failed query counts as no service.
    const QDBusReply<QStringList> activatable = interface->activatableServiceNames();
    return activatable.isValid()
        && activatable.value().contains(QString::fromLatin1(kFileManagerService));
}

} // namespace

bool IsWebAddress(const QUrl& url)
{
    return url.isValid()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

bool OpenFolderInFileManager(const QString& folder)
{
    // isDir() is false for a path that does not exist as well as for a file.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool RevealInFileManager(
    const QString& file, const FolderOpener& openFolder, const std::function<void()>& failed)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        return false;
    const QString folder = info.absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && fileManagerServiceAvailable(bus)) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kFileManagerService),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QString::fromLatin1(kFileManagerService), QStringLiteral("ShowItems"));
        // ShowItems takes a list of file URIs and a startup id, left empty here.
        call << QStringList { QUrl::fromLocalFile(info.absoluteFilePath()).toString() }
             << QString();
        // Asynchronous, so the main thread goes on while the file manager starts; when no answer
        // comes within 60 s, the call finishes as an error and the fallback below runs.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kRevealAnswerTimeoutMs));
        // The watcher is the connection's context, so the lambda is dropped with it; the lambda
        // holds its own copies of the callbacks, which may go out of scope before the answer
        // comes.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [watcher, folder, openFolder, failed] {
                // Deleted later, not now, because this runs inside the watcher's own signal and
                // isError() is still read below.
                watcher->deleteLater();
                if (!watcher->isError())
                    return;
                // The service exists but could not show the file (it failed to start, or
                // refused): the folder instead.
                if (openFolder && openFolder(folder))
                    return;
                if (failed)
                    failed();
            });
        // True means only that the request went out, not that the file was shown.
        return true;
    }
    // With no service and no opener, the result is false.
    return openFolder && openFolder(folder);
}
