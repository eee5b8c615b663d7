// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageTable.h"

#include <QDrag>
#include <QFile>
#include <QHeaderView>
#include <QItemSelection>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <numeric>
#include <set>

namespace {

// The URL-list format a file manager reads. PromisedFilesMimeData fills it from the provider's
// result, and the model lists it among the types it accepts.
const QString kUriListFormat = QStringLiteral("text/uri-list");

// Above this many separate ranges a removal resets the model: one signal per range would make
// the view and the selection do work for each of them.
constexpr size_t kMaxRemovalBlocks = 64;

// Turns the path's native byte string into a QString with QFile's file-name decoding, so the table
// shows the path in the local file-name encoding.
QString pathText(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Two entries match when path, parent folder name, width, height and resolution are all equal.
// currentRowsOf uses this to find a dragged entry again after the list has changed.
bool sameEntry(const ImageListEntry& a, const ImageListEntry& b)
{
    return a.imageURL == b.imageURL && a.parentFolderName == b.parentFolderName
        && a.width == b.width && a.height == b.height && a.resolution == b.resolution;
}

// The rows in range, ascending and unique.
std::vector<int> normalizedRows(const QList<int>& rows, int rowCount)
{
    std::vector<int> result;
    result.reserve(static_cast<size_t>(rows.size()));
    // Out-of-range rows are dropped first. For example, {5, 2, 2, -1, 9} with rowCount 6 keeps {5,
    // 2, 2}, and the sort and unique below turn that into {2, 5}.
    for (int row : rows) {
        if (row >= 0 && row < rowCount)
            result.push_back(row);
    }
    std::sort(result.begin(), result.end());
    // std::unique removes only adjacent duplicates, so it needs the sort before it.
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

} // namespace

// PromisedFilesMimeData

PromisedFilesMimeData::PromisedFilesMimeData(QList<int> rows, std::vector<ImageListEntry> entries,
    bool partial, const QAbstractItemModel* source)
    : m_rows(std::move(rows))
    , m_entries(std::move(entries))
    , m_partial(partial)
    , m_source(source)
{
}

void PromisedFilesMimeData::setDragOutProvider(DragOutProvider provider)
{
    // A new provider discards any cached URLs, so the next request converts with the new provider
    // instead of returning the old result.
    m_provider = std::move(provider);
    m_urls.reset();
}

void PromisedFilesMimeData::addLazyFormat(
    const QString& format, std::function<QByteArray()> producer)
{
    // A second call for the same format replaces the earlier producer.
    m_lazyFormats[format] = std::move(producer);
}

QStringList PromisedFilesMimeData::formats() const
{
    QStringList result;
    // The row format is offered only for partial drags. A drag of every row therefore never
    // carries it, and canDropMimeData refuses it as a reorder.
    if (m_partial)
        result << QString::fromLatin1(kRowDragFormat);
    result << kUriListFormat;
    // Lazy formats come after the URL list, and a name already in the list is not added twice.
    for (const auto& [format, producer] : m_lazyFormats) {
        if (!result.contains(format))
            result << format;
    }
    return result;
}

bool PromisedFilesMimeData::hasFormat(const QString& mimeType) const
{
    // Answers from formats(), so the answer matches the advertised list, including the row format
    // that only partial drags have. QMimeData::hasUrls goes through here, so checking for URLs
    // never runs the provider.
    return formats().contains(mimeType);
}

QList<QUrl> PromisedFilesMimeData::promisedUrls() const
{
    // Once a provider is set, it runs at most once per drag object. Its result is cached even when
    // empty, so a target that asks repeatedly never triggers a second conversion.
    if (!m_urls) {
        // Without a provider nothing is remembered, so that one set later still runs.
        if (!m_provider)
            return {};
        m_urls = m_provider(m_entries);
    }
    return *m_urls;
}

QVariant PromisedFilesMimeData::retrieveData(const QString& mimeType, QMetaType preferredType) const
{
    if (mimeType == kUriListFormat) {
        const QList<QUrl> urls = promisedUrls();
        // With no provider, or nothing written, the answer is an empty QVariant, so the target
        // gets no file list.
        if (urls.isEmpty())
            return {};
        // A byte-array request gets the text/uri-list form: each encoded URL followed by CRLF. Any
        // other requested type gets a list of QUrl values.
        if (preferredType.id() == QMetaType::QByteArray) {
            QByteArray bytes;
            for (const QUrl& url : urls)
                bytes += url.toEncoded() + "\r\n";
            return bytes;
        }
        QVariantList list;
        list.reserve(urls.size());
        for (const QUrl& url : urls)
            list << url;
        return list;
    }
    if (mimeType == QLatin1String(kRowDragFormat))
        return m_partial ? QVariant(QByteArray()) : QVariant();
    const auto lazy = m_lazyFormats.find(mimeType);
    // Unlike the URL list, a lazy producer runs again on every request.
    if (lazy != m_lazyFormats.end() && lazy->second)
        return lazy->second();
    return {};
}

// ImageTableModel

ImageTableModel::ImageTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int64_t ImageTableModel::insertEntries(std::vector<ImageListEntry> batch, int64_t index)
{
    // Example: with 10 entries, index -3 becomes 0 and index 50 becomes 10, and a batch of 3 at 10
    // is announced as rows 10 to 12. An empty batch still returns the clamped row but announces
    // nothing.
    const int64_t at = std::clamp<int64_t>(index, 0, static_cast<int64_t>(m_entries.size()));
    if (batch.empty())
        return at;
    const int first = static_cast<int>(at);
    // beginInsertRows must come before the vector changes and endInsertRows after it, so views and
    // persistent indexes at or after `first` shift down by the batch size.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(batch.size()) - 1);
    InsertEntries(m_entries, std::move(batch), at);
    endInsertRows();
    return at;
}

void ImageTableModel::removeRowsAt(QList<int> rows)
{
    // Removing duplicates and out-of-range rows here gives the range building below ascending,
    // unique rows.
    const std::vector<int> doomed = normalizedRows(rows, rowCount());
    if (doomed.empty())
        return;

    // Contiguous ranges as [first, last].
    std::vector<std::pair<int, int>> ranges;
    // Example: rows {2, 3, 4, 7} give the ranges [2, 4] and [7, 7].
    for (int row : doomed) {
        if (!ranges.empty() && ranges.back().second + 1 == row)
            ranges.back().second = row;
        else
            ranges.emplace_back(row, row);
    }

    if (ranges.size() > kMaxRemovalBlocks) {
        beginResetModel();
        // The reset path marks the doomed rows, then compacts the survivors forward in a single
        // pass, keeping their order.
        std::vector<bool> remove(m_entries.size(), false);
        for (int row : doomed)
            remove[static_cast<size_t>(row)] = true;
        size_t kept = 0;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (!remove[i]) {
                // Until the first removed row, kept equals i, so that prefix is never assigned to
                // itself.
                if (kept != i)
                    m_entries[kept] = std::move(m_entries[i]);
                ++kept;
            }
        }
        m_entries.resize(kept);
        endResetModel();
        return;
    }

    // From the end, so that the rows of the ranges still to go do not shift.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        // Example: the ranges [2, 4] and [7, 7] remove row 7 first, then rows 2 to 4. In the other
        // order, old row 7 would already have moved to row 4.
        beginRemoveRows(QModelIndex(), range->first, range->second);
        // The ranges are inclusive, so the erase ends at second + 1.
        m_entries.erase(m_entries.begin() + range->first, m_entries.begin() + range->second + 1);
        endRemoveRows();
    }
}

