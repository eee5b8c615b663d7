// SPDX-License-Identifier: GPL-3.0-or-later
// The window with a long list: adds a folder of small photos (made on first use), waits for the
// thumbnails of the rows on screen, then resizes them all, and prints the event loop's longest
// stall during each step and the window process's peak memory. Run it offscreen or under
// xvfb-run; the thumbnail cache and the settings go to a scratch folder unless --keep-cache.
//
//   kestrane-list-bench [--count N] [--folder DIR] [--no-convert] [--keep-cache]

#include "EventLoopStallMeter.h"
#include "ImageTable.h"
#include "Localization.h"
#include "MainWindow.h"
#include "ThumbnailLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vips/vips8>

namespace {

// The largest resident size this process has had, in MiB (VmHWM).
double peakResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0.0;
}

// `count` JPEG photos of 640 × 480, each its own colour, in `folder`; those already there stay.
void makePhotos(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString file
            = QStringLiteral("%1/photo-%2.jpg").arg(folder).arg(i, 5, 10, QChar('0'));
        if (QFileInfo::exists(file))
            continue;
        const double r = (i * 37) % 256, g = (i * 91) % 256, b = (i * 53) % 256;
        const vips::VImage gradient = vips::VImage::xyz(640, 480)[0] / 640.0 * 128.0;
        (gradient + std::vector<double> { r / 2, g / 2, b / 2 })
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .jpegsave(file.toLocal8Bit().constData(), vips::VImage::option()->set("Q", 80));
    }
}

void runUntil(const std::function<bool()>& done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    int count = 10000;
    QString folder;
    bool convert = true;
    bool keepCache = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--count" && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (arg == "--folder" && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--no-convert")
            convert = false;
        else if (arg == "--keep-cache")
            keepCache = true;
        else {
            std::fprintf(stderr,
                "usage: %s [--count N] [--folder DIR] [--no-convert] [--keep-cache]\n", argv[0]);
            return 2;
        }
    }
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    if (!keepCache)
        qputenv("XDG_CACHE_HOME", (scratch.path() + "/cache").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (scratch.path() + "/config").toLocal8Bit());
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/kestrane-list-bench-%1").arg(count);

    if (VIPS_INIT(argv[0]))
        return 1;
    makePhotos(folder, count);
    vips_cache_set_max(0);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrane"));
    InstallTranslations();
    MainWindow window;
    window.resize(1000, 700);
    window.show();
    EventLoopStallMeter meter;
    // Alerts (not the progress sheet) are answered as Escape would, so that the window goes on;
    // from a timer, since an alert runs an event loop of its own.
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !modal->inherits("ProgressSheet"))
            modal->close();
    });
    dismiss.start(200);
    QApplication::processEvents();

    // Adding: from the command to the last row, then to the thumbnails of the rows on screen.
    QElapsedTimer clock;
    meter.start();
    clock.start();
    window.AddUrlsIntoImageListView({ folder }, true, 0);
    qint64 firstRows = -1;
    runUntil([&] {
        if (firstRows < 0 && window.imageListModel()->rowCount() > 0)
            firstRows = clock.elapsed();
        return !window.busy();
    });
    const qint64 added = clock.elapsed();

    auto* loader = window.findChild<ThumbnailLoader*>();
    ImageTableView* table = window.imageListTable();
    const int shown = table->rowAt(table->viewport()->height() - 1) - table->rowAt(0) + 1;
    runUntil([&] {
        return !loader || loader->cachedCount() + 1 >= static_cast<size_t>(std::max(shown, 1));
    });
    const qint64 thumbnails = clock.elapsed();

    // Scrolling through the whole list, a page at a time.
    for (int row = 0; row < window.imageListModel()->rowCount(); row += std::max(shown, 1)) {
        table->scrollTo(window.imageListModel()->index(row, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
    }
    meter.stop();
    std::printf(
        "rows %d; first rows after %lld ms, all after %lld ms, visible thumbnails after "
        "%lld ms; longest stall while adding %lld ms (%lld ms busy, ended at %lld ms); peak "
        "memory %.0f "
        "MiB\n",
        window.imageListModel()->rowCount(), static_cast<long long>(firstRows),
        static_cast<long long>(added), static_cast<long long>(thumbnails),
        static_cast<long long>(meter.longestStallMs()),
        static_cast<long long>(meter.longestStallBusyMs()),
        static_cast<long long>(meter.longestStallEndMs()), peakResidentMiB());

    if (convert) {
        const QString output = scratch.path() + "/out";
        QDir().mkpath(output);
        meter.start();
        clock.restart();
        window.startConversion(window.imageListViewContents(), output);
        runUntil([&] { return !window.busy(); });
        meter.stop();
        std::printf("converted %lld files in %lld ms; longest stall while converting %lld ms "
                    "(%lld ms busy, ended at %lld ms)\n",
            static_cast<long long>(QDir(output).entryList(QDir::Files).size()),
            static_cast<long long>(clock.elapsed()), static_cast<long long>(meter.longestStallMs()),
            static_cast<long long>(meter.longestStallBusyMs()),
            static_cast<long long>(meter.longestStallEndMs()));
    }
    std::printf("peak resident memory of the window process: %.0f MiB\n", peakResidentMiB());
    std::fflush(stdout);
    return 0;
}
