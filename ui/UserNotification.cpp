// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserNotification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");

void deliver(const QString& title, const QString& text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QDBusConnectionInterface* daemon = bus.interface();
    // Nothing is sent when no notification service is registered on the session bus, and the call
    // below also asks the bus not to start one, so the notification is simply lost when none runs.
    if (!daemon || !daemon->isServiceRegistered(kService).value())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService,
        QStringLiteral("/org/freedesktop/Notifications"), kService, QStringLiteral("Notify"));
    const QVariantMap hints {
        { QStringLiteral("sound-name"), QStringLiteral("message-new-instant") },
        { QStringLiteral("desktop-entry"), QStringLiteral("org.kestrane.resize") },
    };
    // Arguments go in the order Notify takes them: application name, 0 to replace no earlier
    // notification, icon, summary, body, no actions, hints, and -1 to leave the timeout to the
    // service.
    call << QStringLiteral("Kestrane") << 0u << QStringLiteral("org.kestrane.resize") << title
         << text.trimmed() << QStringList() << hints << -1;
    // The answer (the notification's id) is not needed: nothing waits for the service.
    call.setAutoStartService(false);
    bus.send(call);
}

} // namespace

void DeliverUserNotification(const QString& title, const QString& text)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (QThread::currentThread() == application->thread()) {
        deliver(title, text);
        return;
    }
    // From another thread the call is queued to the application's thread and this thread blocks
    // until it has run, which keeps the references to title and text valid.
    QMetaObject::invokeMethod(
        application, [&] { deliver(title, text); }, Qt::BlockingQueuedConnection);
}

QString RunNotificationText(const QString& summary, const QString& failures)
{
    QStringList lines;
    // Only the first line of failures is kept, and each part is trimmed, with blank parts dropped:
    // "3 resized" and "a.jpg failed\nb.png failed" give "3 resized\na.jpg failed", and two empty
    // parts give "".
    for (const QString& part : { summary, failures.section(QLatin1Char('\n'), 0, 0) }) {
        if (!part.trimmed().isEmpty())
            lines << part.trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}
