// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageTable.h"

#include "Localization.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Builds an entry with the given path and size and a fixed resolution of 72; every entry in these
// tests goes through here.
ImageListEntry entry(const char* path, float width, float height)
{
    ImageListEntry e;
    e.imageURL = path;
    e.width = width;
    e.height = height;
    e.resolution = 72.0f;
    return e;
}

// Five entries "/p/a" .. "/p/e", listed in that order.
std::vector<ImageListEntry> fiveEntries()
{
    std::vector<ImageListEntry> entries;
    for (const char* path : { "/p/a", "/p/b", "/p/c", "/p/d", "/p/e" })
        entries.push_back(entry(path, 10, 10));
    return entries;
}

// The list as the last letters of its paths, e.g. "abcde".
QString letters(const ImageTableModel& model)
{
    QString result;
    for (const ImageListEntry& e : model.imageListViewContents())
        result += QString::fromStdString(e.imageURL.filename().string());
    return result;
}

// The rows that a drag from this model carries, or an empty list for data that is not
// PromisedFilesMimeData.
QList<int> rowsOf(const QMimeData* data)
{
    const auto* promised = qobject_cast<const PromisedFilesMimeData*>(data);
    return promised ? promised->draggedRows() : QList<int> {};
}

// Both columns of each row, as a selection of whole rows gives them; mimeData has to count each
// row once, so rows {1, 0} come back as {0, 1}.
QModelIndexList indexesOfRows(const ImageTableModel& model, const QList<int>& rows)
{
    QModelIndexList indexes;
    for (int row : rows)
        indexes << model.index(row, 0) << model.index(row, 1);
    return indexes;
}

