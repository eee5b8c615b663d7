// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop notification at the end of a conversion run, through the freedesktop
// notification service on the session bus, with the desktop's sound for new messages.

#include <QString>

// Posts `title` and `text`, without white space or empty lines at either end of the text.
// Silently does nothing where there is no session bus or no notification service. Callable from
// any thread (the main thread posts it; the caller waits for that, not for the service's answer).
void DeliverUserNotification(const QString& title, const QString& text);

// The text of the notification at the end of a run: the summary, then, only when files failed,
// the first line of the failures (how many). Parts that are empty leave no line behind.
QString RunNotificationText(const QString& summary, const QString& failures);
