// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr char kFileManagerService[] = "org.freedesktop.FileManager1";

bool fileManagerServiceAvailable(const QDBusConnection& bus)
{
    QDBusConnectionInterface* interface = bus.interface();
    if (!interface)
        return false;
    if (interface->isServiceRegistered(QString::fromLatin1(kFileManagerService)))
        return true;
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
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool RevealInFileManager(const QString& file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && fileManagerServiceAvailable(bus)) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kFileManagerService),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QString::fromLatin1(kFileManagerService), QStringLiteral("ShowItems"));
        call << QStringList { QUrl::fromLocalFile(info.absoluteFilePath()).toString() }
             << QString();
        // The answer is not waited for: a file manager that is starting up may take seconds.
        if (bus.send(call))
            return true;
    }
    return OpenFolderInFileManager(info.absolutePath());
}
