// SPDX-License-Identifier: GPL-3.0-or-later
#include "DestinationOptionsView.h"

#include "DestinationSetting.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QStringList localPaths(const QMimeData* mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        paths << (url.isLocalFile() ? url.toLocalFile() : QString());
    return paths;
}

} // namespace

FolderDropBox::FolderDropBox(DestinationSetting& setting, QWidget* parent)
    : QFrame(parent)
    , m_setting(setting)
    , m_label(new QLabel(this))
{
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setMinimumHeight(56);
    //% "Drop a folder here to make it the destination"
    m_label->setText(qtTrId("DestinationDropBoxText"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setEnabled(false); // drawn in the quieter colour of a hint
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
}

void FolderDropBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_setting.draggingEnteredOrUpdated(localPaths(event->mimeData()))
        == FolderDropOperation::Copy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        setHighlighted(true);
        return;
    }
    event->ignore();
}

void FolderDropBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_setting.draggingEnteredOrUpdated(localPaths(event->mimeData()))
        == FolderDropOperation::Copy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void FolderDropBox::dragLeaveEvent(QDragLeaveEvent* event)
{
    setHighlighted(false);
    QFrame::dragLeaveEvent(event);
}

void FolderDropBox::dropEvent(QDropEvent* event)
{
    setHighlighted(false);
    const QStringList paths = localPaths(event->mimeData());
    if (m_setting.draggingEnteredOrUpdated(paths) != FolderDropOperation::Copy
        || !m_setting.performDragOperation()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_setting.concludeDragOperation(paths);
    Q_EMIT folderDropped();
}

void FolderDropBox::setHighlighted(bool on)
{
    setFrameShadow(on ? QFrame::Raised : QFrame::Sunken);
    setLineWidth(on ? 2 : 1);
}

DestinationOptionsView::DestinationOptionsView(DestinationSetting& setting, QWidget* parent)
    : QWidget(parent)
    , m_setting(setting)
    , m_path(new QLineEdit(this))
    , m_use(new QCheckBox(this))
    , m_open(new QPushButton(this))
    , m_choose(new QPushButton(this))
    , m_dropBox(new FolderDropBox(setting, this))
{
    //% "Destination folder:"
    auto* label = new QLabel(qtTrId("DestinationFolderLabel"), this);
    label->setBuddy(m_path);
    m_path->setReadOnly(true);
    //% "No folder chosen"
    m_path->setPlaceholderText(qtTrId("DestinationFolderPlaceholder"));
    //% "Choose…"
    m_choose->setText(qtTrId("ChooseDestinationButton"));
    //% "Open"
    m_open->setText(qtTrId("OpenDestinationButton"));
    //% "Use as destination folder without asking"
    m_use->setText(qtTrId("UseAsDestinationFolderTitle"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(label, 0, 0, 1, 3);
    grid->addWidget(m_path, 1, 0);
    grid->addWidget(m_choose, 1, 1);
    grid->addWidget(m_open, 1, 2);
    grid->addWidget(m_use, 2, 0, 1, 3);
    grid->addWidget(m_dropBox, 3, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    // Tab follows the rows: the folder, its two buttons, then the box below.
    setTabOrder(m_path, m_choose);
    setTabOrder(m_choose, m_open);
    setTabOrder(m_open, m_use);

    connect(m_use, &QCheckBox::toggled, this,
        [this](bool on) { m_setting.useAsDestinationFolderCheckBox.checked = on; });
    connect(m_open, &QPushButton::clicked, this, &DestinationOptionsView::openRequested);
    connect(m_choose, &QPushButton::clicked, this, &DestinationOptionsView::chooseRequested);
    connect(m_dropBox, &FolderDropBox::folderDropped, this, &DestinationOptionsView::refresh);
    refresh();
}

void DestinationOptionsView::refresh()
{
    m_path->setText(m_setting.destinationPathTextField.text);
    m_path->setToolTip(m_setting.destinationPathTextField.toolTip);
    m_path->setCursorPosition(m_path->text().size()); // the folder's own name stays in view
    const QSignalBlocker blocker(m_use);
    m_use->setChecked(m_setting.useAsDestinationFolderCheckBox.checked);
    m_use->setEnabled(m_setting.useAsDestinationFolderCheckBox.enabled);
    m_open->setEnabled(m_setting.openDestinationButton.enabled);
}

void DestinationOptionsView::setChooseButtonVisible(bool visible)
{
    m_choose->setVisible(visible);
}
