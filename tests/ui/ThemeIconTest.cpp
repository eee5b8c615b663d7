// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThemeIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The average colour of the pixels an icon draws (those not transparent), and how many there are.
struct Ink {
    QColor colour;
    int pixels = 0;
};

Ink inkOf(const QIcon& icon, int size)
{
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    int pixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 128)
                continue;
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
            ++pixels;
        }
    }
    if (pixels == 0)
        return {};
    return { QColor(int(red / pixels), int(green / pixels), int(blue / pixels)), pixels };
}

} // namespace

class ThemeIconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An icon theme of our own with one icon, in red, under the name "list-add".
    void initTestCase()
    {
        QVERIFY(m_themes.isValid());
        const QString folder = m_themes.filePath("Test/24x24/actions");
        QVERIFY(QDir().mkpath(folder));
        QFile index(m_themes.filePath("Test/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Test\nDirectories=24x24/actions\n\n"
                    "[24x24/actions]\nSize=24\nContext=Actions\nType=Fixed\n");
        index.close();
        QImage red(24, 24, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(folder + "/list-add.png"));
        QIcon::setThemeSearchPaths({ m_themes.path() });
    }

    // The theme's icon by the first name it has; without it, our drawing in the ink given, at
    // the toolbar's sizes: light on a dark palette, dark on a light one.
    void theThemeFirstThenOurDrawingInTheInk_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("theme has the first name")
            << "Test" << QStringList { "list-add", "document-open" } << QColor(Qt::white)
            << QColor(Qt::red);
        QTest::newRow("theme has the second name")
            << "Test" << QStringList { "no-such-icon", "list-add" } << QColor(Qt::white)
            << QColor(Qt::red);
        QTest::newRow("theme has none: light ink")
            << "Test" << QStringList { "list-remove" } << QColor(0xee, 0xee, 0xee)
            << QColor(0xee, 0xee, 0xee);
        QTest::newRow("no theme: dark ink") << "" << QStringList { "list-add" }
                                            << QColor(0x20, 0x20, 0x20) << QColor(0x20, 0x20, 0x20);
        QTest::newRow("empty names")
            << "Test" << QStringList { "", "" } << QColor(0, 0xc0, 0) << QColor(0, 0xc0, 0);
    }
    void theThemeFirstThenOurDrawingInTheInk()
    {
        QFETCH(QString, theme);
        QFETCH(QStringList, names);
        QFETCH(QColor, ink);
        QFETCH(QColor, expected);
        QIcon::setThemeName(theme);
        const QIcon icon = ThemeIcon(names, QStringLiteral(":/icons/add.svg"), ink);
        for (const int size : { 24, 48 }) {
            const Ink drawn = inkOf(icon, size);
            QVERIFY2(drawn.pixels > size, qPrintable(QString::number(size)));
            // Anti-aliased edges blend with the transparent ground: a small tolerance.
            QVERIFY2(std::abs(drawn.colour.red() - expected.red()) <= 12
                    && std::abs(drawn.colour.green() - expected.green()) <= 12
                    && std::abs(drawn.colour.blue() - expected.blue()) <= 12,
                qPrintable(drawn.colour.name() + " for " + expected.name()));
        }
    }

    void aMissingDrawingGivesANullIcon()
    {
        QIcon::setThemeName(QString());
        QVERIFY(InkedIcon(QStringLiteral(":/icons/no-such.svg"), Qt::white).isNull());
    }

private:
    QTemporaryDir m_themes;
};

QTEST_MAIN(ThemeIconTest)
#include "ThemeIconTest.moc"
