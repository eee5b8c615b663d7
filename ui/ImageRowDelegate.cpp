// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageRowDelegate.h"

#include "ThumbnailLoader.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// The space around the thumbnail and the text, in device-independent pixels.
constexpr int kPadding = 2;

QIcon placeholderIcon()
{
    // Built once, on the first paint that needs it; the style's file icon stands in when the theme
    // has no image icon.
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("image-x-generic"),
        QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    return icon;
}

} // namespace

ImageRowDelegate::ImageRowDelegate(QTableView* view, int column, ThumbnailLoader* loader)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_viewport(view->viewport())
    , m_column(column)
    , m_loader(loader)
{
    const int lineHeight = view->fontMetrics().height();
    // Two text lines plus three paddings, and never under 40: a 17-pixel line gives 34 + 6 = 40.
    view->verticalHeader()->setDefaultSectionSize(std::max(40, 2 * lineHeight + 3 * kPadding));
    view->setItemDelegateForColumn(column, this);
    // The viewport's resizes and shows change which rows are visible.
    view->viewport()->installEventFilter(this);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &ImageRowDelegate::scheduleVisibleUpdate);
    if (QAbstractItemModel* model = view->model()) {
        // Any insertion, removal, move, relayout or reset can change which files fall in the
        // visible rows.
        connect(model, &QAbstractItemModel::rowsInserted, this,
            &ImageRowDelegate::scheduleVisibleUpdate);
        connect(model, &QAbstractItemModel::rowsRemoved, this,
            &ImageRowDelegate::scheduleVisibleUpdate);
        connect(
            model, &QAbstractItemModel::rowsMoved, this, &ImageRowDelegate::scheduleVisibleUpdate);
        connect(model, &QAbstractItemModel::layoutChanged, this,
            &ImageRowDelegate::scheduleVisibleUpdate);
        connect(
            model, &QAbstractItemModel::modelReset, this, &ImageRowDelegate::scheduleVisibleUpdate);
    }
    if (loader) {
        connect(loader, &ThumbnailLoader::thumbnailsReady, this,
            [this] { m_view->viewport()->update(); });
    }
}

int ImageRowDelegate::thumbnailSide() const
{
    // A 40-pixel row gives 40 − 4 = 36; the side never goes below 16.
    return std::max(16, m_view->verticalHeader()->defaultSectionSize() - 2 * kPadding);
}

void ImageRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The cell's display text is the file's path; text and icon are then cleared so that the style
    // draws only the background, selection and focus.
    const QString path = opt.text;
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    // The row's background, selection and focus as the style draws them.
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const int side = thumbnailSide();
    const QRect box(
        opt.rect.left() + kPadding, opt.rect.top() + (opt.rect.height() - side) / 2, side, side);
    // The device pixel ratio, so that thumbnails are asked for at the screen's resolution.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const ThumbnailLoader::Pixels* pixels = nullptr;
    if (ThumbnailLoader* loader = m_loader.data()) {
        // A 36-pixel side at ratio 1.5 asks for ceil(54) = 54 device pixels, kept within 1 to 256;
        // the loader is told only when the side changes.
        const int deviceSide = std::clamp(static_cast<int>(std::ceil(side * ratio)), 1, 256);
        if (loader->displaySide() != deviceSide)
            loader->setDisplaySide(deviceSide);
        pixels = loader->thumbnail(path);
        // On a miss, the thumbnail is asked for and the placeholder is drawn until thumbnailsReady
        // repaints the view.
        if (!pixels)
            loader->request(path);
    }
    if (pixels && pixels->width > 0 && pixels->height > 0) {
        // Wraps the loader's RGBA bytes without copying: four bytes a pixel, with rows width × 4
        // bytes apart.
        const QImage image(reinterpret_cast<const uchar*>(pixels->rgba.constData()), pixels->width,
            pixels->height, pixels->width * 4, QImage::Format_RGBA8888);
        // Back to logical pixels (54 at ratio 1.5 gives 36); a thumbnail larger than the box is
        // scaled down with its aspect kept, and a smaller one is never scaled up.
        QSizeF size(pixels->width / ratio, pixels->height / ratio);
        if (size.width() > side || size.height() > side)
            size.scale(side, side, Qt::KeepAspectRatio);
        const QRectF target(box.left() + (side - size.width()) / 2,
            box.top() + (side - size.height()) / 2, size.width(), size.height());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image);
        painter->restore();
    } else {
        // The placeholder takes two thirds of the box, centred: a 36-pixel box gives a 24-pixel
        // icon set 6 pixels in.
        const int iconSide = side * 2 / 3;
        placeholderIcon().paint(painter,
            QRect(box.left() + (side - iconSide) / 2, box.top() + (side - iconSide) / 2, iconSide,
                iconSide));
    }

    // The name, and the folder dimmed below it.
    const QFileInfo info(path);
    // The text starts past the thumbnail, with one padding left of it and two after.
    const QRect text = opt.rect.adjusted(side + 3 * kPadding, kPadding, -kPadding, -kPadding);
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group
        = opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    QColor textColour
        = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QFontMetrics metrics(opt.font);
    const int lineHeight = metrics.height();
    // Both lines are centred together in the cell; when the cell is too short for them, they start
    // at its top.
    const int top = text.top() + std::max(0, (text.height() - 2 * lineHeight) / 2);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(textColour);
    painter->drawText(QRect(text.left(), top, text.width(), lineHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(info.fileName(), Qt::ElideMiddle, text.width()));
    // The folder line uses the same colour at 60% opacity, which dims it on both selected and
    // unselected rows.
    textColour.setAlphaF(0.6f);
    painter->setPen(textColour);
    painter->drawText(QRect(text.left(), top + lineHeight, text.width(), lineHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(info.path(), Qt::ElideMiddle, text.width()));
    painter->restore();
}

QSize ImageRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Every row takes the height set in the constructor, whatever the base size hint says.
    size.setHeight(m_view->verticalHeader()->defaultSectionSize());
    return size;
}

bool ImageRowDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // Compared without asking the view: the viewport still has events while the view is being
    // destroyed, when the view is no longer one.
    if (watched != m_viewport)
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        scheduleVisibleUpdate();
    // False, so that the viewport still handles the resize or show itself.
    return false;
}

void ImageRowDelegate::scheduleVisibleUpdate()
{
    // Already queued: the pending pass will read the visible range as it stands then.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    // The zero-delay timer runs after the events now queued, when the view has taken its new rows
    // and scroll position; with this as the context, the call is dropped if the delegate is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_updateScheduled = false;
        updateVisibleFiles();
    });
}

void ImageRowDelegate::updateVisibleFiles()
{
    ThumbnailLoader* loader = m_loader.data();
    QAbstractItemModel* model = m_view->model();
    if (!loader || !model)
        return;
    const int rows = model->rowCount();
    int first = m_view->rowAt(0);
    int last = m_view->rowAt(m_view->viewport()->height() - 1);
    // rowAt() gives −1 where no row lies. At the top, that means the list starts at row 0; at the
    // bottom, the rows end above the viewport's edge, so the list runs to the last row. Example: 3
    // rows in a tall viewport give first = 0 and last = 2.
    if (first < 0)
        first = 0;
    if (last < 0)
        last = rows - 1;
    QStringList files;
    // The row < rows check keeps the loop inside the model; an empty model gives last = −1 and an
    // empty list.
    for (int row = first; row <= last && row < rows; ++row)
        files << model->index(row, m_column).data(Qt::DisplayRole).toString();
    loader->setVisibleFiles(files);
}
