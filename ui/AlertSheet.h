// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Alerts shown as sheets on a window (window-modal message boxes) whose answer comes back to the
// caller as a return value. Callable from any thread: a worker hands the whole show-and-wait
// step to the main thread and is blocked until the user has answered. The main thread keeps
// handling events meanwhile (the sheet, progress updates handed over by other threads).
//
// Button codes: the default (first) button 1, the alternate (second) 0, the other (third) -1.
//
// Every alert has one safe answer, the one that changes nothing (Cancel, No, OK without opening
// anything): Escape and closing the alert give it, and it is the button that Return presses, so
// that no key pressed out of habit destroys anything. It is the first button unless the caller
// names another.

#include <QString>
#include <cstdint>

class QWidget;

inline constexpr int64_t kAlertDefaultReturn = 1;
inline constexpr int64_t kAlertAlternateReturn = 0;
inline constexpr int64_t kAlertOtherReturn = -1;

// The icon of an alert: a question or a problem, or news that all went well.
enum class AlertKind {
    Warning,
    Information,
};

// Shows `title` as the main text and `message` under it, both as plain text (no markup, no
// format: per-cent signs show as they are). An empty default title shows a plain OK button; an
// empty alternate or other title leaves that button out. The sheet goes on `window`, else on the
// active window; with neither, it is an application-modal dialog. `safeAnswer` is the code of the
// safe button; a code without a button stands for the first.
int64_t ShowAlertSheet(const QString& title, const QString& message, const QString& defaultButton,
    const QString& alternateButton, const QString& otherButton, QWidget* window,
    AlertKind kind = AlertKind::Warning, int64_t safeAnswer = kAlertDefaultReturn);

// The same with `accessory` shown under the message (a check box goes where message boxes put
// theirs), whether or not it was hidden before. The accessory is lent, not taken: after the
// answer it is hidden and back with its parent, and its state is what the user left it at.
int64_t ShowAlertSheetWithAccessory(const QString& title, const QString& message,
    const QString& defaultButton, const QString& alternateButton, const QString& otherButton,
    QWidget* window, QWidget* accessory, AlertKind kind = AlertKind::Warning,
    int64_t safeAnswer = kAlertDefaultReturn);