// A model of the given entries shown in a view, as in the window.
struct Table {
    // The entries go in at row 0 before the view gets the model; the fixed size gives the header
    // sections and rows known room for the clicks.
    explicit Table(std::vector<ImageListEntry> entries)
    {
        model.insertEntries(std::move(entries), 0);
        view.setModel(&model);
        view.resize(600, 400);
    }
    void show()
    {
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Clicks the middle of a section in the header's viewport coordinates, which is where a user's
    // click lands and what starts a sort.
    void clickHeader(int section)
    {
        QHeaderView* header = view.horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // Replaces the selection with the given whole rows; the current index is left as it was.
    void select(const QList<int>& rows)
    {
        view.selectionModel()->clearSelection();
        for (int row : rows) {
            view.selectionModel()->select(
                model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    ImageTableModel model;
    ImageTableView view;
};

} // namespace

class ImageTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallTranslations(); }

    void cellsShowPathAndRoundedSize_data()
    {
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<QString>("sizeText");
        QTest::newRow("whole") << 640.0f << 480.0f << "640 x 480";
        // 1999.6 shows as 2000 and 0.4 as 0, so the size is rounded when it is formatted, not cut.
        QTest::newRow("rounded by the format") << 1999.6f << 0.4f << "2000 x 0";
        QTest::newRow("no size") << 0.0f << 0.0f << "0 x 0";
    }
    void cellsShowPathAndRoundedSize()
    {
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(QString, sizeText);
        ImageTableModel model;
        // A path with a non-ASCII letter and a space must come back unchanged in both the text and
        // the tooltip.
        model.insertEntries({ entry("/photos/2024/ä b.jpg", width, height) }, 0);
        const QModelIndex path = model.index(0, 0);
        const QModelIndex size = model.index(0, 1);
        QCOMPARE(path.data().toString(), QString("/photos/2024/ä b.jpg"));
        QCOMPARE(path.data(Qt::ToolTipRole).toString(), QString("/photos/2024/ä b.jpg"));
        QCOMPARE(size.data().toString(), sizeText);
        QVERIFY(size.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        QVERIFY(!(model.flags(path) & Qt::ItemIsEditable));
        QVERIFY(!(model.flags(size) & Qt::ItemIsEditable));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Image"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Size (pixels)"));
    }

    void nothingIsSortedBeforeAHeaderClick()
    {
        // Inserted as c, a, b; that order holds until a header is clicked, with no sort indicator
        // and no descriptor.
        Table table({ entry("/p/c", 1, 1), entry("/p/a", 3, 3), entry("/p/b", 2, 2) });
        table.show();
        QCOMPARE(letters(table.model), QString("cab"));
        QCOMPARE(table.view.horizontalHeader()->sortIndicatorSection(), -1);
        QVERIFY(!table.model.sortDescriptor());
    }

    void sizeHeaderClicksCycleThroughWidthAndHeight()
    {
        // Width order a c b, height order c b d a; d has no width and stays last by width.
        Table table({ entry("/p/a", 100, 400), entry("/p/b", 300, 200), entry("/p/c", 200, 100),
            entry("/p/d", 0, 300) });
        table.show();
        // Each click on the size header moves one step through four orders: width, then height,
        // each ascending and then descending. The fifth click starts over. Entry d, with width 0,
        // ends last in both width orders.
        const struct {
            Qt::SortOrder order;
            const char* expected;
        } clicks[] = {
            { Qt::AscendingOrder, "acbd" }, // width ascending
            { Qt::DescendingOrder, "bcad" }, // width descending
            { Qt::AscendingOrder, "cbda" }, // height ascending
            { Qt::DescendingOrder, "adbc" }, // height descending
            { Qt::AscendingOrder, "acbd" }, // and again from the start
        };
        for (const auto& click : clicks) {
            table.clickHeader(ImageTableModel::SizeColumn);
            QCOMPARE(table.view.horizontalHeader()->sortIndicatorSection(), 1);
            QCOMPARE(table.view.horizontalHeader()->sortIndicatorOrder(), click.order);
            QCOMPARE(letters(table.model), QString(click.expected));
            const std::optional<ListSortDescriptor> descriptor = table.model.sortDescriptor();
            // Both width and height orders report the Size key, with the direction the indicator
            // shows.
            QVERIFY(descriptor && descriptor->key == ListSortDescriptor::Key::Size);
            QCOMPARE(descriptor->ascending, click.order == Qt::AscendingOrder);
        }
    }

    // Names sort as people read them: accented letters with their letters, not after Z, a name
    // stored decomposed beside the composed ones, numbers by value, case aside.
    void imageHeaderSortsNamesAsPeopleReadThem()
    {
        Table table({ entry("/p/Zoo.jpg", 1, 1), entry("/p/img10.jpg", 1, 1),
            entry("/p/\xC3\x84rger.jpg", 1, 1),
            entry("/p/e\xCC\x81"
                  "clair.jpg",
                1, 1),
            entry("/p/img2.jpg", 1, 1), entry("/p/apple.jpg", 1, 1) });
        table.show();
        // One click sorts ascending: apple before img2 before img10 before Zoo shows numbers
        // compared by value and case set aside.
        table.clickHeader(ImageTableModel::ImageURLColumn);
        QStringList order;
        for (int row = 0; row < table.model.rowCount(); ++row)
            order << table.model.index(row, 0).data().toString();
        QCOMPARE(order.join(' '),
            QString::fromUtf8("/p/apple.jpg /p/\xC3\x84rger.jpg /p/e\xCC\x81"
                              "clair.jpg "
                              "/p/img2.jpg /p/img10.jpg /p/Zoo.jpg"));
    }

    // Each click sorts anew; the selected entries and the current one stay selected wherever
    // they go, whatever entries come to their old rows.
    void selectionFollowsItsEntriesThroughEverySort()
    {
        // The entry with an empty path shows as an empty cell. It sorts last in every order below,
        // which is the empty item after the last space of each expected line.
        Table table({ entry("/p/img10.jpg", 300, 10), entry("/p/img2.jpg", 100, 30),
            entry("/a/z.jpg", 200, 20), entry("", 0, 0), entry("/p/img1.jpg", 400, 40) });
        table.show();
        table.select({ 0, 2 });
        // Row 2 (/a/z.jpg) becomes current without changing the selection of img10 and z.jpg.
        table.view.selectionModel()->setCurrentIndex(
            table.model.index(2, 0), QItemSelectionModel::NoUpdate);
        // Switching from the image column to the size column starts again at width ascending. The
        // next three size clicks give width descending, height ascending and height descending,
        // going by widths 100 to 400 and heights 10 to 40.
        const struct {
            int column;
            const char* order;
        } clicks[] = {
            { ImageTableModel::ImageURLColumn, "/a/z.jpg /p/img1.jpg /p/img2.jpg /p/img10.jpg " },
            { ImageTableModel::ImageURLColumn, "/p/img10.jpg /p/img2.jpg /p/img1.jpg /a/z.jpg " },
            { ImageTableModel::SizeColumn, "/p/img2.jpg /a/z.jpg /p/img10.jpg /p/img1.jpg " },
            { ImageTableModel::SizeColumn, "/p/img1.jpg /p/img10.jpg /a/z.jpg /p/img2.jpg " },
            { ImageTableModel::SizeColumn, "/p/img10.jpg /a/z.jpg /p/img2.jpg /p/img1.jpg " },
            { ImageTableModel::SizeColumn, "/p/img1.jpg /p/img2.jpg /a/z.jpg /p/img10.jpg " },
        };
        for (const auto& click : clicks) {
            table.clickHeader(click.column);
            QStringList order;
            for (int row = 0; row < table.model.rowCount(); ++row)
                order << table.model.index(row, 0).data().toString();
            QCOMPARE(order.join(' '), QString(click.order));
            QStringList selected;
            for (int row : table.view.selectedRowNumbers())
                selected << table.model.index(row, 0).data().toString();
            // Sorted here because the order of the selected rows changes with every sort.
            selected.sort();
            QCOMPARE(selected, QStringList({ "/a/z.jpg", "/p/img10.jpg" }));
            // The current row follows /a/z.jpg too, wherever it went.
            QCOMPARE(table.model.index(table.view.lastSelectedRow(), 0).data().toString(),
                QString("/a/z.jpg"));
        }
    }

    void moveRows_data()
    {
        QTest::addColumn<QList<int>>("dragged");
        QTest::addColumn<int>("dropRow");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QList<int>>("movedTo");
        // Rows {0, 1} go to row 4: a and b leave, and c and d, the rows before 4 that stay, come
        // first, so a and b land at rows 2 and 3 of "cdabe".
        QTest::newRow("down past the block")
            << QList<int> { 0, 1 } << 4 << "cdabe" << QList<int> { 2, 3 };
        QTest::newRow("up to the top")
            << QList<int> { 4, 3 } << 0 << "deabc" << QList<int> { 0, 1 };
        // Duplicates count once, and the dragged entries keep their row order, b before d,
        // whatever the order of the list; row 5 is the end.
        QTest::newRow("scattered to the end")
            << QList<int> { 3, 1, 3 } << 5 << "acebd" << QList<int> { 3, 4 };
        // Of the rows before 2, only b stays, so a and c land at rows 1 and 2.
        QTest::newRow("around the drop row")
            << QList<int> { 0, 2 } << 2 << "bacde" << QList<int> { 1, 2 };
        QTest::newRow("onto itself") << QList<int> { 2 } << 2 << "abcde" << QList<int> { 2 };
        // Row 9 does not exist and is dropped; -3 is taken as row 0.
        QTest::newRow("drop row clamped")
            << QList<int> { 4, 9 } << -3 << "eabcd" << QList<int> { 0 };
    }
    void moveRows()
    {
        QFETCH(QList<int>, dragged);
        QFETCH(int, dropRow);
        QFETCH(QString, expected);
        QFETCH(QList<int>, movedTo);
        ImageTableModel model;
        model.insertEntries(fiveEntries(), 0);
        // moveRows returns the rows where the moved entries now stand.
        QCOMPARE(model.moveRows(dragged, dropRow), movedTo);
        QCOMPARE(letters(model), expected);
    }

    void rowsDroppedBetweenRowsMoveAndStaySelected()
    {
        Table table(fiveEntries());
        table.select({ 0, 1 });
        QSignalSpy moved(&table.model, &ImageTableModel::rowsMoved);
        // Dragging rows {1, 0} in that order still carries rows {0, 1}, along with the format that
        // marks a drag of this model's own rows.
        std::unique_ptr<QMimeData> data(table.model.mimeData(indexesOfRows(table.model, { 1, 0 })));
        QCOMPARE(rowsOf(data.get()), QList<int>({ 0, 1 }));
        QVERIFY(data->hasFormat(kRowDragFormat));
        QVERIFY(table.model.canDropMimeData(data.get(), Qt::MoveAction, 4, 0, {}));
        // A drop between rows at row 4, with no parent, moves the rows as moveRows({0, 1}, 4)
        // does, in one rowsMoved.
        QVERIFY(table.model.dropMimeData(data.get(), Qt::MoveAction, 4, 0, {}));
        QCOMPARE(letters(table.model), QString("cdabe"));
        QCOMPARE(moved.count(), 1);
        // The selection moves with the entries to rows 2 and 3, and the last selected row goes
        // with them.
        QCOMPARE(table.view.selectedRowNumbers(), QList<int>({ 2, 3 }));
        QCOMPARE(table.view.lastSelectedRow(), 3);
    }

    void rowsDroppedOnTheEmptyAreaMoveToTheEnd()
    {
        ImageTableModel model;
        model.insertEntries(fiveEntries(), 0);
        std::unique_ptr<QMimeData> data(model.mimeData(indexesOfRows(model, { 1 })));
        // Row -1 with no parent is the empty area below the rows, so b moves to the end; the
        // model's own rows are moved even when the action is a copy.
        QVERIFY(model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, {}));
        QCOMPARE(letters(model), QString("acdeb"));
    }

