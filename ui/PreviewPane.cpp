// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewPane.h"

#include "DestinationNaming.h"
#include "ReasonTexts.h"
#include "WorkerProtocol.h"

#include <QButtonGroup>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kDebounceMs = 150;

QImage imageOf(const PreviewPixels& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0
        || pixels.rgba.size() != size_t(pixels.width) * size_t(pixels.height) * 4)
        return {};
    return QImage(reinterpret_cast<const uchar*>(pixels.rgba.data()), pixels.width, pixels.height,
        pixels.width * 4, QImage::Format_RGBA8888)
        .copy();
}

QString formatName(const QString& extension)
{
    const QString lower = extension.toLower();
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        return QStringLiteral("JPEG");
    if (lower == QLatin1String("tif") || lower == QLatin1String("tiff"))
        return QStringLiteral("TIFF");
    if (lower == QLatin1String("jp2"))
        return QStringLiteral("JPEG 2000");
    if (lower == QLatin1String("exr"))
        return QStringLiteral("OpenEXR");
    if (lower == QLatin1String("webp"))
        return QStringLiteral("WebP");
    if (lower == QLatin1String("jxl"))
        return QStringLiteral("JPEG XL");
    if (lower == QLatin1String("heic") || lower == QLatin1String("heif"))
        return QStringLiteral("HEIF");
    return extension.toUpper();
}

// A path that may wrap after each separator; the tool tip holds it whole.
QString wrappablePath(const QString& path)
{
    QString text = path.toHtmlEscaped();
    text.replace(QLatin1Char('/'), QStringLiteral("/&#8203;"));
    return text;
}

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

// Draws the result, the original, or both side by side, each fitted to its half and never
// enlarged beyond its own pixels; or a message in place of a picture.
class PreviewCanvas : public QWidget {
public:
    explicit PreviewCanvas(QWidget* parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(120, 90);
    }

    QImage result;
    QImage original;
    PreviewPane::Mode mode = PreviewPane::Mode::Result;
    QString message;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect area = rect().adjusted(6, 6, -6, -6);
        //% "Original"
        const QString originalCaption = qtTrId("PreviewOriginalCaption");
        //% "Result"
        const QString resultCaption = qtTrId("PreviewResultCaption");
        if (mode == PreviewPane::Mode::SideBySide) {
            const int half = (area.width() - 6) / 2;
            drawImage(painter, original, QRect(area.left(), area.top(), half, area.height()),
                originalCaption);
            drawImage(painter, result,
                QRect(area.right() - half + 1, area.top(), half, area.height()), resultCaption);
        } else if (mode == PreviewPane::Mode::Original) {
            drawImage(painter, original, area, QString());
        } else {
            drawImage(painter, result, area, QString());
        }
        if (!message.isEmpty()) {
            painter.setPen(palette().color(QPalette::Text));
            const QRect box = area.adjusted(12, 12, -12, -12);
            QRect bounds = painter.boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, message);
            bounds = bounds.adjusted(-8, -6, 8, 6);
            QColor back = palette().color(QPalette::Base);
            back.setAlpha(220);
            painter.fillRect(bounds, back);
            painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, message);
        }
    }

private:
    void drawImage(QPainter& painter, const QImage& image, QRect area, const QString& caption)
    {
        if (!caption.isEmpty()) {
            const int line = fontMetrics().height();
            painter.setPen(palette().color(QPalette::PlaceholderText));
            painter.drawText(QRect(area.left(), area.bottom() - line + 1, area.width(), line),
                Qt::AlignCenter, caption);
            area.setBottom(area.bottom() - line - 4);
        }
        if (image.isNull() || area.width() <= 0 || area.height() <= 0)
            return;
        const qreal ratio = devicePixelRatioF();
        const QSizeF natural(image.width() / ratio, image.height() / ratio);
        const qreal scale = std::min(
            { qreal(1), area.width() / natural.width(), area.height() / natural.height() });
        const QSizeF size = natural * scale;
        const QRectF target(area.left() + (area.width() - size.width()) / 2,
            area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
        if (image.hasAlphaChannel()) {
            // A checkerboard under transparent parts, as image viewers show them.
            QPixmap tile(16, 16);
            tile.fill(QColor(204, 204, 204));
            QPainter tiles(&tile);
            tiles.fillRect(0, 0, 8, 8, QColor(240, 240, 240));
            tiles.fillRect(8, 8, 8, 8, QColor(240, 240, 240));
            tiles.end();
            painter.fillRect(target, QBrush(tile));
        }
        painter.drawImage(target, image);
    }
};

