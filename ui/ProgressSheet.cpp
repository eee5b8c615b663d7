// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressSheet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

ProgressSheet::ProgressSheet(QWidget* window, std::atomic<bool>& cancelRequest)
    : QDialog(window)
    , m_cancelRequest(cancelRequest)
    , m_bar(new QProgressBar(this))
    , m_status(new QLabel(this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
{
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(420);
    m_bar->setTextVisible(false);
    // Long file names are cut in the middle rather than widening the sheet.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setMinimumWidth(380);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressSheet::cancelConversion);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
}

void ProgressSheet::BeginProgressSheet(bool indeterminate)
{
    if (indeterminate) {
        m_bar->setRange(0, 0); // busy indicator
    } else {
        m_bar->setRange(0,
            static_cast<int>(std::clamp<int64_t>(
                numOfFilesForConversion + 2, 1, std::numeric_limits<int>::max())));
        m_bar->setValue(0);
    }
    m_status->clear();
    m_cancel->setEnabled(true);
    open();
}

void ProgressSheet::EndProgressSheet(bool stopAnimation)
{
    if (stopAnimation)
        m_bar->setRange(0, 1);
    hide();
    m_status->clear();
}

void ProgressSheet::step()
{
    if (m_bar->maximum() > 0 && m_bar->value() < m_bar->maximum())
        m_bar->setValue(std::max(m_bar->value(), 0) + 1);
}

void ProgressSheet::ChangeProgressStatus(int64_t code)
{
    switch (code) {
    case 1:
    case 3: {
        if (code == 3)
            ++fileProcessingIndex;
        const QString name = code == 3 ? currentProcessingPDFFileName : QString();
        //% "Resizing %1 of %2 %3"
        const QString line = qtTrId("Resizing")
                                 .arg(fileProcessingIndex)
                                 .arg(numOfFilesForConversion)
                                 .arg(name)
                                 .trimmed();
        m_status->setText(
            m_status->fontMetrics().elidedText(line, Qt::ElideMiddle, m_status->width()));
        m_status->setToolTip(line);
        step();
        break;
    }
    case 0:
    case 2:
    case 4:
    case 5:
        step();
        break;
    default:
        break;
    }
}

void ProgressSheet::ChangeProgressStatusWhileAdding(int64_t code)
{
    if (code == 0) {
        ++numOfFilesForConversion;
        step();
    } else if (code == 3) {
        ++fileProcessingIndex;
    }
    //% "Added %1 image%2 of %3 item%4 found"
    m_status->setText(qtTrId("Adding")
                          .arg(fileProcessingIndex)
                          .arg(fileProcessingIndex > 1 ? QStringLiteral("s") : QString())
                          .arg(numOfFilesForConversion)
                          .arg(numOfFilesForConversion > 1 ? QStringLiteral("s") : QString()));
}

void ProgressSheet::cancelConversion()
{
    m_cancelRequest = true;
    m_cancel->setEnabled(false);
}

void ProgressSheet::reject()
{
    if (m_cancel->isEnabled())
        cancelConversion();
}
