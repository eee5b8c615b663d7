// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The presets dialog, bound to a ResizePresets model: a name box listing the saved presets (the
// user may type a new name) and buttons that save the resize controls under that name, remove
// the named preset, or close the dialog. The model writes the presets file, keeps the size menu
// in step and asks its questions through its AlertHost; the dialog shows the model's state after
// every command and closes when the model says so. Runs application-modally. Main thread.

#include <QDialog>

class AlertHost;
class QComboBox;
class QPushButton;
class ResizePresets;

class PresetsDialog : public QDialog {
    Q_OBJECT

public:
    // `presets` must outlive the dialog. `alerts` is the host the model was made with; the
    // model shows every alert of the dialog's commands through it, so the dialog itself keeps
    // no reference to it.
    PresetsDialog(ResizePresets& presets, AlertHost& alerts, QWidget* parent = nullptr);

    // Opens the dialog through the model (which lists the presets and selects the one chosen in
    // the size menu or proposes a name) and runs it until a save or cancel closes it.
    void run();

    // Shows the model's name box again, without running any command.
    void refresh();

    QComboBox* PresetNameComboboxOutlet() const { return m_name; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* cancelButton() const { return m_cancel; }

public Q_SLOTS:
    // Escape and the window's close button cancel like the Cancel button.
    void reject() override;

private:
    void save();
    void remove();

    ResizePresets& m_presets;
    QComboBox* m_name;
    QPushButton* m_save;
    QPushButton* m_remove;
    QPushButton* m_cancel;
};