PreviewPane::PreviewPane(QWidget* parent, std::filesystem::path workerProgram)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("previewPane"));
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &PreviewPane::updateNow);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    m_canvas = new PreviewCanvas(this);
    layout->addWidget(m_canvas, 1);

    auto* side = new QVBoxLayout();
    auto* modes = new QHBoxLayout();
    modes->setSpacing(0);
    auto* group = new QButtonGroup(this);
    auto makeButton = [&](const QString& text, Mode mode) {
        auto* button = new QToolButton(this);
        button->setText(text);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        group->addButton(button);
        modes->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, mode] { setMode(mode); });
        // The chosen view reads bold too: some styles draw a checked button in nearly the
        // colour of an unchecked one under a dark palette.
        connect(button, &QToolButton::toggled, button, [button](bool on) {
            QFont font = button->font();
            font.setBold(on);
            button->setFont(font);
        });
        return button;
    };
    //% "Result"
    m_resultButton = makeButton(qtTrId("PreviewResultButton"), Mode::Result);
    //% "Original"
    m_originalButton = makeButton(qtTrId("PreviewOriginalButton"), Mode::Original);
    //% "Both"
    m_bothButton = makeButton(qtTrId("PreviewBothButton"), Mode::SideBySide);
    m_resultButton->setChecked(true);
    modes->addStretch(1);
    side->addLayout(modes);

    auto makeLabel = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        return label;
    };
    m_facts = makeLabel("previewFacts");
    m_selectionDestination = makeLabel("previewSelectionDestination");
    m_allDestination = makeLabel("previewAllDestination");
    side->addWidget(m_facts);
    side->addWidget(m_selectionDestination);
    side->addWidget(m_allDestination);
    side->addStretch(1);
    auto* sideWidget = new QWidget(this);
    sideWidget->setLayout(side);
    side->setContentsMargins(4, 0, 0, 0);
    sideWidget->setMinimumWidth(180);
    sideWidget->setMaximumWidth(340);
    layout->addWidget(sideWidget, 0);

    m_renderer = std::make_unique<PreviewRenderer>(
        [this](PreviewRendering rendering) {
            // On the renderer's thread: the answer goes to the main thread in the queue.
            QMetaObject::invokeMethod(
                this, [this, rendering = std::move(rendering)]() mutable { receive(rendering); },
                Qt::QueuedConnection);
        },
        std::move(workerProgram));
    clearAll();
}

PreviewPane::~PreviewPane()
{
    // The renderer's thread ends before the widgets it reports to go.
    m_renderer.reset();
}

void PreviewPane::setInputSource(std::function<PreviewInputs()> source)
{
    m_source = std::move(source);
    schedule();
}

void PreviewPane::schedule()
{
    // Each change waits for the next one, but no change waits longer than this for a steady
    // stream of others (the list's rows change while thumbnails arrive, for example).
    constexpr qint64 kLongestWaitMs = 500;
    if (!m_debounce.isActive())
        m_pendingSince.start();
    if (m_pendingSince.elapsed() < kLongestWaitMs)
        m_debounce.start();
}

void PreviewPane::setMode(Mode mode)
{
    m_mode = mode;
    m_resultButton->setChecked(mode == Mode::Result);
    m_originalButton->setChecked(mode == Mode::Original);
    m_bothButton->setChecked(mode == Mode::SideBySide);
    m_canvas->mode = mode;
    m_canvas->update();
}

