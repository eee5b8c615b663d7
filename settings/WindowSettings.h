// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every setting of the main window in one place: the resize option controls with the presets,
// the rename box, the general check boxes, the remembered destination and the window's layout.
// Settings live in these models (the window's widgets show them); this class applies the general
// preference file to them at launch, writes it again soon after every change and when the main
// window closes, and it gives the batch the values it reads at the start of a run.
//
// Main thread only. Nothing is shown except through the AlertHost.

#include "DestinationSetting.h"
#include "GeneralPreferences.h"
#include "OptionsCapture.h"
#include "RenameControls.h"
#include "ResizeControls.h"
#include "ResizePresets.h"
#include "SettingsAlert.h"
#include "WindowLayout.h"

#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <optional>

// How long the settings must stay unchanged before they are written: a burst of changes (typing
// a name, dragging the quality slider) gives one write.
inline constexpr int kPreferenceWriteDelayMs = 1000;

class WindowSettings {
    // Passes the alerts of the settings rules on to the window's host, and counts those that
    // wait for an answer: while one does, the controls may hold a state the user has not agreed
    // to yet (overwriting is on until the confirmation is answered), which must not be written.
    class AlertGate : public AlertHost {
    public:
        explicit AlertGate(AlertHost& host)
            : m_host(host)
        {
        }
        int showAlert(const SettingsAlert& alert) override;
        bool waiting() const { return m_waiting > 0; }
        std::function<void()> answered; // after each alert, once none waits any more

    private:
        AlertHost& m_host;
        int m_waiting = 0;
    };
    AlertGate m_alerts; // first: the models below report through it

public:
    // The controls as laid out, before the launch sequence. `alerts` must outlive this object.
    explicit WindowSettings(AlertHost& alerts);
    WindowSettings(const WindowSettings&) = delete;
    WindowSettings& operator=(const WindowSettings&) = delete;

    ResizeControls resize;
    ResizePresets presets; // the preset dialog, over `resize`
    RenameControls rename;
    GeneralPreferences general;
    DestinationSetting destination;
    // The hidden optimisation menu's selected tag: read from files of earlier versions and kept,
    // without effect.
    int OptimizationPopupOutlet = 1;
    // The rating link's addresses as the preference file holds them (no control shows them);
    // written back as they were read.
    std::optional<QString> ratingLookupService;
    std::optional<QString> ratingPage;
    // The window's size, place, splitters and column widths: read at launch for the window to
    // apply, set by the window when it closes.
    WindowLayout windowLayout;
    // The presets ticked in the Sizes menu: with two or more, a run writes each of them into a
    // sub-folder named after it.
    QStringList sizeVariants;

    // The launch sequence: the presets into the size menu, then the stored preferences (or the
    // defaults) into every control.
    void launch();

    // Applies the general preference file, or the defaults when there is none or it cannot be
    // read. Keys that are missing or of the wrong type take their defaults; the rest apply.
    void applyStoredPreferences(const std::optional<QVariantMap>& dictionary);

    // The dictionary written at close, built afresh from the controls: only the keys that apply
    // now (the rename texts of enabled fields, the destination while one is remembered).
    QVariantMap collectGeneralPreferences() const;

    // Collects and writes the general preference file. The window closes whatever the result.
    bool WriteGeneralPrefOptions() const;

    // From now on, writes the general preference file soon after each change, so that a crash
    // or a kill loses at most the last moment's changes. Whenever the main thread's event loop
    // wakes or is about to wait, the settings are compared with those last written (or, before
    // any write, with those in effect when this was called); each difference (re)starts a
    // single-shot timer of kPreferenceWriteDelayMs, which then writes them. Changes made by any
    // means count, through the widgets or not. Nothing is written while an alert of the settings
    // rules waits for its answer; the write follows once it is answered. A write that fails is
    // reported through the AlertHost with its reason, once until a write succeeds again.
    // Needs a QCoreApplication.
    void startWritingChanges();
    // The end of the window: stops the timer and writes the file once more, whether or not it
    // changed, except while an alert of the settings rules waits. A failure is logged (the
    // window is closing). Returns the write's result.
    bool finishWritingChanges();
    // Whether the controls hold settings that were not written yet.
    bool hasUnwrittenChanges() const;
    // Whether the timer runs: a change was seen and its write is due soon.
    bool writeScheduled() const { return m_writeTimer.isActive(); }
    // Told after each write made by the timer, with its result (for tests and for whoever waits
    // for the file).
    std::function<void(bool written)> preferencesWritten;

    // What a conversion run reads of the controls.
    ConversionControlsSnapshot conversionControls() const;

private:
    void SetRenameOptions(const QVariantMap& dictionary);
    void SetImageConversionOption(const QVariantMap& dictionary);
    void DefaultImageConversionOption();
    void noticeChanges();
    void writeChanges();

    QTimer m_writeTimer;
    QVariantMap m_written; // as last written, or as in effect when writing changes started
    QVariantMap m_seen; // as last compared
    bool m_writing = false; // writing changes has started and not finished
    bool m_deferred = false; // the timer fired while an alert waited
    bool m_failureReported = false;
};
