// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The preview of the reference row: its output as the current options will write it (rendered
// by a worker process at the pane's size), beside or instead of the original, with what will be
// written (pixel size, resolution, format, and the file size measured by encoding it) and where
// a Resize of the selection and a Resize All would put it, with the conflicts a run would meet.
// The pane asks its input source for the window's state a moment after the last change, so that
// typing in a field renders once; results of older requests are dropped. Main thread.

#include "ImageListEntry.h"
#include "OptionsCapture.h"
#include "PreviewRenderer.h"
#include "RenamePattern.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QToolButton;
class PreviewCanvas;

// The window's state that decides the preview.
struct PreviewInputs {
    std::vector<ImageListEntry> list; // the whole list, in list order
    std::vector<int64_t> selectedRows;
    int64_t referenceRow = -1; // the reference image's row; -1 for none
    ConversionControlsSnapshot controls;
    RenameSettings rename;
    // The run's folder; none when each run asks for one.
    std::optional<std::filesystem::path> destination;
    bool maintainDirectory = false;
    bool overwrite = false;
};

class PreviewPane : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Result, Original, SideBySide };

    explicit PreviewPane(
        QWidget* parent = nullptr, std::filesystem::path workerProgram = WorkerExecutablePath());
    ~PreviewPane() override;

    // Where the pane reads the window's state when it updates.
    void setInputSource(std::function<PreviewInputs()> source);
    // Updates a moment (150 ms) after the last call.
    void schedule();
    // Updates now.
    void updateNow();

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    // What the pane shows, for tests.
    QImage shownResult() const { return m_result; }
    QImage shownOriginal() const { return m_original; }
    QString message() const;
    QString factsText() const;
    // The lines about where the output goes (with their warnings), and the paths they show.
    QString selectionDestinationText() const;
    QString allDestinationText() const;
    QString selectionDestinationPath() const;
    QString allDestinationPath() const;
    uint64_t shownFileSize() const { return m_fileSize; }
    // Waits up to `limit` until no request waits or renders; its answer may still be queued.
    bool waitUntilRendered(std::chrono::milliseconds limit);
    uint64_t requestedGeneration() const { return m_generation; }
    uint64_t shownGeneration() const { return m_shownGeneration; }
    int picturesShown() const { return m_picturesShown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A result of the newest request is on screen (the plan, or the picture and its facts).
    void updated();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void receive(PreviewRendering rendering);
    void showPlan(const PreviewPlan& plan);
    void showPicture(const PreviewRendering& rendering);
    void showMessage(const QString& text, const QString& details = {});
    void clearAll();

    std::unique_ptr<PreviewRenderer> m_renderer;
    std::function<PreviewInputs()> m_source;
    QTimer m_debounce;
    QElapsedTimer m_pendingSince;
    // What decided the picture asked for last, and the one on screen (see updateNow()).
    std::vector<std::string> m_requestedPictureKey;
    std::vector<std::string> m_shownPictureKey;
    Mode m_mode = Mode::Result;
    uint64_t m_generation = 0;
    uint64_t m_shownGeneration = 0;
    int m_picturesShown = 0;
    uint64_t m_fileSize = 0;
    QSize m_renderedSize;
    std::filesystem::path m_originalOf; // the source whose original is shown
    std::filesystem::path m_requestedSource;
    QString m_extension;
    QImage m_result;
    QImage m_original;

    QToolButton* m_resultButton;
    QToolButton* m_originalButton;
    QToolButton* m_bothButton;
    PreviewCanvas* m_canvas;
    QLabel* m_facts;
    QLabel* m_selectionDestination;
    QLabel* m_allDestination;
};