    void ownRowsAreRefusedOnARowAndWhenEveryRowIsDragged()
    {
        ImageTableModel model;
        model.insertEntries(fiveEntries(), 0);
        QSignalSpy moved(&model, &ImageTableModel::rowsMoved);
        QSignalSpy dropped(&model, &ImageTableModel::filesDropped);
        int providerCalls = 0;
        auto provide = [&](const std::vector<ImageListEntry>&) {
            ++providerCalls;
            return QList<QUrl> { QUrl::fromLocalFile("/tmp/x.jpg") };
        };

        // Dropping onto row 3 itself, rather than between rows, is refused for the model's own
        // rows.
        std::unique_ptr<QMimeData> some(model.mimeData(indexesOfRows(model, { 0, 1 })));
        qobject_cast<PromisedFilesMimeData*>(some.get())->setDragOutProvider(provide);
        QVERIFY(!model.canDropMimeData(some.get(), Qt::MoveAction, -1, -1, model.index(3, 0)));
        QVERIFY(!model.dropMimeData(some.get(), Qt::MoveAction, -1, -1, model.index(3, 0)));

        // With every row dragged the data has no row format, and the drop is still refused without
        // asking the provider for files.
        std::unique_ptr<QMimeData> all(model.mimeData(indexesOfRows(model, { 0, 1, 2, 3, 4 })));
        qobject_cast<PromisedFilesMimeData*>(all.get())->setDragOutProvider(provide);
        QVERIFY(!all->hasFormat(kRowDragFormat));
        QVERIFY(!all->formats().contains(kRowDragFormat));
        QVERIFY(!model.canDropMimeData(all.get(), Qt::MoveAction, 2, 0, {}));
        QVERIFY(!model.dropMimeData(all.get(), Qt::MoveAction, 2, 0, {}));

        QCOMPARE(letters(model), QString("abcde"));
        QCOMPARE(moved.count(), 0);
        QCOMPARE(dropped.count(), 0);
        QCOMPARE(providerCalls, 0); // refusing never converted the dragged rows
    }

