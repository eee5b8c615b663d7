// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Alerts that the settings rules ask of whoever shows the window. The host shows the alert
// modally, waits for the answer and returns the button code.

#include <QString>
#include <QStringList>

inline constexpr int kAlertFirstButton = 1;
inline constexpr int kAlertSecondButton = 0;
inline constexpr int kAlertThirdButton = -1;

struct SettingsAlert {
    QString titleKey; // text id of the title, so that callers and tests can tell alerts apart
    QString title; // localised and formatted
    QString message; // localised; may be empty
    QStringList buttons; // localised; answered as kAlertFirstButton, kAlertSecondButton, ...
    // The answer that changes nothing: Escape, closing the alert and Return give it.
    int safeButton = kAlertFirstButton;
};

class AlertHost {
public:
    virtual ~AlertHost() = default;
    virtual int showAlert(const SettingsAlert& alert) = 0;
};
