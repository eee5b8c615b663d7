// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressSheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <limits>

ProgressSheet::ProgressSheet(QWidget* window, std::atomic<bool>& cancelRequest)
    : QFrame(window)
    , m_cancelRequest(cancelRequest)
    , m_bar(new QProgressBar(this))
    , m_status(new QLabel(this))
    , m_cancel(new QPushButton(qtTrId("DiscardButtonTitle1"), this))
{
    setObjectName(QStringLiteral("exportProgressSheet"));
    setFrameShape(QFrame::StyledPanel);
    m_bar->setTextVisible(false);
    // Long file names are cut rather than widening the window.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressSheet::cancelConversion);
    // A shortcut of a hidden widget is off, so Escape means Cancel only while work is shown.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &ProgressSheet::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_bar, 0, 0);
    layout->addWidget(m_cancel, 0, 1);
    layout->addWidget(m_status, 1, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    hide();
}

void ProgressSheet::BeginProgressSheet(bool indeterminate)
{
    if (indeterminate) {
        m_bar->setRange(0, 0); // busy indicator
    } else {
        m_bar->setRange(0,
            static_cast<int>(
                std::clamp<int64_t>(numOfFilesForConversion, 1, std::numeric_limits<int>::max())));
        m_bar->setValue(0);
    }
    m_status->clear();
    m_cancel->setEnabled(true);
    show();
    Q_EMIT workBegun(indeterminate);
}

void ProgressSheet::EndProgressSheet(bool stopAnimation)
{
    if (stopAnimation)
        m_bar->setRange(0, 1);
    hide();
    m_status->clear();
    Q_EMIT workEnded();
}

void ProgressSheet::step()
{
    if (m_bar->maximum() > 0 && m_bar->value() < m_bar->maximum())
        m_bar->setValue(std::max(m_bar->value(), 0) + 1);
}

void ProgressSheet::showConversionLine()
{
    // The count comes first and stays whole: a long file name is cut at its end.
    const QLocale locale;
    const QString done = locale.toString(static_cast<qlonglong>(fileProcessingIndex));
    const QString total = locale.toString(static_cast<qlonglong>(numOfFilesForConversion));
    const QString line = currentProcessingPDFFileName.isEmpty()
        //% "%1 of %2 done"
        ? qtTrId("ResizingDone").arg(done, total)
        //% "%1 of %2 done, resizing %3"
        : qtTrId("Resizing").arg(done, total, currentProcessingPDFFileName);
    m_status->setText(m_status->fontMetrics().elidedText(line, Qt::ElideRight, m_status->width()));
    m_status->setToolTip(line);
}

void ProgressSheet::ChangeProgressStatus(int64_t code)
{
    switch (code) {
    case 1:
        currentProcessingPDFFileName.clear();
        showConversionLine();
        break;
    case 3:
        showConversionLine();
        break;
    case 4:
        ++fileProcessingIndex;
        step();
        showConversionLine();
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
    // Two counts, each with its own plural: the items found go into the sentence of the images.
    //% "%Ln item(s) found"
    const QString found = qtTrId("AddingFound", static_cast<int>(numOfFilesForConversion));
    //% "Added %Ln image(s) of %1"
    m_status->setText(qtTrId("Adding", static_cast<int>(fileProcessingIndex)).arg(found));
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
