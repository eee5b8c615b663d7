// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The image column of the list as a photo tool shows it: the file's thumbnail, its name, and
// below it the folder, dimmed (the whole path in the tooltip). Until a thumbnail arrives, and
// when none can be made, the theme's icon for images stands in. The delegate tells the loader
// which files the view shows whenever it scrolls, resizes or its rows change, and repaints as
// thumbnails arrive. Main thread.

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QTableView;
class ThumbnailLoader;

class ImageRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Draws `column` of `view` (which keeps ownership of neither), and sets its rows tall
    // enough for a thumbnail beside two lines of text.
    ImageRowDelegate(QTableView* view, int column, ThumbnailLoader* loader);

    // The side of the thumbnails drawn, in device-independent pixels.
    int thumbnailSide() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Coalesces the visible-range updates of one event loop pass into one.
    void scheduleVisibleUpdate();
    void updateVisibleFiles();

    QTableView* m_view;
    QWidget* m_viewport; // only compared, never called
    int m_column;
    QPointer<ThumbnailLoader> m_loader;
    bool m_updateScheduled = false;
};