void ImageTableModel::removeAll()
{
    // An empty list returns early, because beginRemoveRows with a last row of -1 would announce an
    // invalid range.
    if (m_entries.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
    m_entries.clear();
    endRemoveRows();
}

void ImageTableModel::sort(int column, Qt::SortOrder order)
{
    const bool ascending = order == Qt::AscendingOrder;
    // Only the size column fills `before` and reaches the stable sort at the end. The name column
    // reorders directly and returns.
    std::function<bool(const ImageListEntry&, const ImageListEntry&)> before;
    switch (column) {
    case ImageURLColumn: {
        m_sortDescriptor = ListSortDescriptor { ListSortDescriptor::Key::Name, ascending };
        // Each name's key is made once: comparing names through the collator pair by pair
        // would make a list of 100,000 rows wait.
        const std::vector<size_t> rows = EntriesInNameOrder(m_entries, ascending);
        // EntriesInNameOrder yields old row indexes in their new order, which is the form reorder
        // takes.
        reorder(std::vector<int>(rows.begin(), rows.end()), QAbstractItemModel::VerticalSortHint);
        return;
    }
    case SizeColumn: {
        m_sortDescriptor = ListSortDescriptor { ListSortDescriptor::Key::Size, ascending };
        // This method reads sortedBywidthFlag but never changes it.
        const SizeKey key = SizeKeyForSort(sortedBywidthFlag, ascending);
        // The key and direction are captured by value. CompareEntriesBySize gives a three-way
        // result, and a negative value puts a first.
        before = [key, ascending](const ImageListEntry& a, const ImageListEntry& b) {
            return CompareEntriesBySize(a, b, key, ascending) < 0;
        };
        break;
    }
    case -1:
        // The header shows no sort column: new batches keep their walk order.
        m_sortDescriptor.reset();
        return;
    // Any other column leaves both the order and the descriptor unchanged.
    default:
        return;
    }
    // The same stable order as SortEntriesByName and SortEntriesBySize, as old rows, so that the
    // selection and the current row move with their entries.
    std::vector<int> newOrder(m_entries.size());
    // Row indexes, not entries, are sorted, starting from the identity 0..n-1, because reorder
    // needs each entry's old row.
    std::iota(newOrder.begin(), newOrder.end(), 0);
    // A stable sort keeps entries of equal size in their current relative order.
    std::stable_sort(newOrder.begin(), newOrder.end(), [&](int a, int b) {
        return before(m_entries[static_cast<size_t>(a)], m_entries[static_cast<size_t>(b)]);
    });
    reorder(newOrder, QAbstractItemModel::VerticalSortHint);
}

void ImageTableModel::reorder(const std::vector<int>& order, LayoutChangeHint hint)
{
    // Every persistent index (the view's selection, its current row) follows its entry.
    Q_EMIT layoutAboutToBeChanged({}, hint);
    std::vector<ImageListEntry> reordered;
    reordered.reserve(m_entries.size());
    // newRowOf inverts `order`. For example, order [2, 0, 1] gives newRowOf[2] = 0, newRowOf[0] =
    // 1 and newRowOf[1] = 2, so a persistent index on old row 0 moves to row 1. Each old row must
    // appear in `order` exactly once.
    std::vector<int> newRowOf(m_entries.size());
    for (size_t newRow = 0; newRow < order.size(); ++newRow) {
        const size_t oldRow = static_cast<size_t>(order[newRow]);
        // The entries are moved out, so m_entries holds moved-from values until it is replaced
        // just below.
        reordered.push_back(std::move(m_entries[oldRow]));
        newRowOf[oldRow] = static_cast<int>(newRow);
    }
    m_entries = std::move(reordered);
    // The persistent indexes still carry their old rows at this point, because only the vector has
    // changed. Each keeps its column.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after << this->index(newRowOf[static_cast<size_t>(index.row())], index.column());
    // This must happen between layoutAboutToBeChanged and layoutChanged, so views see the new rows
    // when the layout change completes.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, hint);
}

QList<int> ImageTableModel::moveRows(QList<int> draggedRows, int dropRow)
{
    const std::vector<int> moved = normalizedRows(draggedRows, rowCount());
    if (moved.empty())
        return {};
    const int count = static_cast<int>(moved.size());
    const int drop = std::clamp(dropRow, 0, rowCount());
    const int above
        = static_cast<int>(std::lower_bound(moved.begin(), moved.end(), drop) - moved.begin());
    const int start = drop - above;

    // The new order as old rows: the others in order, with the moved block at `start`.
    std::vector<int> order;
    order.reserve(m_entries.size());
    {
        std::vector<bool> isMoved(m_entries.size(), false);
        for (int row : moved)
            isMoved[static_cast<size_t>(row)] = true;
        for (int row = 0; row < rowCount(); ++row) {
            if (!isMoved[static_cast<size_t>(row)])
                order.push_back(row);
        }
        // Continuing that example with five rows: the other rows are {2, 3, 4}, and inserting {0,
        // 1} at index 2 gives the order {2, 3, 0, 1, 4}.
        order.insert(order.begin() + start, moved.begin(), moved.end());
    }
    reorder(order, QAbstractItemModel::NoLayoutChangeHint);

    QList<int> result;
    result.reserve(count);
    // The moved block is contiguous from `start`. dropMimeData passes it on with rowsMoved, and
    // the view selects it.
    for (int row = start; row < start + count; ++row)
        result << row;
    return result;
}

int ImageTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children, which keeps the model a flat table.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int ImageTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ImageTableModel::data(const QModelIndex& index, int role) const
{
    // The row bound also turns away stale indexes after the list has shrunk.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ImageListEntry& entry = m_entries[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case ImageURLColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return pathText(entry.imageURL);
        break;
    case SizeColumn:
        if (role == Qt::DisplayRole) {
            // Both sizes are printed as doubles with no decimals, so a width of 1920 and a height
            // of 1080 show as "1920 x 1080".
            return QString::asprintf(
                "%.0f x %.0f", static_cast<double>(entry.width), static_cast<double>(entry.height));
        }
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

QVariant ImageTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::InitialSortOrderRole)
        return static_cast<int>(Qt::AscendingOrder);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ImageURLColumn:
        //% "Image"
        return qtTrId("ImageColumnTitle");
    case SizeColumn:
        //% "Size (pixels)"
        return qtTrId("SizeColumnTitle");
    default:
        return {};
    }
}

