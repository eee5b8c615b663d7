// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneralOptionsView.h"

#include "GeneralPreferences.h"
#include "NumberFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

void showBox(QCheckBox* box, const GeneralPreferences::CheckBox& state)
{
    const QSignalBlocker blocker(box);
    box->setChecked(state.checked);
    box->setEnabled(state.enabled);
}

} // namespace

GeneralOptionsView::GeneralOptionsView(GeneralPreferences& general, QWidget* parent)
    : QWidget(parent)
    , m_general(general)
    , m_addRecursive(new QCheckBox(this))
    , m_maintainDirectory(new QCheckBox(this))
    , m_overwrite(new QCheckBox(this))
    , m_metadata(new QComboBox(this))
    , m_createdDate(new QCheckBox(this))
    , m_modifiedDate(new QCheckBox(this))
    , m_skipUnchanged(new QCheckBox(this))
    , m_neverLarger(new QCheckBox(this))
    , m_maxFileSize(new QLineEdit(this))
    , m_shrinkToFit(new QCheckBox(this))
{
    m_addRecursive->setObjectName(QStringLiteral("mAddRecursiveCheckBoxButton"));
    m_maintainDirectory->setObjectName(QStringLiteral("maintainDirectoryCheckButton"));
    m_overwrite->setObjectName(QStringLiteral("overwriteExistingCheckButton"));
    m_metadata->setObjectName(QStringLiteral("metadataComboBox"));
    m_createdDate->setObjectName(QStringLiteral("preserveCreatedDateCheckButton"));
    m_modifiedDate->setObjectName(QStringLiteral("preserveModifiedDateCheckButton"));
    m_skipUnchanged->setObjectName(QStringLiteral("skipUnchangedCheckButton"));
    m_neverLarger->setObjectName(QStringLiteral("neverLargerCheckButton"));
    m_maxFileSize->setObjectName(QStringLiteral("maxFileSizeTextField"));
    m_shrinkToFit->setObjectName(QStringLiteral("shrinkToFitCheckButton"));

    //% "Add images in &sub-folders when adding a folder"
    m_addRecursive->setText(qtTrId("AddRecursivelyCheckBoxTitle"));
    //% "Keep the folder &tree below the destination"
    m_maintainDirectory->setText(qtTrId("MaintainDirectoryCheckBoxTitle"));
    //% "When a folder is converted, each image goes into the same sub-folder below the "
    //% "destination as below the folder that was added."
    m_maintainDirectory->setToolTip(qtTrId("MaintainDirectoryCheckBoxToolTip"));
    //% "&Replace files that already exist"
    m_overwrite->setText(qtTrId("OverwriteExistingCheckBoxTitle"));
    //% "A converted image replaces a file of the same name instead of getting a new name. "
    //% "Replaced files go to the Trash; Edit, Undo Last Run puts them back."
    m_overwrite->setToolTip(qtTrId("OverwriteExistingCheckBoxToolTip"));
    //% "Keep all"
    m_metadata->addItem(qtTrId("MetadataKeepAllItem"));
    //% "Remove location and personal data"
    m_metadata->addItem(qtTrId("MetadataRemovePersonalItem"));
    //% "Remove all"
    m_metadata->addItem(qtTrId("MetadataRemoveAllItem"));
    //% "Location and personal data: GPS, camera and lens serial numbers, the camera maker's "
    //% "notes, owner, artist and creator names, places in XMP and IPTC. Dates, exposure, camera "
    //% "and lens model, copyright and the colour profile stay."
    m_metadata->setItemData(
        RemovePersonalMetadata, qtTrId("MetadataRemovePersonalToolTip"), Qt::ToolTipRole);
    //% "The colour profile is always kept."
    m_metadata->setItemData(RemoveAllMetadata, qtTrId("MetadataRemoveAllToolTip"), Qt::ToolTipRole);
    //% "&Metadata (EXIF, IPTC, XMP):"
    auto* metadataLabel = new QLabel(qtTrId("MetadataComboBoxTitle"), this);
    metadataLabel->setBuddy(m_metadata);
    //% "Keep the &creation date"
    m_createdDate->setText(qtTrId("PreserveCreationDateCheckBoxTitle"));
    //% "Linux cannot set a file's creation date, so the converted image is given its source's "
    //% "modification date instead, when the box below is on too."
    m_createdDate->setToolTip(qtTrId("PreserveCreationDateCheckBoxToolTip"));
    //% "Keep the mo&dification date"
    m_modifiedDate->setText(qtTrId("PreserveModificationDateCheckBoxTitle"));
    //% "Gives each converted image its source's modification date. Available while "
    //% "“Keep the creation date” is on."
    m_modifiedDate->setToolTip(qtTrId("PreserveModificationDateCheckBoxToolTip"));

    //% "Copy images that already &fit unchanged"
    m_skipUnchanged->setText(qtTrId("SkipUnchangedCheckBoxTitle"));
    //% "An image that already has the size, format and resolution to be written, stands "
    //% "upright and has no metadata to remove is copied as it is instead of being encoded again."
    m_skipUnchanged->setToolTip(qtTrId("SkipUnchangedCheckBoxToolTip"));
    //% "&Never write a file larger than its source"
    m_neverLarger->setText(qtTrId("NeverLargerCheckBoxTitle"));
    //% "When a converted image would be larger than its source of the same format, the source "
    //% "itself is written instead: that file is the source, unresized."
    m_neverLarger->setToolTip(qtTrId("NeverLargerCheckBoxToolTip"));
    //% "none"
    m_maxFileSize->setPlaceholderText(qtTrId("MaxFileSizePlaceholder"));
    //% "The largest file to write, such as 500k or 2M (1024 bytes a k) or 500kB or 1.5MB "
    //% "(1000 bytes a k); empty for no limit. JPEG and WebP files take the highest quality, up "
    //% "to the quality slider's, whose file fits; a file that does not fit fails, with the "
    //% "reason."
    m_maxFileSize->setToolTip(qtTrId("MaxFileSizeToolTip"));
    //% "Reduce images that do not fit &until they do"
    m_shrinkToFit->setText(qtTrId("ShrinkToFitCheckBoxTitle"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* box : { m_addRecursive, m_maintainDirectory, m_overwrite }) {
        layout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, box](bool on) { clicked(box, on); });
    }
    // The label above its choices, so that the row is no wider than the check boxes.
    layout->addWidget(metadataLabel);
    auto* metadataRow = new QHBoxLayout;
    metadataRow->addWidget(m_metadata);
    metadataRow->addStretch();
    layout->addLayout(metadataRow);
    // Activated only by the user (mouse or keys), never by refresh().
    connect(m_metadata, &QComboBox::activated, this, &GeneralOptionsView::metadataChosen);
    layout->addWidget(m_createdDate);
    connect(
        m_createdDate, &QCheckBox::clicked, this, [this](bool on) { clicked(m_createdDate, on); });
    // The modification date depends on the creation date, so it sits under that box's text.
    auto* dependent = new QVBoxLayout;
    const int indent = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_createdDate)
        + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_createdDate);
    dependent->setContentsMargins(indent, 0, 0, 0);
    dependent->addWidget(m_modifiedDate);
    layout->addLayout(dependent);
    connect(m_modifiedDate, &QCheckBox::clicked, this,
        [this](bool on) { clicked(m_modifiedDate, on); });

    for (QCheckBox* box : { m_skipUnchanged, m_neverLarger }) {
        layout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, box](bool on) { clicked(box, on); });
    }
    auto* sizeRow = new QFormLayout;
    //% "Largest file si&ze:"
    auto* sizeLabel = new QLabel(qtTrId("MaxFileSizeLabel"), this);
    sizeLabel->setBuddy(m_maxFileSize);
    sizeRow->addRow(sizeLabel, m_maxFileSize);
    layout->addLayout(sizeRow);
    layout->addWidget(m_shrinkToFit);
    connect(
        m_shrinkToFit, &QCheckBox::clicked, this, [this](bool on) { clicked(m_shrinkToFit, on); });
    // Each readable size (or an empty field) applies as it is typed; leaving the field puts
    // back the size that applies.
    // The largest file size is stored with a decimal point ("1.5MB"), the same in every
    // language; the field shows and takes it with the locale's decimal separator ("1,5MB"), and
    // takes the point too.
    connect(m_maxFileSize, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_general.setMaxFileSizeText(WithDecimalPoint(text, m_maxFileSize->locale()))) {
            showBox(m_shrinkToFit, m_general.shrinkToFitCheckButton);
            Q_EMIT changed();
        }
    });
    connect(m_maxFileSize, &QLineEdit::editingFinished, this, [this] { refresh(); });

    refresh();
}