void PreviewPane::updateNow()
{
    m_debounce.stop();
    if (!m_source)
        return;
    PreviewInputs inputs = m_source();
    if (inputs.referenceRow < 0 || static_cast<size_t>(inputs.referenceRow) >= inputs.list.size()) {
        m_renderer->clear();
        m_generation = 0;
        m_shownPictureKey.clear();
        clearAll();
        return;
    }
    if (m_canvas->width() < 16 || m_canvas->height() < 16) {
        // Folded away: rendered again when it is given room (see resizeEvent).
        m_renderer->clear();
        m_generation = 0;
        m_renderedSize = QSize();
        return;
    }
    const std::filesystem::path source = inputs.list[size_t(inputs.referenceRow)].imageURL;
    OptionField invalid = OptionField::Width;
    const auto request = PreviewRequestFor(inputs.controls, &invalid);

    const qreal ratio = m_canvas->devicePixelRatioF();
    const QSize view = (QSizeF(m_canvas->size()) * ratio).toSize().expandedTo(QSize(64, 48));
    PreviewOrder order;
    order.source = source;
    order.request = request ? *request : ImageConversion {};
    order.viewWidth = view.width();
    order.viewHeight = view.height();
    order.withPicture = request.has_value();
    order.withOriginal = m_originalOf != source || view != m_renderedSize || m_original.isNull();
    m_renderedSize = view;
    m_extension = QString::fromStdString(OutputExtension(source, order.request.options.outputType));
    // What decides the picture: the request, the view, and the file as it is now. When it is
    // the one on screen (only the naming changed), only the plan is made again.
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(source, ec);
    WorkerMessage key = EncodeConvertJob(source.string(), std::string(), order.request, nullptr);
    key.push_back(std::to_string(view.width()) + "x" + std::to_string(view.height()));
    key.push_back(std::to_string(ec ? 0 : modified.time_since_epoch().count()));
    key.push_back(std::to_string(std::filesystem::file_size(source, ec)));
    if (order.withPicture && !order.withOriginal && key == m_shownPictureKey)
        order.withPicture = false;
    m_requestedPictureKey = order.withPicture ? std::move(key) : WorkerMessage();

    PreviewPlanOrder plan;
    plan.list = std::move(inputs.list);
    plan.selectedRows = std::move(inputs.selectedRows);
    plan.referenceRow = inputs.referenceRow;
    plan.destination = std::move(inputs.destination);
    plan.rename = inputs.rename;
    plan.outputType = order.request.options.outputType;
    plan.maintainDirectory = inputs.maintainDirectory;
    plan.overwrite = inputs.overwrite;
    order.plan = std::move(plan);

    if (m_originalOf != source) {
        // Another file: nothing of the last one stays on screen.
        m_result = QImage();
        m_original = QImage();
        m_canvas->result = m_result;
        m_canvas->original = m_original;
        m_originalOf.clear();
    }
    m_requestedSource = source;
    const bool withPicture = order.withPicture;
    m_generation = m_renderer->render(std::move(order));
    if (!request) {
        //% "width"
        QString field = qtTrId("PreviewFieldWidth");
        if (invalid == OptionField::Height) {
            //% "height"
            field = qtTrId("PreviewFieldHeight");
        } else if (invalid == OptionField::Resolution) {
            //% "resolution"
            field = qtTrId("PreviewFieldResolution");
        }
        m_result = QImage();
        m_canvas->result = m_result;
        m_shownPictureKey.clear();
        //% "The %1 is not valid: a run would ask for another value."
        showMessage(qtTrId("PreviewInvalidOption").arg(field));
        m_facts->clear();
    } else if (withPicture && m_result.isNull()) {
        //% "Rendering…"
        showMessage(qtTrId("PreviewRendering"));
    }
}

void PreviewPane::receive(PreviewRendering rendering)
{
    if (rendering.generation != m_generation)
        return; // an answer to an older request
    m_shownGeneration = rendering.generation;
    if (rendering.kind == PreviewRendering::Plan) {
        showPlan(rendering.plan);
    } else {
        m_shownPictureKey = m_requestedPictureKey;
        showPicture(rendering);
        ++m_picturesShown;
    }
    Q_EMIT updated();
}

void PreviewPane::showPlan(const PreviewPlan& plan)
{
    auto describe = [](const QString& title, const std::optional<PlannedDestination>& planned) {
        QString html = QStringLiteral("<b>%1</b> ").arg(title.toHtmlEscaped());
        if (!planned) {
            //% "not in the selection"
            return html + qtTrId("PreviewNotSelected").toHtmlEscaped();
        }
        QString path = pathText(planned->destination);
        if (planned->folderChosenAtRun) {
            //% "(folder chosen at the run)/%1"
            path = qtTrId("PreviewFolderChosenAtRun").arg(path);
        }
        html += wrappablePath(path);
        if (planned->runSize > 1) {
            //% "file %1 of %2"
            html += QStringLiteral("<br><small>%1</small>")
                        .arg(qtTrId("PreviewRunPosition")
                                 .arg(QLocale().toString(qulonglong(planned->position + 1)),
                                     QLocale().toString(qulonglong(planned->runSize)))
                                 .toHtmlEscaped());
        }
        const QString warning = QStringLiteral("<br><span style=\"color:#d9534f\">⚠ %1</span>");
        if (planned->replacesSource) {
            //% "replaces its own source file"
            html += warning.arg(qtTrId("PreviewReplacesSource").toHtmlEscaped());
        }
        if (!planned->sameFileSources.empty()) {
            QStringList names;
            for (const auto& other : planned->sameFileSources)
                names << QString::fromStdString(other.filename().string());
            //% "%n other file(s) write the same file: %1"
            html += warning.arg(qtTrId("PreviewSameFile", int(names.size()))
                                    .arg(names.join(QStringLiteral(", ")))
                                    .toHtmlEscaped());
        }
        return html;
    };
    //% "Resize:"
    m_selectionDestination->setText(describe(qtTrId("PreviewResizeTitle"), plan.selection));
    m_selectionDestination->setToolTip(
        plan.selection ? pathText(plan.selection->destination) : QString());
    //% "Resize All:"
    m_allDestination->setText(describe(qtTrId("PreviewResizeAllTitle"), plan.all));
    m_allDestination->setToolTip(plan.all ? pathText(plan.all->destination) : QString());
}