Qt::ItemFlags ImageTableModel::flags(const QModelIndex& index) const
{
    // Only the root takes drops, so the view offers the gaps between rows, never a row itself.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Rows can be selected and dragged. There is no edit flag.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

Qt::DropActions ImageTableModel::supportedDropActions() const
{
    // Copy and move are both accepted; a reorder is done inside dropMimeData whichever action
    // arrives.
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions ImageTableModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList ImageTableModel::mimeTypes() const
{
    return { QString::fromLatin1(kRowDragFormat), kUriListFormat };
}

QMimeData* ImageTableModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> requested;
    requested.reserve(indexes.size());
    for (const QModelIndex& index : indexes) {
        // Invalid indexes and indexes of other models are skipped. Several columns of one row
        // collapse into one row in normalizedRows.
        if (index.isValid() && index.model() == this)
            requested << index.row();
    }
    const std::vector<int> rows = normalizedRows(requested, rowCount());
    if (rows.empty())
        return nullptr;
    const std::vector<int64_t> indexSet(rows.begin(), rows.end());
    std::optional<std::vector<ImageListEntry>> entries = GetItemsForIndexSet(m_entries, indexSet);
    // If the entries cannot be looked up, there is no drag at all.
    if (!entries)
        return nullptr;
    // Dragging 3 of 10 rows makes the drag partial. Dragging all 10 does not, so the row format is
    // missing and a drop back onto this model is refused.
    const bool partial = rows.size() < m_entries.size();
    return new PromisedFilesMimeData(
        QList<int>(rows.begin(), rows.end()), std::move(*entries), partial, this);
}

bool ImageTableModel::isOwnDrag(const QMimeData* data) const
{
    const auto* drag = qobject_cast<const PromisedFilesMimeData*>(data);
    // Foreign mime data, and a drag whose source model no longer exists (sourceModel() is null),
    // do not count as this model's own.
    return drag && drag->sourceModel() == this;
}

bool ImageTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row,
    int column, const QModelIndex& parent) const
{
    Q_UNUSED(action);
    Q_UNUSED(row);
    Q_UNUSED(column);
    // A locked model refuses every drop, both reorders and files.
    if (!data || m_locked)
        return false;
    if (isOwnDrag(data)) {
        // Every row dragged cannot reorder; a drop on a row has no place to go.
        return data->hasFormat(QLatin1String(kRowDragFormat)) && !parent.isValid();
    }
    // A drag from another model is judged only by whether it offers URLs.
    return data->hasUrls();
}

