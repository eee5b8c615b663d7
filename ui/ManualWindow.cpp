// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManualWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

ManualWindow::ManualWindow(const QString& manualFile, const QString& note, QWidget* parent)
    : QDialog(parent)
    , m_note(new QLabel(note, this))
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("manualWindow"));
    //% "Kestrane User Manual"
    setWindowTitle(qtTrId("ManualWindowTitle"));
    // A window of its own beside the main one, not a sheet: the user reads while working.
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);

    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setVisible(!note.isEmpty());

    // The manual's links lead to its own sections; nothing outside it is opened from here (no
    // browser could show it anyway).
    m_browser->setOpenLinks(false);
    m_browser->setSource(QUrl::fromLocalFile(manualFile), QTextDocument::HtmlResource);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (link.hasFragment()
            && (link.isRelative() || link.matches(m_browser->source(), QUrl::RemoveFragment)))
            m_browser->scrollToAnchor(link.fragment());
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);
    resize(760, 820);
}
