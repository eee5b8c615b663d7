// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The resize option controls of the main window, bound to a ResizeControls model: the scale
// menu, the size menu with the button that edits the presets, the width and height fields with
// the proportion bracket and lock between them, the unit menu, the resample, enlarge and sharpen
// boxes, the output resolution, the output format menu and the quality slider. Every widget is
// named after the model's outlet it shows. A user action is stored in the model, the model's
// operation runs, the view re-reads the whole model and then emits changed(). Main thread.

#include "ResizeControls.h"

#include <QWidget>

class AlertHost;
class NumberComboBox;
class NumberLineEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class ResizePresets;

// The bracket that joins the width and height fields, drawn as thin lines to the right of the
// fields with a gap in the middle for the lock image. Shown and hidden as a whole.
class ProportionBracket : public QWidget {
    Q_OBJECT

public:
    explicit ProportionBracket(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The closed or open padlock between the two fields, drawn in the text colour: a sign of
// whether the chosen scale option keeps the image's proportions, which the scale menu sets. It
// is no button: it takes no focus, and its tooltip says what it shows.
class LockImageView : public QWidget {
    Q_OBJECT

public:
    explicit LockImageView(QWidget* parent = nullptr);

    LockImage image() const { return m_image; }
    void setImage(LockImage image);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showState();

    LockImage m_image = LockImage::Locked;
};

class ResizeOptionsView : public QWidget {
    Q_OBJECT

public:
    // Keeps references to both models, which must outlive the view; `presets` works over
    // `resize`. Shows the model's state at once.
    ResizeOptionsView(ResizeControls& resize, ResizePresets& presets, QWidget* parent = nullptr);
    ~ResizeOptionsView() override;

    // Shows the whole state of the model again, without running any operation.
    void refresh();

    // Runs the presets dialog application-modally over the presets model (which proposes or
    // selects the name when it opens), then shows the model again and emits changed().
    // `alerts` is the host the presets model was made with. Returns when the dialog closes.
    void runPresetsDialog(AlertHost& alerts);

    QComboBox* scaleProprtionallyPopupOutlet() const { return m_scale; }
    QComboBox* imageDimentionsPopupOutlet() const { return m_sizes; }
    QLabel* imageDimentionsLabel() const { return m_sizesLabel; }
    QPushButton* savePresetButton() const { return m_presetButton; }
    QComboBox* sizeFormatTypePopupButton() const { return m_units; }
    NumberLineEdit* widthTextField() const { return m_width; }
    NumberLineEdit* heightTextField() const { return m_height; }
    QLabel* widthLabel() const { return m_widthLabel; }
    QLabel* heightLabel() const { return m_heightLabel; }
    ProportionBracket* lockLinesBox() const { return m_bracket; }
    LockImageView* lockUnlockImageView() const { return m_lock; }
    QCheckBox* resampleImageCheckButton() const { return m_resample; }
    QCheckBox* upsampleImageCheckButton() const { return m_upsample; }
    QCheckBox* sharpenImageCheckButton() const { return m_sharpen; }
    QCheckBox* resolutionCheckBox() const { return m_resolutionBox; }
    NumberComboBox* resolutionComboBoxOutlet() const { return m_resolution; }
    QLabel* resolutionStaticText() const { return m_resolutionCaption; }
    QComboBox* destImageTypePopUpButton() const { return m_format; }
    QSlider* imageQualitySlider() const { return m_quality; }
    QLabel* imageQualityStaticText() const { return m_qualityCaption; }

Q_SIGNALS:
    // The user changed a control and the model has followed.
    void changed();
    // The user asked to edit the presets; the window answers with runPresetsDialog().
    void presetsDialogRequested();

private:
    void buildLayout();
    void connectControls();
    void connectTextField(NumberLineEdit* field, ResizeTextField& state, ResizeTextFieldKind kind);
    // After an operation of the model: show the model, then tell the window.
    void modelChanged();
    int sliderPosition() const;

    ResizeControls& m_resize;
    ResizePresets& m_presets;

    QComboBox* m_scale;
    QLabel* m_scaleLabel;
    QComboBox* m_sizes;
    QLabel* m_sizesLabel;
    QPushButton* m_presetButton;
    NumberLineEdit* m_width;
    QLabel* m_widthLabel;
    NumberLineEdit* m_height;
    QLabel* m_heightLabel;
    ProportionBracket* m_bracket;
    LockImageView* m_lock;
    QComboBox* m_units;
    QCheckBox* m_resample;
    QCheckBox* m_upsample;
    QCheckBox* m_sharpen;
    QCheckBox* m_resolutionBox;
    NumberComboBox* m_resolution;
    QLabel* m_resolutionCaption;
    QComboBox* m_format;
    QLabel* m_formatLabel;
    QLabel* m_qualityCaption;
    QSlider* m_quality;
    QLabel* m_qualityLow;
    QLabel* m_qualityMedium;
    QLabel* m_qualityBest;
};
