// SPDX-License-Identifier: GPL-3.0-or-later
#include "LauncherEntry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <algorithm>
#include <cmath>

LauncherEntry::LauncherEntry(QString desktopFile)
    : m_uri(QStringLiteral("application://") + desktopFile)
{
}

LauncherEntry::~LauncherEntry()
{
    // A window closed during a run must not leave its bar on the dock.
    hideProgress();
}

QString LauncherEntry::objectPath()
{
    return QStringLiteral("/org/kestrane/resize/LauncherEntry");
}

void LauncherEntry::setProgress(double fraction)
{
    if (!std::isfinite(fraction))
        fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // A run of thousands of files moves the bar by less than a dock can draw at each file.
    const int perMille = static_cast<int>(std::lround(fraction * 1000));
    if (m_visible && perMille == m_shownPerMille)
        return;
    m_visible = true;
    m_shownPerMille = perMille;
    send({
        { QStringLiteral("progress"), perMille / 1000.0 },
        { QStringLiteral("progress-visible"), true },
    });
}

void LauncherEntry::setProgress(int64_t done, int64_t total)
{
    setProgress(total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0);
}

void LauncherEntry::hideProgress()
{
    if (!m_visible)
        return;
    m_visible = false;
    m_shownPerMille = -1;
    send({
        { QStringLiteral("progress"), 0.0 },
        { QStringLiteral("progress-visible"), false },
    });
}

void LauncherEntry::send(const QVariantMap& properties) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath(),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    signal << m_uri << properties;
    bus.send(signal);
}
