// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every setting of the main window in one place: the resize option controls with the presets,
// the rename box, the general check boxes and the remembered destination. Settings live in
// these models (the window's widgets show them); this class applies the general preference
// file to them at launch and collects and writes it when the main window closes, and it gives
// the batch the values it reads at the start of a run.
//
// Main thread only. Nothing is shown except through the AlertHost.

#include "DestinationSetting.h"
#include "GeneralPreferences.h"
#include "OptionsCapture.h"
#include "RenameControls.h"
#include "ResizeControls.h"
#include "ResizePresets.h"
#include "SettingsAlert.h"

#include <QVariantMap>
#include <optional>

class WindowSettings {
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

    // What a conversion run reads of the controls.
    ConversionControlsSnapshot conversionControls() const;

private:
    void SetRenameOptions(const QVariantMap& dictionary);
    void SetImageConversionOption(const QVariantMap& dictionary);
    void DefaultImageConversionOption();
};
