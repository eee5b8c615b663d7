// SPDX-License-Identifier: GPL-3.0-or-later
// The presets dialog through its widgets, opened from the resize options: saving a preset (it
// joins the size menu and the presets file), the questions before replacing and removing, the
// alert for an empty name, and the presets after a restart.

#include "PresetsDialog.h"

#include "Localization.h"
#include "NumberFieldWidgets.h"
#include "PreferenceFile.h"
#include "ResizeOptionsView.h"
#include "ResizePresets.h"
#include "WindowSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Answers the model's alerts from a list (the second button when the list runs out) and records
// which alerts were shown.
struct ScriptedAlerts : AlertHost {
    int showAlert(const SettingsAlert& alert) override
    {
        shown.append(alert.titleKey);
        return answers.isEmpty() ? kAlertSecondButton : answers.takeFirst();
    }
    QStringList shown;
    QList<int> answers;
};

// The window's settings after the launch sequence, and the resize options over them, whose
// preset button runs the dialog as the window does.
struct Window {
    Window()
    {
        settings.launch();
        view = std::make_unique<ResizeOptionsView>(settings.resize, settings.presets);
        QObject::connect(view.get(), &ResizeOptionsView::presetsDialogRequested, view.get(),
            [this] { view->runPresetsDialog(alerts); });
    }
    ScriptedAlerts alerts;
    WindowSettings settings { alerts };
    std::unique_ptr<ResizeOptionsView> view;
};

// Clicks the preset button, then runs `act` on the dialog once it shows. Returns whether the
// dialog was still open after `act`; an open dialog is then cancelled, so that the test goes on.
bool withPresetsDialog(Window& window, std::function<void(PresetsDialog*)> act)
{
    struct Run {
        std::function<void(PresetsDialog*)> act;
        bool acted = false;
        bool stillOpen = false;
        bool over = false; // the button returned: a dialog that never showed is not waited for
    };
    auto run = std::make_shared<Run>();
    run->act = std::move(act);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [run, weakPoll = std::weak_ptr<std::function<void()>>(poll)] {
        if (run->over)
            return;
        auto* dialog = qobject_cast<PresetsDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (auto next = weakPoll.lock())
                QTimer::singleShot(10, *next);
            return;
        }
        run->act(dialog);
        run->acted = true;
        run->stillOpen = dialog->isVisible();
        if (run->stillOpen)
            dialog->cancelButton()->click();
    };
    QTimer::singleShot(0, *poll);
    window.view->savePresetButton()->click();
    run->over = true;
    [&] { QVERIFY2(run->acted, "the presets dialog did not show"); }();
    return run->stillOpen;
}

