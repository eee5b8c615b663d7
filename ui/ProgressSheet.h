// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The progress sheet shown on the main window while images are added to the list or converted:
// a bar, one status line and Cancel. Workers never touch it: they hand each call to the main
// thread and wait, so status lines appear in the order of the work. Main thread only.

#include <QDialog>
#include <atomic>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressSheet : public QDialog {
    Q_OBJECT

public:
    // `cancelRequest` is the run's cancel flag, read by the workers; it must outlive the sheet.
    ProgressSheet(QWidget* window, std::atomic<bool>& cancelRequest);

    // A conversion: the number of files of the run and the name of the file begun, set by the
    // run before the calls below. While adding: the found and the added counts.
    int64_t numOfFilesForConversion = 0;
    int64_t fileProcessingIndex = 0;
    QString currentProcessingPDFFileName;

    // Shows the sheet: an indeterminate, animated bar while adding; otherwise an empty bar of
    // numOfFilesForConversion + 2 steps. Empties the status line and enables Cancel.
    void BeginProgressSheet(bool indeterminate);
    // Hides the sheet and empties the status line.
    void EndProgressSheet(bool stopAnimation);
    // Conversion codes: 1 run begun, 3 file begun (counts it), 0, 2, 4 and 5 one step; other
    // codes change nothing.
    void ChangeProgressStatus(int64_t code);
    // Adding codes: 0 an item found, 3 an entry made; the line shows both counts.
    void ChangeProgressStatusWhileAdding(int64_t code);
    // Cancel: sets the flag and disables the button until the next BeginProgressSheet.
    void cancelConversion();

    QProgressBar* conversionProgressIndicator() const { return m_bar; }
    QLabel* conversionProgressStaticText() const { return m_status; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    // Escape and the window's close button act as Cancel; the sheet closes when the work ends.
    void reject() override;

private:
    void step();

    std::atomic<bool>& m_cancelRequest;
    QProgressBar* m_bar;
    QLabel* m_status;
    QPushButton* m_cancel;
};
