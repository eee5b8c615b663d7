// SPDX-License-Identifier: GPL-3.0-or-later
// The list's rows with thumbnails, and the meter of the event loop's stalls.

#include "EventLoopStallMeter.h"
#include "ImageRowDelegate.h"
#include "ImageTable.h"
#include "ThumbnailLoader.h"

#include <QScrollBar>
#include <QtTest>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Thumbnails of one colour, made at once; files named "bad…" fail. Records what it was asked.
struct SolidMaker {
    std::mutex mutex;
    std::vector<std::string> made;

    ThumbnailLoader::Maker maker()
    {
        return [this](const std::filesystem::path& file, int side, ListThumbnail& out,
                   std::string& reason) {
            {
                std::lock_guard lock(mutex);
                made.push_back(file.string());
            }
            if (file.filename().string().rfind("bad", 0) == 0) {
                reason = "cannot";
                return false;
            }
            out.width = side;
            out.height = side;
            out.rgba.clear();
            for (int i = 0; i < side * side; ++i)
                out.rgba.insert(out.rgba.end(), { 200, 30, 160, 255 });
            return true;
        };
    }
    std::set<std::string> madeSet()
    {
        std::lock_guard lock(mutex);
        return { made.begin(), made.end() };
    }
};

std::vector<ImageListEntry> entries(int count, const QString& badName = {})
{
    std::vector<ImageListEntry> result;
    for (int i = 0; i < count; ++i) {
        ImageListEntry e;
        const QString name = i == 1 && !badName.isEmpty()
            ? badName
            : QString("img%1.jpg").arg(i, 4, 10, QChar('0'));
        e.imageURL = ("/photos/trip/" + name).toStdString();
        e.width = 10;
        e.height = 10;
        e.resolution = 72.0f;
        result.push_back(e);
    }
    return result;
}

bool isThumbnailColour(QRgb pixel)
{
    return qAbs(qRed(pixel) - 200) < 12 && qAbs(qGreen(pixel) - 30) < 12
        && qAbs(qBlue(pixel) - 160) < 12;
}

} // namespace

class ThumbnailRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void meterReportsADeliberateBlock()
    {
        EventLoopStallMeter meter;
        meter.start();
        QTRY_VERIFY(meter.ticks() > 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        QCoreApplication::processEvents();
        meter.stop();
        QVERIFY2(
            meter.longestStallMs() >= 240, qPrintable(QString::number(meter.longestStallMs())));
        // A new start forgets it.
        meter.start();
        QCOMPARE(meter.ticks(), 0);
        meter.stop();
    }

    void rowsShowThumbnailNameAndFolder()
    {
        SolidMaker solid;
        ThumbnailLoader loader(36, 1, solid.maker());
        ImageTableModel model;
        model.insertEntries(entries(300, "bad.jpg"), 0);
        ImageTableView view;
        view.setModel(&model);
        auto* delegate = new ImageRowDelegate(&view, ImageTableModel::ImageURLColumn, &loader);
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // Only the rows on screen are asked for, the good ones arrive, the bad one keeps the
        // placeholder.
        const int shown = view.rowAt(view.viewport()->height() - 1) + 1;
        QVERIFY(shown > 2 && shown < 20);
        QTRY_VERIFY(loader.cachedCount() == size_t(shown - 1));
        QVERIFY(loader.hasFailed("/photos/trip/bad.jpg"));
        QVERIFY(solid.madeSet().size() <= size_t(shown + 1));
        QVERIFY(!solid.madeSet().count("/photos/trip/img0299.jpg"));

        QTRY_VERIFY([&] {
            const QImage grab = view.viewport()->grab().toImage();
            const int side = delegate->thumbnailSide();
            const int rowHeight = view.rowHeight(0);
            auto centre = [&](int row) {
                return grab.pixel(2 + side / 2, row * rowHeight + rowHeight / 2);
            };
            return isThumbnailColour(centre(0)) && !isThumbnailColour(centre(1));
        }());
        // The text is the name and the folder: the model still carries the whole path for
        // sorting and the tooltip.
        QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(),
            QString("/photos/trip/img0000.jpg"));

        // Scrolled to the end: the last rows are made, the ones scrolled past are not.
        view.scrollToBottom();
        QTRY_VERIFY(solid.madeSet().count("/photos/trip/img0299.jpg"));
        QVERIFY(!solid.madeSet().count("/photos/trip/img0150.jpg"));
    }
};

QTEST_MAIN(ThumbnailRowsTest)
#include "ThumbnailRowsTest.moc"
