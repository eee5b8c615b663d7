// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a desktop sees it: its size, splitters and columns across launches, its dock
// entry during a run, and the desktop notification at the end of a run only when the user is
// elsewhere. The dock and the notification service are fakes on a private session bus.

#include "ImageTable.h"
#include "Localization.h"
#include "MainWindow.h"
#include "PreferenceFile.h"
#include "PrivateSessionBus.h"

#include <QCheckBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

QStringList makeImages(const QString& folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QImage image(40 + 10 * i, 30 + 5 * i, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 40) % 360, 200, 200));
        const QString path = QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i + 1));
        if (!image.save(path, "JPEG", 90))
            qFatal("cannot write %s", qPrintable(path));
        paths << path;
    }
    return paths;
}

// The widths of the columns the user can change (the others follow the window).
QList<int> interactiveWidths(MainWindow& window)
{
    QList<int> widths;
    QHeaderView* header = window.imageListTable()->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        if (header->sectionResizeMode(column) == QHeaderView::Interactive)
            widths << header->sectionSize(column);
    }
    return widths;
}

} // namespace

// A notification service and a dock of our own, on the private bus.
class FakeDesktop : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    struct DockUpdate {
        QString uri;
        double progress = -1;
        bool visible = false;
    };
    QList<DockUpdate> dock;

public Q_SLOTS:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString&,
        const QStringList&, const QVariantMap&, int)
    {
        summaries << summary;
        return static_cast<uint>(summaries.size());
    }
    void launcherUpdate(const QDBusMessage& message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() != 2)
            return;
        const auto properties = qdbus_cast<QVariantMap>(arguments.at(1));
        dock << DockUpdate { arguments.at(0).toString(),
            properties.value(QStringLiteral("progress")).toDouble(),
            properties.value(QStringLiteral("progress-visible")).toBool() };
    }
};