void PreviewPane::showPicture(const PreviewRendering& rendering)
{
    if (!rendering.ok) {
        m_fileSize = 0;
        m_result = QImage();
        m_canvas->result = m_result;
        m_facts->clear();
        //% "This file cannot be resized: %1"
        showMessage(qtTrId("PreviewFailed").arg(ReasonText(rendering.reason)),
            QString::fromStdString(rendering.details));
        return;
    }
    const PreviewResult& result = rendering.result;
    m_fileSize = result.fileSize;
    const qreal ratio = m_canvas->devicePixelRatioF();
    m_result = imageOf(result.output);
    m_result.setDevicePixelRatio(ratio);
    if (QImage original = imageOf(result.original); !original.isNull()) {
        m_original = original;
        m_original.setDevicePixelRatio(ratio);
        m_originalOf = m_requestedSource;
    }
    m_canvas->result = m_result;
    m_canvas->original = m_original;
    //% "%1 × %2 pixels"
    QString facts = QStringLiteral("<b>%1</b>")
                        .arg(qtTrId("PreviewPixelSize")
                                 .arg(QLocale().toString(result.pixelsWide),
                                     QLocale().toString(result.pixelsHigh)));
    //% "%1 dpi"
    facts += QStringLiteral("<br>")
        + qtTrId("PreviewResolution").arg(QLocale().toString(qRound(result.dpi)));
    facts += QStringLiteral(" · ") + formatName(m_extension).toHtmlEscaped();
    //% "%1 when written"
    facts += QStringLiteral("<br>")
        + qtTrId("PreviewFileSize")
              .arg(QLocale().formattedDataSize(
                  static_cast<qint64>(result.fileSize), 1, QLocale::DataSizeTraditionalFormat))
              .toHtmlEscaped();
    m_facts->setText(facts);
    //% "%1 bytes"
    m_facts->setToolTip(
        qtTrId("PreviewFileSizeBytes").arg(QLocale().toString(qulonglong(result.fileSize))));
    if (!result.viewError.empty()) {
        //% "The output is written, but cannot be shown here: %1"
        showMessage(qtTrId("PreviewNotShown").arg(ReasonText(result.viewError)));
    } else {
        showMessage(QString());
    }
}

void PreviewPane::showMessage(const QString& text, const QString& details)
{
    m_canvas->message = text;
    m_canvas->setToolTip(details);
    m_canvas->update();
}

void PreviewPane::clearAll()
{
    m_fileSize = 0;
    m_result = QImage();
    m_original = QImage();
    m_originalOf.clear();
    m_canvas->result = m_result;
    m_canvas->original = m_original;
    m_facts->clear();
    m_facts->setToolTip(QString());
    m_selectionDestination->clear();
    m_allDestination->clear();
    //% "Select a photo to see how it will be written."
    showMessage(qtTrId("PreviewNoSelection"));
}

QString PreviewPane::message() const
{
    return m_canvas->message;
}

QString PreviewPane::factsText() const
{
    return m_facts->text();
}

QString PreviewPane::selectionDestinationText() const
{
    return m_selectionDestination->text();
}

QString PreviewPane::allDestinationText() const
{
    return m_allDestination->text();
}

QString PreviewPane::selectionDestinationPath() const
{
    return m_selectionDestination->toolTip();
}

QString PreviewPane::allDestinationPath() const
{
    return m_allDestination->toolTip();
}

bool PreviewPane::waitUntilRendered(std::chrono::milliseconds limit)
{
    return m_renderer->waitUntilIdle(limit);
}

QSize PreviewPane::sizeHint() const
{
    return { 520, 240 };
}

QSize PreviewPane::minimumSizeHint() const
{
    return { 320, 140 };
}

void PreviewPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    schedule();
}

void PreviewPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size is rendered anew only when it is clearly larger or smaller than the last.
    const QSize view = (QSizeF(m_canvas->size()) * m_canvas->devicePixelRatioF()).toSize();
    if (std::abs(view.width() - m_renderedSize.width()) > 48
        || std::abs(view.height() - m_renderedSize.height()) > 48)
        schedule();
}