void retype(QComboBox* name, const QString& text)
{
    name->lineEdit()->selectAll();
    QTest::keyClick(name->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(name->lineEdit(), text);
}

// Saves the controls of `window` as a preset named `name` through the dialog.
void savePreset(Window& window, const QString& name)
{
    const bool stillOpen = withPresetsDialog(window, [&](PresetsDialog* dialog) {
        retype(dialog->PresetNameComboboxOutlet(), name);
        dialog->saveButton()->click();
    });
    QVERIFY(!stillOpen);
}

QStringList sizeMenuPresets(const ResizeOptionsView& view)
{
    QStringList titles;
    for (int i = kSizeMenuFixedCount; i < view.imageDimentionsPopupOutlet()->count(); ++i)
        titles.append(view.imageDimentionsPopupOutlet()->itemText(i));
    return titles;
}

QByteArray presetsFileBytes()
{
    QFile file(PreferenceFilePath(QString::fromLatin1(kPresetsPreferenceFile)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PresetsDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallTranslations(); }

    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        qputenv("KESTRANE_CONFIG_DIR", m_config->path().toUtf8());
        m_window = std::make_unique<Window>();
    }

    void cleanup()
    {
        m_window.reset();
        m_config.reset();
    }

    void savedPresetJoinsTheSizeMenuAndTheFile()
    {
        QString proposed;
        bool modal = false;
        const bool stillOpen = withPresetsDialog(*m_window, [&](PresetsDialog* dialog) {
            proposed = dialog->PresetNameComboboxOutlet()->currentText();
            modal = dialog->windowModality() == Qt::ApplicationModal;
            QCOMPARE(dialog->PresetNameComboboxOutlet()->count(), 0);
            retype(dialog->PresetNameComboboxOutlet(), "Web");
            dialog->saveButton()->click();
        });
        QVERIFY(!stillOpen);
        QVERIFY(modal);
        // The name proposed for the launch defaults: width 100, no height, percent.
        QCOMPARE(proposed, QString("100 (percent)"));
        QVERIFY(m_window->alerts.shown.isEmpty());

        QComboBox* sizes = m_window->view->imageDimentionsPopupOutlet();
        QCOMPARE(sizeMenuPresets(*m_window->view), QStringList { "Web" });
        QCOMPARE(sizes->currentText(), QString("Web"));
        QCOMPARE(ResizePresetNames(), QStringList { "Web" });
        QVERIFY(!m_window->settings.presets.dialogOpen);

        // Opened again, the dialog lists the preset and names the one selected in the size menu.
        withPresetsDialog(*m_window, [&](PresetsDialog* dialog) {
            QCOMPARE(dialog->PresetNameComboboxOutlet()->count(), 1);
            QCOMPARE(dialog->PresetNameComboboxOutlet()->currentText(), QString("Web"));
        });
    }

    void answeringNoToReplaceLeavesEverything()
    {
        savePreset(*m_window, "Web");
        const QByteArray file = presetsFileBytes();
        QVERIFY(!file.isEmpty());
        m_window->view->sharpenImageCheckButton()->click(); // differs from the stored preset

        m_window->alerts.answers = { kAlertSecondButton };
        QString nameAfterAnswer;
        const bool stillOpen = withPresetsDialog(*m_window, [&](PresetsDialog* dialog) {
            dialog->saveButton()->click();
            nameAfterAnswer = dialog->PresetNameComboboxOutlet()->currentText();
        });
        QVERIFY(stillOpen);
        QCOMPARE(m_window->alerts.shown, QStringList { "PresetExistAlertMsg" });
        QCOMPARE(nameAfterAnswer, QString("Web"));
        QCOMPARE(presetsFileBytes(), file);
        QCOMPARE(sizeMenuPresets(*m_window->view), QStringList { "Web" });
        QVERIFY(!m_window->settings.presets.dialogOpen);
    }

    void removeTakesThePresetOutAfterAsking()
    {
        savePreset(*m_window, "First");
        savePreset(*m_window, "Second");
        QCOMPARE(sizeMenuPresets(*m_window->view), (QStringList { "First", "Second" }));

        m_window->alerts.answers = { kAlertFirstButton };
        QStringList namesAfterRemove;
        const bool stillOpen = withPresetsDialog(*m_window, [&](PresetsDialog* dialog) {
            QComboBox* name = dialog->PresetNameComboboxOutlet();
            name->setCurrentIndex(name->findText("First"));
            Q_EMIT name->activated(name->currentIndex());
            dialog->removeButton()->click();
            for (int i = 0; i < name->count(); ++i)
                namesAfterRemove.append(name->itemText(i));
        });
        QVERIFY(stillOpen); // removing keeps the dialog open
        QCOMPARE(m_window->alerts.shown, QStringList { "RemoveExistPresetAlertMsg" });
        QCOMPARE(namesAfterRemove, QStringList { "Second" });
        QCOMPARE(sizeMenuPresets(*m_window->view), QStringList { "Second" });
        QCOMPARE(m_window->view->imageDimentionsPopupOutlet()->currentText(), QString("Second"));
        QCOMPARE(ResizePresetNames(), QStringList { "Second" });
    }

    void emptyNameIsRefusedAndEscapeCancels()
    {
        bool openAfterAlert = false;
        bool openAfterEscape = true;
        withPresetsDialog(*m_window, [&](PresetsDialog* dialog) {
            retype(dialog->PresetNameComboboxOutlet(), QString());
            dialog->saveButton()->click();
            openAfterAlert = dialog->isVisible();
            QTest::keyClick(dialog, Qt::Key_Escape);
            openAfterEscape = dialog->isVisible();
        });
        QVERIFY(openAfterAlert);
        QVERIFY(!openAfterEscape);
        QCOMPARE(m_window->alerts.shown, QStringList { "EmptyPresetAlertTitle" });
        QVERIFY(!m_window->settings.presets.dialogOpen);
        QVERIFY(!QFile::exists(PreferenceFilePath(QString::fromLatin1(kPresetsPreferenceFile))));
    }

    void presetsComeBackAfterRestart()
    {
        ResizeOptionsView* view = m_window->view.get();
        const int shortcut = view->imageDimentionsPopupOutlet()->findText("1280 x 720");
        view->imageDimentionsPopupOutlet()->setCurrentIndex(shortcut);
        Q_EMIT view->imageDimentionsPopupOutlet()->activated(shortcut);
        view->sharpenImageCheckButton()->click();
        savePreset(*m_window, "Print");
        QVERIFY(m_window->settings.WriteGeneralPrefOptions());

        Window restarted;
        ResizeOptionsView* again = restarted.view.get();
        QCOMPARE(sizeMenuPresets(*again), QStringList { "Print" });
        QCOMPARE(again->imageDimentionsPopupOutlet()->currentText(), QString("Print"));
        QVERIFY(again->sharpenImageCheckButton()->isChecked());

        // Chosen in the size menu, the preset applies its stored controls again.
        QComboBox* sizes = again->imageDimentionsPopupOutlet();
        sizes->setCurrentIndex(sizes->findText("320 x 240"));
        Q_EMIT sizes->activated(sizes->currentIndex());
        QVERIFY(!again->sharpenImageCheckButton()->isChecked());
        sizes->setCurrentIndex(sizes->findText("Print"));
        Q_EMIT sizes->activated(sizes->currentIndex());
        QCOMPARE(again->widthTextField()->text(), QString("1280"));
        QCOMPARE(again->heightTextField()->text(), QString("720"));
        QVERIFY(again->sharpenImageCheckButton()->isChecked());
        QCOMPARE(sizes->currentText(), QString("Print"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<Window> m_window;
};

QTEST_MAIN(PresetsDialogTest)
#include "PresetsDialogTest.moc"
