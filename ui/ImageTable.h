// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The image list as the main window shows it: the model that owns the list, the drag data of its
// rows, and the table view. Rows dragged within the table reorder the list, files dropped on it
// are reported for adding, and rows dragged out to a file manager are converted lazily, when the
// target asks for the files. Everything here runs on the main thread.

#include "ImageListEntry.h"
#include "ImageListModel.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QDrag;

// The private format of rows dragged within the table. It carries no data: the rows and entries
// travel in the PromisedFilesMimeData object itself.
inline constexpr char kRowDragFormat[] = "XYZ-Photo";

// Converts dragged entries into files (in a staging folder) and returns their URLs; an empty list
// when nothing was written. Runs on the main thread, at the moment the drop target asks.
using DragOutProvider = std::function<QList<QUrl>(const std::vector<ImageListEntry>&)>;

// The data of rows dragged from the table: the rows and a snapshot of their entries. A file
// manager that takes the drop asks for "text/uri-list", which runs the provider once; asking
// which formats exist never converts anything.
class PromisedFilesMimeData : public QMimeData {
    Q_OBJECT

public:
    // `rows` ascending and unique, `entries` their entries in the same order. `partial`: fewer
    // rows than the list holds, so the drag can reorder the list (offers kRowDragFormat).
    // `source` is the model the rows come from.
    PromisedFilesMimeData(QList<int> rows, std::vector<ImageListEntry> entries, bool partial,
        const QAbstractItemModel* source);

    const QList<int>& draggedRows() const { return m_rows; }
    const std::vector<ImageListEntry>& draggedEntries() const { return m_entries; }
    bool isPartial() const { return m_partial; }
    // The model the rows were dragged from; null once it is gone.
    const QAbstractItemModel* sourceModel() const { return m_source.data(); }

    // Set before the drag starts. Without one, the drag offers no files.
    void setDragOutProvider(DragOutProvider provider);
    // Offers `format` too; `producer` runs each time its data is asked for (not cached).
    void addLazyFormat(const QString& format, std::function<QByteArray()> producer);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType preferredType) const override;

private:
    QList<QUrl> promisedUrls() const;

    QList<int> m_rows;
    std::vector<ImageListEntry> m_entries;
    bool m_partial;
    QPointer<const QAbstractItemModel> m_source;
    DragOutProvider m_provider;
    std::map<QString, std::function<QByteArray()>> m_lazyFormats;
    // The provider's result, kept so that repeated requests convert once.
    mutable std::optional<QList<QUrl>> m_urls;
};

// The image list: row n is entry n. Column 0 shows the path, column 1 the size in pixels.
class ImageTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        ImageURLColumn = 0,
        SizeColumn = 1,
    };

    explicit ImageTableModel(QObject* parent = nullptr);

    const std::vector<ImageListEntry>& imageListViewContents() const { return m_entries; }

    // Inserts the batch as one block at `index` (negative: at the start; beyond the end: at the
    // end) and returns the row of its first entry.
    int64_t insertEntries(std::vector<ImageListEntry> batch, int64_t index);
    // Removes the given rows (any order; duplicates and rows out of range are ignored), each
    // contiguous range as one block. Many scattered ranges are removed as one reset instead,
    // which clears the view's selection: the caller selects afresh after removing.
    void removeRowsAt(QList<int> rows);
    void removeAll();

    // Column 0 sorts by name, column 1 by size (the key follows the width/height cycle of
    // sortedBywidthFlag); the order is stable. Any other column changes nothing; -1 (no sort
    // column) also forgets the sort descriptor. A sort is a layout change: selections and the
    // current row stay on their entries.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Which size a size sort uses next; true at start.
    bool sortedBywidthFlag = true;
    // The last sort by a column; none before the first. Newly added batches are ordered by it.
    std::optional<ListSortDescriptor> sortDescriptor() const { return m_sortDescriptor; }

    // Moves the entries of `draggedRows` (out-of-range rows and duplicates ignored) as one block,
    // in ascending row order, to the gap before `dropRow` (clamped to 0..rowCount()). Returns the
    // rows the moved entries now occupy, ascending. Rows 0 and 1 of five dropped at 4 end at 2, 3.
    // Persistent indexes (a view's selection) follow their entries.
    QList<int> moveRows(QList<int> draggedRows, int dropRow);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    // A PromisedFilesMimeData of the indexes' rows (ascending, unique); null without rows.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Rows of a partial drag from this model: taken between rows (row -1 on the root is the end),
    // refused on a row. A drag of every row from this model: refused. Anything else: taken when
    // it offers URLs (their data is not read here, so hovering never makes a source render them).
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) const override;
    // Rows from this model are moved (rowsMoved reports their new rows). Other drops report the
    // local files among their URLs with filesDropped and the row to add them at (between rows:
    // that row; on a row: that row; below the last row: rowCount()); false without local files.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;

    // While locked (work on the list is in progress) the model takes no drop at all and the
    // view starts no drag; sorting and selecting stay possible.
    void setLocked(bool locked) { m_locked = locked; }
    bool locked() const { return m_locked; }

Q_SIGNALS:
    void rowsMoved(QList<int> rows);
    // Files and folders to add at `row`; the window runs the adding.
    void filesDropped(QStringList paths, int row);

private:
    bool isOwnDrag(const QMimeData* data) const;
    QList<int> currentRowsOf(const PromisedFilesMimeData& drag) const;
    // Puts old row order[n] at row n, as one layout change.
    void reorder(const std::vector<int>& order, LayoutChangeHint hint);

    std::vector<ImageListEntry> m_entries;
    std::optional<ListSortDescriptor> m_sortDescriptor;
    bool m_locked = false;
};

// The table of the main window. Sorting starts only on a header click; rows drag out as files
// and within the table as a reorder.
class ImageTableView : public QTableView {
    Q_OBJECT

public:
    explicit ImageTableView(QWidget* parent = nullptr);

    // Also sizes the columns and follows the model's row moves (when it is an ImageTableModel).
    void setModel(QAbstractItemModel* model) override;

    // The selected rows, ascending.
    QList<int> selectedRowNumbers() const;
    // The most recently selected row (the current row when it is selected, else the highest
    // selected row); -1 without a selection.
    int lastSelectedRow() const;

    // After removing: selects exactly `row` (-1: the first, past the end: the last); nothing in
    // an empty table.
    void SelectRowStartingAtRow(int64_t row);
    // After adding `count` rows at `row` (-1: the first): selects them, or the last row when
    // `row` does not exist, and scrolls the first selected row into view.
    void SelectRowStartingAtRowWithCount(int64_t row, int64_t count);

    // The hint shown while the table is empty.
    void setPlaceholderText(const QString& text);
    QString placeholderText() const { return m_placeholderText; }

Q_SIGNALS:
    void revealRequested();
    void selectionChangedRows();
    // Right before a drag of rows starts: the window sets the provider and extra formats.
    void dragStarting(QDrag* drag, PromisedFilesMimeData* data);

protected:
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void selectionChanged(
        const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void selectRows(int first, int count);

    QMetaObject::Connection m_rowsMovedConnection;
    QString m_placeholderText;
};
