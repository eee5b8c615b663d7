// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BatchRun.h"

#include <atomic>
#include <vector>

// A run's host that answers from its fields and records what the run told it: the alerts, the
// progress codes, the end and the completions. The options fit 32 x 32 pixels until a test sets
// others.
class RecordingRunHost : public RunHost {
public:
    RecordingRunHost()
    {
        controls.currentScaleOption = kScaleFitRectangle;
        controls.widthText = controls.heightText = "32";
        controls.widthValue = controls.heightValue = 32;
    }
    int showAlertSheet(const OptionAlert&) override
    {
        ++alerts;
        return kAlertDefaultButton;
    }
    void clearField(OptionField) override { }
    void focusField(OptionField) override { }
    ConversionControlsSnapshot conversionControls() override { return controls; }
    RenameSettings renameSettings() override { return rename; }
    bool maintainDirectory() override { return maintain; }
    bool singleImageIntoDestination() override { return singleIntoDestination; }
    bool overwriteExisting() override { return overwrite; }
    bool preserveCreationDate() override { return creationDate; }
    bool preserveModificationDate() override { return modificationDate; }
    void beginProgress(int64_t files) override { progressFiles = files; }
    void changeProgressStatus(int code, int64_t, const std::string&) override
    {
        codes.push_back(code);
    }
    void endProgress() override { ended = true; }
    bool isCancelled() override { return cancelled; }
    void clearCancel() override { cancelled = false; }
    void runCompleted(const RunReport&) override { ++completions; }

    ConversionControlsSnapshot controls;
    RenameSettings rename;
    bool maintain = true;
    bool singleIntoDestination = true; // as the window runs
    bool overwrite = false;
    bool creationDate = false;
    bool modificationDate = false;
    std::atomic<bool> cancelled { false };
    int alerts = 0;
    int completions = 0;
    int64_t progressFiles = 0;
    bool ended = false;
    std::vector<int> codes;
};