QList<int> ImageTableModel::currentRowsOf(const PromisedFilesMimeData& drag) const
{
    // The list may have changed since the drag began (an adding run may have finished), so each
    // entry is found again: at its old row when it is still there, else the first equal entry.
    QList<int> rows;
    const QList<int>& oldRows = drag.draggedRows();
    const std::vector<ImageListEntry>& entries = drag.draggedEntries();
    // The loop is bounded by both lists, so a drag with mismatched sizes cannot read out of range.
    for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(oldRows.size()); ++i) {
        const int oldRow = oldRows[static_cast<qsizetype>(i)];
        // Fast path: the old row still holds an equal entry.
        if (oldRow >= 0 && oldRow < rowCount()
            && sameEntry(m_entries[static_cast<size_t>(oldRow)], entries[i])) {
            rows << oldRow;
            continue;
        }
        // Otherwise the first equal entry anywhere counts, and an entry no longer in the list is
        // left out. Two equal dragged entries can map to one row, which moveRows collapses when it
        // normalizes.
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
            [&](const ImageListEntry& entry) { return sameEntry(entry, entries[i]); });
        if (found != m_entries.end())
            rows << static_cast<int>(found - m_entries.begin());
    }
    return rows;
}

bool ImageTableModel::dropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!canDropMimeData(data, action, row, column, parent))
        return false;

    // Below the last row, or on the empty part of the table, means the end.
    const int dropRow
        = parent.isValid() ? parent.row() : (row < 0 ? rowCount() : std::min(row, rowCount()));

    if (isOwnDrag(data)) {
        // The cast cannot fail, since isOwnDrag has already confirmed the type.
        const QList<int> rows = currentRowsOf(*qobject_cast<const PromisedFilesMimeData*>(data));
        if (rows.isEmpty())
            return false;
        const QList<int> moved = moveRows(rows, dropRow);
        // The view listens for rowsMoved and selects the block at its new rows.
        Q_EMIT rowsMoved(moved);
        return true;
    }

    QStringList paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        // URLs that are not local files are skipped, and a drop without any local file is refused.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty())
        return false;
    // No adding happens here; the receiver of filesDropped inserts the entries.
    Q_EMIT filesDropped(paths, dropRow);
    return true;
}

