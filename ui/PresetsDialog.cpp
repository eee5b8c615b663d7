// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetsDialog.h"

#include "ResizePresets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

PresetsDialog::PresetsDialog(ResizePresets& presets, AlertHost&, QWidget* parent)
    : QDialog(parent)
    , m_presets(presets)
    , m_name(new QComboBox(this))
    , m_save(nullptr)
    , m_remove(nullptr)
    , m_cancel(nullptr)
{
    setObjectName(QStringLiteral("AddPresetDialogOutlet"));
    setWindowModality(Qt::ApplicationModal);
    //% "Resize Presets"
    setWindowTitle(qtTrId("PresetsDialogTitle"));

    //% "Save the current resize settings as a preset, or remove a saved one."
    auto* explanation = new QLabel(qtTrId("PresetsDialogExplanation"), this);
    explanation->setWordWrap(true);

    m_name->setObjectName(QStringLiteral("PresetNameComboboxOutlet"));
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->setMinimumWidth(m_name->fontMetrics().averageCharWidth() * 40);
    //% "Preset &name:"
    auto* nameLabel = new QLabel(qtTrId("PresetsDialogNameLabel"), this);
    nameLabel->setBuddy(m_name);
    auto* form = new QFormLayout;
    form->addRow(nameLabel, m_name);

    auto* buttons = new QDialogButtonBox(this);
    //% "Save"
    m_save = buttons->addButton(qtTrId("PresetsDialogSaveButton"), QDialogButtonBox::AcceptRole);
    //% "Remove"
    m_remove = buttons->addButton(qtTrId("RemoveButtonTitle"), QDialogButtonBox::DestructiveRole);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_save->setObjectName(QStringLiteral("savePresetButton"));
    m_remove->setObjectName(QStringLiteral("removePresetButton"));
    m_cancel->setObjectName(QStringLiteral("cancelPresetButton"));
    m_save->setDefault(true);
    m_remove->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The buttons run the model's commands; only the model decides when the dialog closes.
    connect(m_save, &QPushButton::clicked, this, &PresetsDialog::save);
    connect(m_remove, &QPushButton::clicked, this, &PresetsDialog::remove);
    connect(m_cancel, &QPushButton::clicked, this, &PresetsDialog::reject);
    connect(m_name, &QComboBox::editTextChanged, this,
        [this](const QString& text) { m_presets.PresetNameComboboxOutlet.text = text; });
    connect(m_name, &QComboBox::activated, this, [this](int index) {
        PresetNameComboBox& combo = m_presets.PresetNameComboboxOutlet;
        combo.selectedIndex = index;
        combo.text = combo.items.value(index);
    });
    refresh();
}

void PresetsDialog::run()
{
    m_presets.AddPresetAction();
    refresh();
    m_name->setFocus();
    m_name->lineEdit()->selectAll();
    exec();
    // The dialog may end without a command (its parent closing); the model must know.
    if (m_presets.dialogOpen)
        m_presets.CancelPresetButtonAction();
}

void PresetsDialog::refresh()
{
    const PresetNameComboBox& combo = m_presets.PresetNameComboboxOutlet;
    const QSignalBlocker blocker(m_name);
    QStringList shown;
    for (int i = 0; i < m_name->count(); ++i)
        shown.append(m_name->itemText(i));
    if (shown != combo.items) {
        m_name->clear();
        m_name->addItems(combo.items);
    }
    m_name->setCurrentIndex(combo.selectedIndex < m_name->count() ? combo.selectedIndex : -1);
    if (m_name->currentText() != combo.text)
        m_name->setEditText(combo.text);
}

void PresetsDialog::reject()
{
    m_presets.CancelPresetButtonAction();
    QDialog::reject();
}

void PresetsDialog::save()
{
    m_presets.SavePresetAction();
    refresh();
    if (!m_presets.dialogOpen)
        accept();
}

void PresetsDialog::remove()
{
    m_presets.RemovePresetAction();
    refresh();
}