GeneralOptionsView::~GeneralOptionsView()
{
    // The size field loses the focus while the widgets are taken down, after this view is gone:
    // its "editing finished" must not reach the view any more.
    QObject::disconnect(m_maxFileSize, nullptr, this, nullptr);
}

void GeneralOptionsView::refresh()
{
    showBox(m_addRecursive, m_general.mAddRecursiveCheckBoxButton);
    showBox(m_maintainDirectory, m_general.maintainDirectoryCheckButton);
    showBox(m_overwrite, m_general.overwriteExistingCheckButton);
    {
        const QSignalBlocker blocker(m_metadata);
        const bool keep = m_general.preserveMetadataCheckButton.checked;
        m_metadata->setCurrentIndex(!keep                         ? RemoveAllMetadata
                : m_general.removePersonalDataCheckButton.checked ? RemovePersonalMetadata
                                                                  : KeepAllMetadata);
        m_metadata->setEnabled(m_general.preserveMetadataCheckButton.enabled);
    }
    showBox(m_createdDate, m_general.preserveCreatedDateCheckButton);
    showBox(m_modifiedDate, m_general.preserveModifiedDateCheckButton);
    showBox(m_skipUnchanged, m_general.skipUnchangedCheckButton);
    showBox(m_neverLarger, m_general.neverLargerCheckButton);
    showBox(m_shrinkToFit, m_general.shrinkToFitCheckButton);
    if (WithDecimalPoint(m_maxFileSize->text(), m_maxFileSize->locale())
        != m_general.maxFileSizeText) {
        const QSignalBlocker blocker(m_maxFileSize);
        m_maxFileSize->setText(
            WithLocaleDecimalSeparator(m_general.maxFileSizeText, m_maxFileSize->locale()));
    }
}

