// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The user manual in a window of the program's own, for when no web browser opens it: the shipped
// HTML file in a text browser, under a line that says why it is shown here. Main thread only.

#include <QDialog>

class QLabel;
class QTextBrowser;

class ManualWindow : public QDialog {
    Q_OBJECT

public:
    // Shows `manualFile` (an HTML file); `note` goes above it, hidden when empty.
    ManualWindow(const QString& manualFile, const QString& note, QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    QLabel* noteLabel() const { return m_note; }

private:
    QLabel* m_note;
    QTextBrowser* m_browser;
};
