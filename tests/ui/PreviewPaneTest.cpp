// SPDX-License-Identifier: GPL-3.0-or-later
// The preview pane with its worker: it follows option changes, drops answers to older requests,
// shows a file's failure with its reason, and in the window shows the size and the path that a
// Resize of the selection really writes.

#include "PreviewPane.h"

#include "ImageTable.h"
#include "Localization.h"
#include "MainWindow.h"
#include "RenameBoxView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

constexpr std::chrono::minutes kLimit(2);

QString makeImage(const QString& folder, const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor::fromHsv((x * 3 + y) % 360, 180, 60 + (y % 190)));
    }
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path, nullptr, 90))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

ConversionControlsSnapshot fitWidth(double width)
{
    ConversionControlsSnapshot controls;
    controls.currentScaleOption = kScaleFitWidth;
    controls.widthValue = width;
    controls.widthText = QString::number(width).toStdString();
    return controls;
}

} // namespace

class PreviewPaneTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_files;
    PreviewInputs m_inputs;

    std::unique_ptr<PreviewPane> paneFor(const QString& file)
    {
        m_inputs = {};
        m_inputs.list = { ImageListEntry {} };
        m_inputs.list[0].imageURL = file.toStdString();
        m_inputs.selectedRows = { 0 };
        m_inputs.referenceRow = 0;
        m_inputs.controls = fitWidth(100);
        auto pane = std::make_unique<PreviewPane>();
        pane->resize(500, 260);
        pane->show();
        pane->setInputSource([this] { return m_inputs; });
        return pane;
    }