void GeneralOptionsView::clicked(QCheckBox* box, bool checked)
{
    if (box == m_addRecursive) {
        m_general.mAddRecursiveCheckBoxButton.checked = checked;
    } else if (box == m_maintainDirectory) {
        m_general.maintainDirectoryCheckButton.checked = checked;
    } else if (box == m_overwrite) {
        m_general.overwriteExistingCheckButton.checked = checked;
        m_general.changeOverwriteExistingFile();
    } else if (box == m_createdDate) {
        m_general.preserveCreatedDateCheckButton.checked = checked;
        m_general.PreserveCreationDateAction();
    } else if (box == m_modifiedDate) {
        m_general.preserveModifiedDateCheckButton.checked = checked;
    } else if (box == m_skipUnchanged) {
        m_general.skipUnchangedCheckButton.checked = checked;
    } else if (box == m_neverLarger) {
        m_general.neverLargerCheckButton.checked = checked;
    } else if (box == m_shrinkToFit) {
        m_general.shrinkToFitCheckButton.checked = checked;
    }
    refresh();
    Q_EMIT changed();
}

void GeneralOptionsView::metadataChosen(int choice)
{
    if (choice < KeepAllMetadata || choice > RemoveAllMetadata)
        return;
    m_general.preserveMetadataCheckButton.checked = choice != RemoveAllMetadata;
    m_general.removePersonalDataCheckButton.checked = choice == RemovePersonalMetadata;
    refresh();
    Q_EMIT changed();
}