class MainWindowDesktopTest : public QObject {
    Q_OBJECT

private:
    PrivateSessionBus m_bus;
    FakeDesktop m_desktop;
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QTemporaryDir> m_files;

private Q_SLOTS:
    void initTestCase()
    {
        InstallTranslations();
        const QString address = m_bus.start();
        QVERIFY2(!address.isEmpty(), "dbus-daemon cannot start");
        QDBusConnection desktop = QDBusConnection::connectToBus(address, QStringLiteral("desktop"));
        QVERIFY(desktop.isConnected());
        QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_desktop,
            QDBusConnection::ExportAllSlots));
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(desktop.connect(QString(), QString(),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"),
            &m_desktop, SLOT(launcherUpdate(QDBusMessage))));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        m_bus.stop();
    }

    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        m_files = std::make_unique<QTemporaryDir>();
        qputenv("KESTRANE_CONFIG_DIR", m_config->path().toUtf8());
    }

    // What the user left: the window's size, the splitter between the list and the options,
    // and the columns' widths, back at the next launch.
    void theLayoutComesBackAtTheNextLaunch()
    {
        QList<int> widths;
        QList<int> sizes;
        {
            MainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.resize(720, 520);
            auto* splitter = window.findChild<QSplitter*>(QStringLiteral("mainSplitter"));
            QVERIFY(splitter);
            QTRY_COMPARE(window.size(), QSize(720, 520));
            const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
            splitter->setSizes({ total - 300, 300 });
            // Every column the user can widen, each to a width of its own.
            QHeaderView* header = window.imageListTable()->horizontalHeader();
            for (int column = 0; column < header->count(); ++column) {
                if (header->sectionResizeMode(column) == QHeaderView::Interactive)
                    header->resizeSection(column, 61 + 7 * column);
            }
            widths = interactiveWidths(window);
            QVERIFY(!widths.isEmpty());
            sizes = splitter->sizes();
            window.close();
        }

        MainWindow again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.size(), QSize(720, 520));
        QCOMPARE(again.findChild<QSplitter*>(QStringLiteral("mainSplitter"))->sizes(), sizes);
        QCOMPARE(interactiveWidths(again), widths);
    }

    // A layout the window cannot use leaves it as laid out, whatever the file holds.
    void aLayoutThatDoesNotFitIsIgnored_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::newRow("geometry of noise")
            << QVariantMap { { "WindowGeometry", QByteArray(64, '\xff') } };
        QTest::newRow("geometry with the right mark and nothing else")
            << QVariantMap { { "WindowGeometry", QByteArray("\x01\xd9\xd0\xcb\x00\x03", 6) } };
        QTest::newRow("splitter with three panes of two") << QVariantMap { { "WindowSplitterSizes",
            QVariantMap { { "mainSplitter",
                QVariantList { qlonglong(10), qlonglong(10), qlonglong(10) } } } } };
        QTest::newRow("one column of many")
            << QVariantMap { { "ImageListColumnWidths", QVariantList { qlonglong(500) } } };
    }
    void aLayoutThatDoesNotFitIsIgnored()
    {
        QFETCH(QVariantMap, stored);
        QList<int> laidOutSizes;
        QList<int> laidOutWidths;
        QSize laidOutSize;
        auto measure = [](MainWindow& window, QList<int>& sizes, QList<int>& widths) {
            sizes = window.findChild<QSplitter*>(QStringLiteral("mainSplitter"))->sizes();
            QHeaderView* header = window.imageListTable()->horizontalHeader();
            for (int column = 0; column < header->count(); ++column)
                widths << header->sectionSize(column);
        };
        {
            MainWindow window;
            laidOutSize = window.size();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            measure(window, laidOutSizes, laidOutWidths);
        }
        QVERIFY(SavePreferenceFile(stored, kGeneralPreferenceFile));
        MainWindow window;
        QCOMPARE(window.size(), laidOutSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<int> sizes;
        QList<int> widths;
        measure(window, sizes, widths);
        QCOMPARE(sizes, laidOutSizes);
        QCOMPARE(widths, laidOutWidths);
    }

    // During a run the dock shows how far it got, and nothing once it is over. The desktop
    // notification comes only when the user is in another window at the end; the message in the
    // window comes either way (here silenced by its box, which the notification ignores).
    void theEndOfARunIsAnnouncedOnlyWhenTheUserIsElsewhere_data()
    {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("watching the window") << false;
        QTest::newRow("in another window") << true;
    }
    void theEndOfARunIsAnnouncedOnlyWhenTheUserIsElsewhere()
    {
        QFETCH(bool, elsewhere);
        QTemporaryDir destination;
        MainWindow window;
        window.makeConverter = [] { return FileConverter(ConvertInProcess); };
        window.makeProbe = [] { return ImageProbe(ProbeInProcess); };
        window.settings().destination.SetDestinationURL(destination.path());
        window.settings().destination.useAsDestinationFolderCheckBox.checked = true;
        window.doNotShowAlertCheckBox()->setChecked(true);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.openFiles(makeImages(m_files->path(), 4));
        QVERIFY(window.waitUntilIdle(30000));
        QCOMPARE(window.imageListViewContents().size(), size_t(4));

        // The user turns to another program's window while the run goes on.
        QWidget other;
        bool switched = false;
        window.onProgressStatus = [&](int code) {
            if (elsewhere && code == kRunStatusFileBegun && !switched) {
                switched = true;
                other.show();
                other.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&other));
            }
        };
        m_desktop.summaries.clear();
        m_desktop.dock.clear();
        window.ConvertAll();
        QVERIFY(window.waitUntilIdle(60000));
        QCOMPARE(window.lastRunReport().written, 4);

        QTRY_VERIFY(!m_desktop.dock.isEmpty() && !m_desktop.dock.back().visible);
        QVERIFY(m_desktop.dock.size() >= 3);
        double last = -1;
        for (qsizetype i = 0; i + 1 < m_desktop.dock.size(); ++i) {
            const FakeDesktop::DockUpdate& update = m_desktop.dock.at(i);
            QCOMPARE(update.uri, QString("application://org.kestrane.resize.desktop"));
            QVERIFY(update.visible);
            QVERIFY(update.progress >= last && update.progress <= 1.0);
            last = update.progress;
        }
        QVERIFY(last > 0.5);

        // A notification sent would have arrived by the time this one does.
        QDBusMessage marker
            = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        marker << QString() << 0u << QString() << QStringLiteral("marker") << QString()
               << QStringList() << QVariantMap() << -1;
        QDBusConnection::sessionBus().send(marker);
        QTRY_VERIFY(m_desktop.summaries.contains("marker"));
        m_desktop.summaries.removeAll("marker");
        QCOMPARE(
            m_desktop.summaries, elsewhere ? QStringList({ "Resizing finished" }) : QStringList());
    }
};

QTEST_MAIN(MainWindowDesktopTest)
#include "MainWindowDesktopTest.moc"