private Q_SLOTS:
    void initTestCase() { InstallTranslations(); }

    void init()
    {
        m_files = std::make_unique<QTemporaryDir>();
        qputenv("KESTRANE_CONFIG_DIR", m_files->filePath(QStringLiteral("config")).toUtf8());
    }

    void followsOptionChangesAndDropsOlderAnswers()
    {
        auto pane = paneFor(makeImage(m_files->path(), QStringLiteral("wide.png"), 400, 200));

        // Two requests in a row: only the answers to the last one reach the screen.
        pane->updateNow();
        const uint64_t first = pane->requestedGeneration();
        m_inputs.controls = fitWidth(60);
        pane->updateNow();
        const uint64_t last = pane->requestedGeneration();
        QVERIFY(last != first);
        QVERIFY(pane->waitUntilRendered(kLimit));
        QTRY_COMPARE(pane->picturesShown(), 1);
        QCOMPARE(pane->shownGeneration(), last);
        QVERIFY2(
            pane->factsText().contains(QStringLiteral("60 × 30")), qPrintable(pane->factsText()));
        QVERIFY(pane->shownFileSize() > 0);
        QVERIFY(!pane->shownResult().isNull() && !pane->shownOriginal().isNull());
        // The picture keeps the output's proportions within the pane.
        QCOMPARE(pane->shownResult().width(), 2 * pane->shownResult().height());

        // A change of the options shows on its own, a moment later.
        m_inputs.controls = fitWidth(80);
        m_inputs.controls.qualitySliderValue = 0.2;
        pane->schedule();
        QTRY_COMPARE_WITH_TIMEOUT(pane->picturesShown(), 2, 60000);
        QVERIFY(pane->factsText().contains(QStringLiteral("80 × 40")));

        // An invalid value shows what a run would say, and no stale picture.
        m_inputs.controls = fitWidth(0);
        pane->updateNow();
        QVERIFY(pane->shownResult().isNull());
        QVERIFY(pane->message().contains(QStringLiteral("width")));
    }

    void aFileThatCannotBeReadShowsWhy()
    {
        const QString broken = m_files->filePath(QStringLiteral("broken.png"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n and then nothing of a PNG");
        file.close();
        auto pane = paneFor(broken);
        pane->updateNow();
        QVERIFY(pane->waitUntilRendered(kLimit));
        QTRY_COMPARE(pane->picturesShown(), 1);
        QVERIFY(pane->shownResult().isNull());
        QVERIFY(pane->shownFileSize() == 0);
        QVERIFY2(pane->message().contains(QStringLiteral("cannot be resized: ")),
            qPrintable(pane->message()));
        QVERIFY(pane->message().size() > QStringLiteral("cannot be resized: ").size() + 10);
    }

    // In the window: the pane names the file and the size that a Resize of the selection writes,
    // numbered by its place in the run, and flags two inputs that would write one file.
    void showsWhatAResizeOfTheSelectionWrites()
    {
        const QString sources = m_files->filePath(QStringLiteral("in"));
        const QString destination = m_files->filePath(QStringLiteral("out"));
        QDir().mkpath(sources);
        QDir().mkpath(destination);
        QStringList images;
        for (int i = 0; i < 3; ++i)
            images << makeImage(sources, QStringLiteral("p%1.jpg").arg(i), 300 + 20 * i, 200);

        MainWindow window;
        window.openFolder = [](const QString&) { return true; };
        window.show();
        WindowSettings& settings = window.settings();
        settings.destination.SetDestinationURL(destination);
        settings.destination.useAsDestinationFolderCheckBox.checked = true;
        settings.rename.renameOptionMatrixOutlet.selectedTag = NameTypeNew;
        settings.rename.ChangeRenameOptionActions();
        settings.rename.fileNameTextField.text = QStringLiteral("trip");
        window.renameBoxView()->refresh();
        window.openFiles(images);
        QVERIFY(window.waitUntilIdle(30000));

        // Rows 0 and 2 selected, row 2 the reference: second in the run, so number 2.
        ImageTableView* table = window.imageListTable();
        table->clearSelection();
        table->selectionModel()->select(window.imageListModel()->index(0, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        table->selectionModel()->select(window.imageListModel()->index(2, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        table->selectionModel()->setCurrentIndex(
            window.imageListModel()->index(2, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(window.currentSelectedImageIndex, 2);

        PreviewPane* pane = window.previewPane();
        QVERIFY(pane && pane->isVisible());
        const int before = pane->picturesShown();
        pane->updateNow();
        QVERIFY(pane->waitUntilRendered(kLimit));
        QTRY_VERIFY(pane->picturesShown() > before);
        QCOMPARE(pane->selectionDestinationPath(), QDir(destination).filePath("trip2.jpg"));
        QCOMPARE(pane->allDestinationPath(), QDir(destination).filePath("trip3.jpg"));
        const uint64_t shownSize = pane->shownFileSize();

        // The completion message is closed as soon as it shows.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                    box->close();
            }
        });
        closer.start(20);
        window.Convert();
        QVERIFY(window.waitUntilIdle(60000));
        const QFileInfo written(pane->selectionDestinationPath());
        QVERIFY2(written.exists(), qPrintable(written.filePath()));
        QCOMPARE(uint64_t(written.size()), shownSize);

        // Overwriting with one name for all: the pane flags the inputs that write one file. Only
        // the naming changed, so the picture on screen is not made again.
        QVERIFY(pane->waitUntilRendered(kLimit));
        QCoreApplication::processEvents();
        const int pictures = pane->picturesShown();
        settings.general.overwriteExistingCheckButton.checked = true;
        settings.rename.addNumberPopupButton.selectedTag = NumberTypeNone;
        settings.rename.changeAddNumberPositionPopupAction();
        pane->updateNow();
        QVERIFY(pane->waitUntilRendered(kLimit));
        QTRY_VERIFY(pane->allDestinationText().contains(QStringLiteral("p0.jpg, p1.jpg")));
        QVERIFY(pane->selectionDestinationText().contains(QStringLiteral("p0.jpg")));
        QCOMPARE(pane->selectionDestinationPath(), QDir(destination).filePath("trip.jpg"));
        QVERIFY(pane->waitUntilRendered(kLimit));
        QCoreApplication::processEvents();
        QCOMPARE(pane->picturesShown(), pictures);
    }
};

QTEST_MAIN(PreviewPaneTest)
#include "PreviewPaneTest.moc"
