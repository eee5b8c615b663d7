// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The progress panel shown in the main window while images are added to the list or converted:
// a bar, one status line and Cancel. It blocks nothing by itself: the window stays free to
// scroll and select while it is shown, and disables the commands that would change the work.
// Escape anywhere in its window acts as Cancel while it is shown. Workers never touch it: they
// hand each call to the main thread and wait, so status lines appear in the order of the work.
// Main thread only.

#include <QFrame>
#include <atomic>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressSheet : public QFrame {
    Q_OBJECT

public:
    // `cancelRequest` is the run's cancel flag, read by the workers; it must outlive the sheet.
    // The sheet is a hidden child of `window`, to be placed in its layout.
    ProgressSheet(QWidget* window, std::atomic<bool>& cancelRequest);

    // A conversion: the number of files of the run, the number of files ended, and the name of
    // the file last begun, set by the run before the calls below. While adding: the found and
    // the added counts.
    int64_t numOfFilesForConversion = 0;
    int64_t fileProcessingIndex = 0;
    QString currentProcessingPDFFileName;

    // Shows the sheet: an indeterminate, animated bar while adding; otherwise an empty bar of
    // numOfFilesForConversion steps. Empties the status line and enables Cancel.
    void BeginProgressSheet(bool indeterminate);
    // Hides the sheet and empties the status line.
    void EndProgressSheet(bool stopAnimation);
    // Conversion codes: 1 run begun (no file named), 3 file begun (names it), 4 file ended
    // (written or failed: counts it and moves the bar one step); other codes change nothing.
    // The line says how many files are done, so a full bar means every file has ended.
    void ChangeProgressStatus(int64_t code);
    // Adding codes: 0 an item found, 3 an entry made; the line shows both counts.
    void ChangeProgressStatusWhileAdding(int64_t code);
    // Cancel: sets the flag and disables the button until the next BeginProgressSheet.
    void cancelConversion();
    // Escape: Cancel, unless the work is already being cancelled. The sheet hides when the work
    // ends.
    void reject();

Q_SIGNALS:
    // The sheet was shown for adding (`adding`) or for a conversion, and hidden again: the
    // window follows them to disable and enable what would change the work.
    void workBegun(bool adding);
    void workEnded();

public:
    QProgressBar* conversionProgressIndicator() const { return m_bar; }
    QLabel* conversionProgressStaticText() const { return m_status; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void step();
    void showConversionLine();

    std::atomic<bool>& m_cancelRequest;
    QProgressBar* m_bar;
    QLabel* m_status;
    QPushButton* m_cancel;
};
