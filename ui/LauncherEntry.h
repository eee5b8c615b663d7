// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's entry on the dock or task bar: the progress of a run drawn over its icon, by the
// `com.canonical.Unity.LauncherEntry` signal that docks of GNOME, KDE Plasma and others read from
// the session bus. A dock that does not listen, or a machine without a session bus, shows
// nothing, and nothing is reported: the progress sheet in the window stays the place to look.
//
// Main thread.

#include <QString>
#include <QVariantMap>
#include <cstdint>

class LauncherEntry {
public:
    // `desktopFile` is the name of the program's desktop file, which docks match the entry by.
    explicit LauncherEntry(QString desktopFile = QStringLiteral("org.kestrane.resize.desktop"));
    ~LauncherEntry(); // hides the progress if it shows
    LauncherEntry(const LauncherEntry&) = delete;
    LauncherEntry& operator=(const LauncherEntry&) = delete;

    // Shows `fraction` of the run as done (clamped to 0..1; not a number counts as 0). A change
    // smaller than a thousandth is not sent again.
    void setProgress(double fraction);
    // Shows `done` of `total` steps; nothing done while `total` is not positive.
    void setProgress(int64_t done, int64_t total);
    // Takes the progress away (the end of a run); nothing is sent when none shows.
    void hideProgress();

    bool progressVisible() const { return m_visible; }
    // The address docks know the program by: application://<desktop file>.
    QString applicationUri() const { return m_uri; }

    // The object path the signal is sent from.
    static QString objectPath();

private:
    void send(const QVariantMap& properties) const;

    QString m_uri;
    bool m_visible = false;
    int m_shownPerMille = -1;
};