// ImageTableView

ImageTableView::ImageTableView(QWidget* parent)
    : QTableView(parent)
{
    // Clicks select whole rows, and Ctrl and Shift extend the selection.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The list is one stop of the window's tab chain: Tab goes on to the options, the arrow keys
    // move the selection.
    setTabKeyNavigation(false);

    // One fixed row height: no row is ever measured, so long lists scroll smoothly.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's line height plus 6 pixels of padding.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(true);
    // Nothing is sorted until the user clicks a header.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // A header click then calls the model's sort with the clicked column.
    setSortingEnabled(true);

    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    // Drops fall between rows rather than replacing one, which matches what flags() allows.
    setDragDropOverwriteMode(false);
    setDefaultDropAction(Qt::CopyAction);

    // A double-click on empty space gives an invalid index, so only a row asks for reveal.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT revealRequested();
    });
}

void ImageTableView::setModel(QAbstractItemModel* model)
{
    // The previous model's connection is cut first, so its moves no longer select rows here.
    // Disconnecting an empty connection does nothing.
    disconnect(m_rowsMovedConnection);
    QTableView::setModel(model);
    if (!model)
        return;
    if (auto* table = qobject_cast<ImageTableModel*>(model)) {
        m_rowsMovedConnection
            = connect(table, &ImageTableModel::rowsMoved, this, [this](const QList<int>& rows) {
                  // The moved block is selected from its first row, with its length as the count.
                  if (!rows.isEmpty())
                      selectRows(rows.front(), static_cast<int>(rows.size()));
              });
    }
    QHeaderView* header = horizontalHeader();
    // Columns are sized only when the header has the size column, meaning at least two sections.
    if (header->count() > ImageTableModel::SizeColumn) {
        // The path column takes whatever width the size column leaves.
        header->setSectionResizeMode(ImageTableModel::ImageURLColumn, QHeaderView::Stretch);
        header->setSectionResizeMode(ImageTableModel::SizeColumn, QHeaderView::Interactive);
        // Sized once, from the title and a wide sample value rather than from every row.
        const int sample = fontMetrics().horizontalAdvance(QStringLiteral("00000 x 00000")) + 16;
        header->resizeSection(ImageTableModel::SizeColumn,
            std::max(sample, header->sectionSizeHint(ImageTableModel::SizeColumn)));
    }
}