    void externalDropsReportLocalFiles_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("onRow"); // -1: between rows
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<int>("addAt");
        const QList<QUrl> folder { QUrl::fromLocalFile("/home/u/Pictures") };
        // Between rows, the given row is where the files go; below the last row there is no row,
        // and the files go at 5, the row count; dropped on row 1, they go at 1.
        QTest::newRow("between rows 2 and 3")
            << folder << 3 << -1 << true << QStringList { "/home/u/Pictures" } << 3;
        QTest::newRow("below the last row")
            << folder << -1 << -1 << true << QStringList { "/home/u/Pictures" } << 5;
        QTest::newRow("on a row") << folder << -1 << 1 << true << QStringList { "/home/u/Pictures" }
                                  << 1;
        // Only local files are reported: the web address is left out, and with no local file at
        // all the drop is refused with no signal.
        QTest::newRow("only local files")
            << QList<QUrl> { QUrl("https://example.org/a.jpg"), QUrl::fromLocalFile("/b.png") } << 0
            << -1 << true << QStringList { "/b.png" } << 0;
        QTest::newRow("no local file") << QList<QUrl> { QUrl("https://example.org/a.jpg") } << 0
                                       << -1 << false << QStringList {} << 0;
    }
    void externalDropsReportLocalFiles()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(int, row);
        QFETCH(int, onRow);
        QFETCH(bool, taken);
        QFETCH(QStringList, paths);
        QFETCH(int, addAt);
        ImageTableModel model;
        model.insertEntries(fiveEntries(), 0);
        QSignalSpy dropped(&model, &ImageTableModel::filesDropped);
        QMimeData data;
        data.setUrls(urls);
        const QModelIndex parent = onRow >= 0 ? model.index(onRow, 0) : QModelIndex();
        // A drop of files does not change the list: filesDropped hands over the paths and the row
        // to add them at.
        QCOMPARE(model.dropMimeData(&data, Qt::CopyAction, row, -1, parent), taken);
        QCOMPARE(dropped.count(), taken ? 1 : 0);
        if (taken) {
            QCOMPARE(dropped.at(0).at(0).toStringList(), paths);
            QCOMPARE(dropped.at(0).at(1).toInt(), addAt);
        }
        QCOMPARE(letters(model), QString("abcde")); // adding is the window's
    }

    void externalDropsWithoutUrlsAreRefused()
    {
        ImageTableModel model;
        model.insertEntries(fiveEntries(), 0);
        QMimeData data;
        // Plain text is refused even when it reads as a path; only URLs count.
        data.setText("/home/u/a.jpg");
        QVERIFY(!model.canDropMimeData(&data, Qt::CopyAction, 0, -1, {}));
        QVERIFY(!model.dropMimeData(&data, Qt::CopyAction, 0, -1, {}));
    }

    void dragOutConvertsOnlyWhenTheFilesAreAskedFor()
    {
        ImageTableModel model;
        model.insertEntries(fiveEntries(), 0);
        // Rows {3, 1} give the entries of rows 1 and 3, b and d, in row order.
        std::unique_ptr<QMimeData> data(model.mimeData(indexesOfRows(model, { 3, 1 })));
        auto* promised = qobject_cast<PromisedFilesMimeData*>(data.get());
        QVERIFY(promised);
        QVERIFY(promised->urls().isEmpty()); // no provider yet: no files

        std::vector<std::string> converted;
        int calls = 0;
        promised->setDragOutProvider([&](const std::vector<ImageListEntry>& entries) {
            ++calls;
            QList<QUrl> urls;
            for (const ImageListEntry& e : entries) {
                converted.push_back(e.imageURL.string());
                urls << QUrl::fromLocalFile("/tmp/stage" + QString::fromStdString(e.imageURL));
            }
            return urls;
        });
        promised->addLazyFormat("XdndDirectSave0", [] { return QByteArray("S"); });

        // Asking which formats there are does not convert anything: the provider has not been
        // called yet.
        QVERIFY(promised->hasUrls());
        QVERIFY(promised->hasFormat("text/uri-list"));
        QVERIFY(promised->formats().contains("XdndDirectSave0"));
        // Dragged back onto its own model, the data is still accepted.
        QVERIFY(model.canDropMimeData(promised, Qt::MoveAction, 0, -1, {}));
        QCOMPARE(calls, 0);

        // Reading the list of files calls the provider once, and each URL line ends with CR LF;
        // urls() afterwards returns the same files without a second call.
        QCOMPARE(promised->data("text/uri-list"),
            QByteArray("file:///tmp/stage/p/b\r\nfile:///tmp/stage/p/d\r\n"));
        QCOMPARE(promised->urls(),
            QList<QUrl>(
                { QUrl::fromLocalFile("/tmp/stage/p/b"), QUrl::fromLocalFile("/tmp/stage/p/d") }));
        QCOMPARE(calls, 1);
        QCOMPARE(converted, (std::vector<std::string> { "/p/b", "/p/d" }));
        // A lazy format gives its own bytes when asked, apart from the files.
        QCOMPARE(promised->data("XdndDirectSave0"), QByteArray("S"));
    }

    void removeRowsAtScatteredRows()
    {
        Table table(fiveEntries());
        // Row 99 is past the end, so f goes last, making six rows, a to f.
        table.model.insertEntries({ entry("/p/f", 1, 1) }, 99);
        // Duplicates and rows out of range are ignored: rows 0, 2 and 4 go, which are a, c and e,
        // leaving b, d and f.
        table.model.removeRowsAt({ 4, 0, 2, 2, 9, -1 });
        QCOMPARE(letters(table.model), QString("bdf"));
        table.model.removeAll();
        QCOMPARE(table.model.rowCount(), 0);
    }

    void insertEntriesClampsTheRow()
    {
        ImageTableModel model;
        model.insertEntries(fiveEntries(), 0);
        // Each call returns the row actually used: -4 becomes 0; 99 becomes 6, the end of the six
        // rows after x; and 3 stays 3. The list becomes x a b z c d e y.
        QCOMPARE(model.insertEntries({ entry("/p/x", 1, 1) }, -4), int64_t(0));
        QCOMPARE(model.insertEntries({ entry("/p/y", 1, 1) }, 99), int64_t(6));
        QCOMPARE(model.insertEntries({ entry("/p/z", 1, 1) }, 3), int64_t(3));
        QCOMPARE(letters(model), QString("xabzcdey"));
    }

    void selectionHelpers_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count"); // 0: SelectRowStartingAtRow
        QTest::addColumn<QList<int>>("selected");
        // SelectRowStartingAtRow selects one row, clamped into the list: -1 gives row 0, and 7
        // gives the last row, 4.
        QTest::newRow("removed: first") << -1 << 0 << QList<int> { 0 };
        QTest::newRow("removed: past the end") << 7 << 0 << QList<int> { 4 };
        // With a count, rows 3 and 4 are selected; starting past the end at 9 leaves only the last
        // row, 4.
        QTest::newRow("added: block") << 3 << 2 << QList<int> { 3, 4 };
        QTest::newRow("added: start missing") << 9 << 2 << QList<int> { 4 };
    }
    void selectionHelpers()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(QList<int>, selected);
        Table table(fiveEntries());
        QSignalSpy changed(&table.view, &ImageTableView::selectionChangedRows);
        if (count == 0)
            table.view.SelectRowStartingAtRow(row);
        else
            table.view.SelectRowStartingAtRowWithCount(row, count);
        QCOMPARE(table.view.selectedRowNumbers(), selected);
        QCOMPARE(table.view.lastSelectedRow(), selected.back());
        // This checks for at least one notice, not an exact count.
        QVERIFY(changed.count() >= 1);
    }

    void doubleClickOnARowAsksToReveal()
    {
        Table table(fiveEntries());
        table.show();
        QSignalSpy reveal(&table.view, &ImageTableView::revealRequested);
        const QPoint onRow = table.view.visualRect(table.model.index(1, 0)).center();
        // A double-click arrives after the press and release of its first click.
        QTest::mouseClick(table.view.viewport(), Qt::LeftButton, {}, onRow);
        QTest::mouseDClick(table.view.viewport(), Qt::LeftButton, {}, onRow);
        QCOMPARE(reveal.count(), 1);
        // At (5, 380), below the five rows, a double-click hits no row and asks for nothing.
        QTest::mouseClick(table.view.viewport(), Qt::LeftButton, {}, QPoint(5, 380));
        QTest::mouseDClick(table.view.viewport(), Qt::LeftButton, {}, QPoint(5, 380));
        QCOMPARE(reveal.count(), 1);
    }

    // Thousands of rows are added, sorted and removed in blocks, and the view asks the model
    // only about the rows it shows: the work of the window does not grow with every row. (Speed
    // itself belongs in bench/, never in a test.)
    // With hundreds of rows the controls after the list are one Tab away, and one Shift+Tab
    // comes back; the arrow keys still walk the rows.
    void theListIsOneStopOfTheTabChain()
    {
        QWidget window;
        auto* before = new QLineEdit(&window);
        ImageTableModel model;
        std::vector<ImageListEntry> entries;
        // Three hundred rows, so a chain that stopped on every row would take that many Tab
        // presses.
        for (int i = 0; i < 300; ++i)
            entries.push_back(entry(qPrintable(QString("/p/%1").arg(i)), 10, 10));
        model.insertEntries(std::move(entries), 0);
        auto* view = new ImageTableView(&window);
        view->setModel(&model);
        auto* after = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(view);
        layout->addWidget(after);
        window.show();
        // Focus and Tab moves need the window to be active, not only shown.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        view->setFocus(Qt::TabFocusReason);
        view->selectRow(0);
        // Down moves both the current row and the selection from row 0 to row 1.
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(view->selectedRowNumbers(), QList<int>({ 1 }));

        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), before);
        // Leaving and coming back keeps the selection.
        QCOMPARE(view->selectedRowNumbers(), QList<int>({ 1 }));
    }

    void fiveThousandRowsStayQuick()
    {
        // Counts every data() question, for any role and row; the counter is mutable because
        // data() is const.
        class CountingModel : public ImageTableModel {
        public:
            QVariant data(const QModelIndex& index, int role) const override
            {
                ++asked;
                return ImageTableModel::data(index, role);
            }
            mutable qint64 asked = 0;
        };
        constexpr int kRows = 5000;
        CountingModel model;
        ImageTableView view;
        view.setModel(&model);
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy laidOut(&model, &QAbstractItemModel::layoutChanged);
        // Announcements that may stand for the whole list at once.
        const auto wholeList = [&] { return reset.count() + changed.count() + laidOut.count(); };

        std::vector<ImageListEntry> batch;
        for (int i = 0; i < kRows; ++i) {
            // Widths run from 1 to 97 and heights from 1 to 89 by the index, so either sort has
            // equal and unequal values to order.
            const std::string path = "/big/img" + std::to_string((i * 7919) % kRows) + ".jpg";
            batch.push_back(entry(path.c_str(), float(i % 97 + 1), float(i % 89 + 1)));
        }
        model.insertEntries(std::move(batch), 0);
        // One insertion covers the whole batch, rows 0 to 4999 inclusive, with nothing that would
        // stand for the whole list.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), kRows - 1);
        QCOMPARE(wholeList(), 0);

        // Each sort is one announcement, never one a row.
        QHeaderView* header = view.horizontalHeader();
        // The image column is clicked first, then the size column, whose first click sorts by
        // width ascending, the order checked at the end.
        for (const int column : { ImageTableModel::ImageURLColumn, ImageTableModel::SizeColumn }) {
            const int before = wholeList();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2));
            QCOMPARE(wholeList(), before + 1);
        }
        // Sorting moved rows without inserting or removing any, so there is still only the one
        // insertion.
        QCOMPARE(inserted.count() + removed.count(), 1);

        // 2,500 scattered rows go in one reset; a block of 1,000 rows in one removal.
        view.selectAll();
        QList<int> odd;
        // Rows 1, 3, ... 4999: 2,500 rows, half the list.
        for (int row = 1; row < kRows; row += 2)
            odd << row;
        const int resetsBefore = reset.count();
        model.removeRowsAt(odd);
        QCOMPARE(model.rowCount(), kRows / 2);
        QCOMPARE(reset.count(), resetsBefore + 1);
        QCOMPARE(removed.count(), 0);
        // Rows 100 to 1099 in both columns: 1,000 rows in one unbroken block, which leaves 2,500 -
        // 1,000 = 1,500 rows.
        view.selectionModel()->select(QItemSelection(model.index(100, 0), model.index(1099, 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        model.removeRowsAt(view.selectedRowNumbers());
        QCOMPARE(model.rowCount(), kRows / 2 - 1000);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 100);
        QCOMPARE(removed.at(0).at(2).toInt(), 1099);

        // Scrolled to the end and painted, so the last rows are asked about too.
        view.scrollToBottom();
        QCoreApplication::processEvents();
        // Fewer questions than rows: the view never measured or drew the list row by row.
        QVERIFY2(model.asked < kRows, qPrintable(QString::number(model.asked)));
        // Still sorted by width ascending after the removals.
        const auto& list = model.imageListViewContents();
        // is_sorted with < lets equal widths stand together in any order.
        QVERIFY(std::is_sorted(list.begin(), list.end(),
            [](const auto& a, const auto& b) { return a.width < b.width; }));
    }
};

QTEST_MAIN(ImageTableTest)
#include "ImageTableTest.moc"
