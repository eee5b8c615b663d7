// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the main window with a few rows into a PNG, for the README's screenshots and for
// looking at the window under a dark palette:
//
//   kestrane-window-shot OUTPUT.png [--dark] [IMAGE...]
//
// Without images, a few are made. The settings of a private, empty configuration folder are
// used; the user's are never read or written. Run it under Xvfb or with QT_QPA_PLATFORM=offscreen.

#include "ImageTable.h"
#include "Localization.h"
#include "MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Fusion's colours turned dark, as a dark desktop theme gives them.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2b, 0x2d, 0x30);
    const QColor base(0x1e, 0x1f, 0x22);
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor dimmed(0x8a, 0x8d, 0x91);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3c, 0x40));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, QColor(0x4a, 0x4c, 0x50));
    palette.setColor(QPalette::Midlight, QColor(0x40, 0x42, 0x46));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x32, 0x35));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x19, 0x1b));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

QStringList makeImages(const QString& folder)
{
    QStringList paths;
    const char* names[] = { "harbour at dawn", "market", "lighthouse", "old town", "ferry" };
    for (int i = 0; i < 5; ++i) {
        QImage image(1600 + 200 * i, 1200 - 100 * i, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 67) % 360, 120, 200));
        const QString path = QDir(folder).filePath(QStringLiteral("%1.jpg").arg(names[i]));
        image.save(path, "JPEG", 85);
        paths << path;
    }
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    const bool dark = arguments.removeAll(QStringLiteral("--dark")) > 0;
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: kestrane-window-shot OUTPUT.png [--dark] [IMAGE...]\n");
        return 2;
    }
    const QString output = arguments.takeFirst();
    if (dark) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    QTemporaryDir config;
    QTemporaryDir images;
    qputenv("KESTRANE_CONFIG_DIR", config.path().toUtf8());
    InstallTranslations();

    MainWindow window;
    window.makeProbe = [] { return ImageProbe(ProbeInProcess); };
    window.resize(1280, 760);
    window.show();
    window.openFiles(arguments.isEmpty() ? makeImages(images.path()) : arguments);
    if (!window.waitUntilIdle(60000))
        return 1;
    window.imageListTable()->SelectRowStartingAtRow(1);
    // Let the window lay itself out and paint, and the thumbnails and the preview come from
    // their workers.
    QTimer::singleShot(3000, &application, &QApplication::quit);
    QApplication::exec();
    if (!window.grab().save(output, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