QList<int> ImageTableView::selectedRowNumbers() const
{
    if (!selectionModel())
        return {};
    // From the ranges: asking row by row would cost a pass over the ranges per row.
    std::vector<int> rows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        // Ranges under a parent are skipped, since the table has only top-level rows.
        if (range.parent().isValid())
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    // Ranges can cover the same row more than once, for example one range per column, so
    // duplicates are removed after sorting.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return QList<int>(rows.begin(), rows.end());
}

int ImageTableView::lastSelectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndex current = selectionModel()->currentIndex();
    // The current index counts only while it is still selected.
    if (current.isValid() && selectionModel()->isSelected(current))
        return current.row();
    const QList<int> rows = selectedRowNumbers();
    // Otherwise the highest selected row is used.
    return rows.isEmpty() ? -1 : rows.back();
}

void ImageTableView::selectRows(int first, int count)
{
    if (!model() || !selectionModel() || count <= 0)
        return;
    const int last = first + count - 1;
    // The selection spans every column, or at least column 0, so whole rows are selected.
    const int lastColumn = std::max(0, model()->columnCount() - 1);
    const QItemSelection selection(model()->index(first, 0), model()->index(last, lastColumn));
    // ClearAndSelect replaces any earlier selection.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The last row of the block becomes current, as the most recently selected one.
    selectionModel()->setCurrentIndex(model()->index(last, 0), QItemSelectionModel::NoUpdate);
    scrollTo(model()->index(first, 0));
}

void ImageTableView::SelectRowStartingAtRow(int64_t row)
{
    if (!model())
        return;
    // The free function fits `row` to the current row count. Its first row and count are narrowed
    // to int for selectRows.
    const RowSelection selection = ::SelectRowStartingAtRow(row, model()->rowCount());
    selectRows(static_cast<int>(selection.first), static_cast<int>(selection.count));
}

void ImageTableView::SelectRowStartingAtRowWithCount(int64_t row, int64_t count)
{
    if (!model())
        return;
    const RowSelection selection
        = ::SelectRowStartingAtRowWithCount(row, count, model()->rowCount());
    selectRows(static_cast<int>(selection.first), static_cast<int>(selection.count));
}

void ImageTableView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions);
    if (!model() || !selectionModel())
        return;
    // A locked model gets no drag, matching canDropMimeData refusing drops.
    if (const auto* table = qobject_cast<const ImageTableModel*>(model()); table && table->locked())
        return;
    QModelIndexList rows;
    // One column-0 index per selected row is enough, because mimeData works with rows only.
    for (int row : selectedRowNumbers())
        rows << model()->index(row, 0);
    if (rows.isEmpty())
        return;
    QMimeData* data = model()->mimeData(rows);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // dragStarting is emitted before exec, so the provider and extra formats are in place before
    // any target asks for them.
    if (auto* promised = qobject_cast<PromisedFilesMimeData*>(data))
        Q_EMIT dragStarting(drag, promised);
    // Whatever the target answers, the rows stay: a move within the table is done by the drop
    // itself, and a file manager only receives converted copies.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void ImageTableView::selectionChanged(
    const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base class runs first, so the view's selection handling is done before listeners read
    // the new selection.
    QTableView::selectionChanged(selected, deselected);
    Q_EMIT selectionChangedRows();
}

void ImageTableView::setPlaceholderText(const QString& text)
{
    m_placeholderText = text;
    // The viewport repaints so the hint appears or disappears at once.
    viewport()->update();
}

void ImageTableView::paintEvent(QPaintEvent* event)
{
    // The base paint runs first, so the hint is drawn on top of the empty table.
    QTableView::paintEvent(event);
    if (m_placeholderText.isEmpty() || !model() || model()->rowCount() > 0)
        return;
    QPainter painter(viewport());
    QColor colour = palette().color(QPalette::PlaceholderText);
    painter.setPen(colour);
    QFont font = painter.font();
    // The hint uses 1.25 times the painter's current point size.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    painter.setFont(font);
    // The text keeps a 24-pixel margin on each side and wraps inside it.
    const QRect area = viewport()->rect().adjusted(24, 24, -24, -24);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, m_placeholderText);
}
