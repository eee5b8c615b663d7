// SPDX-License-Identifier: GPL-3.0-or-later
// The general check boxes through their widgets: clicks reach the model, replacing files asks
// first, and the modification date follows the creation date.

#include "GeneralOptionsView.h"

#include "GeneralPreferences.h"
#include "Localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Answers every alert with `answer` and remembers what was asked.
class FakeAlertHost : public AlertHost {
public:
    // Records the alert and returns the preset answer at once, so a test picks the pressed button
    // without any window appearing.
    int showAlert(const SettingsAlert& alert) override
    {
        shown << alert;
        return answer;
    }

    // Defaults to the second button, which in replacingFilesAsksFirst is the one that keeps the
    // box on; kAlertFirstButton cancels.
    int answer = kAlertSecondButton;
    QList<SettingsAlert> shown;
};

} // namespace

// Each test gets a fresh alert host, model and shown view from init() and drops them in cleanup(),
// so no click in one test is seen by the next.
class GeneralOptionsViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // Set before any GeneralPreferences is made, so whatever reads this variable finds the
        // temporary folder and not a real configuration.
        qputenv("KESTRANE_CONFIG_DIR", m_config.path().toUtf8());
        InstallTranslations();
    }

    void init()
    {
        // Built in dependency order: the model keeps a reference to the alert host, and the view
        // keeps one to the model.
        m_alerts = std::make_unique<FakeAlertHost>();
        m_general = std::make_unique<GeneralPreferences>(*m_alerts);
        m_view = std::make_unique<GeneralOptionsView>(*m_general);
        m_view->show();
        // The mouse clicks and key presses below need a view that is shown on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        // Destroyed in the reverse order, so neither the view nor the model outlives what it
        // refers to.
        m_view.reset();
        m_general.reset();
        m_alerts.reset();
    }

    void showsTheFirstLaunchState()
    {
        // The first launch state that later tests start from: sub-folders and folder tree on,
        // replacing off, and creation date off, which leaves the modification date box checked but
        // disabled.
        QVERIFY(m_view->addRecursiveCheckBox()->isChecked());
        QVERIFY(m_view->maintainDirectoryCheckBox()->isChecked());
        QVERIFY(!m_view->overwriteExistingCheckBox()->isChecked());
        QCOMPARE(
            m_view->metadataComboBox()->currentIndex(), int(GeneralOptionsView::KeepAllMetadata));
        QVERIFY(!m_view->preserveCreatedDateCheckBox()->isChecked());
        QVERIFY(m_view->preserveModifiedDateCheckBox()->isChecked());
        QVERIFY(!m_view->preserveModifiedDateCheckBox()->isEnabled());
        QCOMPARE(m_view->findChild<QCheckBox*>("overwriteExistingCheckButton"),
            m_view->overwriteExistingCheckBox());
        // The window owns the completion alert's box.
        QCOMPARE(m_view->findChildren<QCheckBox*>().size(), 8);
        QVERIFY(!m_view->skipUnchangedCheckBox()->isChecked());
        QVERIFY(!m_view->neverLargerCheckBox()->isChecked());
        QVERIFY(m_view->maxFileSizeField()->text().isEmpty());
        QVERIFY(!m_view->shrinkToFitCheckBox()->isEnabled());
        QVERIFY(m_view->preserveCreatedDateCheckBox()->toolTip().contains("Linux"));
    }

    void plainBoxesStoreTheClick_data()
    {
        QTest::addColumn<QString>("name");
        // Each row gives the object name of a box; the test reads the matching model field by the
        // name's prefix.
        QTest::newRow("sub-folders") << "mAddRecursiveCheckBoxButton";
        QTest::newRow("folder tree") << "maintainDirectoryCheckButton";
    }

    void plainBoxesStoreTheClick()
    {
        QFETCH(QString, name);
        auto* box = m_view->findChild<QCheckBox*>(name);
        QVERIFY(box);
        QSignalSpy changed(m_view.get(), &GeneralOptionsView::changed);
        // From the checked first launch state the three clicks go off, on, off, so each click is
        // one change and the model ends off.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(changed.size(), 3);
        const GeneralOptions options = m_general->options(true);
        const bool stored
            = name.startsWith("mAdd") ? options.addRecursively : options.maintainDirectory;
        QVERIFY(!stored);
        // These boxes never ask before changing.
        QVERIFY(m_alerts->shown.isEmpty());
    }

    // The three metadata choices through real key presses, as the model and the stored keys
    // hold them: "MetaData" alone still means keep or remove all.
    void metadataChoiceReachesTheModelAndTheFile()
    {
        QComboBox* combo = m_view->metadataComboBox();
        QCOMPARE(combo->count(), 3);
        QSignalSpy changed(m_view.get(), &GeneralOptionsView::changed);
        struct Step {
            Qt::Key key;
            int index;
            bool metaData;
            bool privacy;
        };
        // Starting from KeepAllMetadata, the two stored keys hold the three choices as pairs: keep
        // all is 1 and 0, remove personal is 1 and 1, and remove all is 0 and 0. The steps visit
        // each choice and come back.
        const Step steps[] = {
            { Qt::Key_Down, GeneralOptionsView::RemovePersonalMetadata, true, true },
            { Qt::Key_Down, GeneralOptionsView::RemoveAllMetadata, false, false },
            { Qt::Key_Up, GeneralOptionsView::RemovePersonalMetadata, true, true },
            { Qt::Key_Home, GeneralOptionsView::KeepAllMetadata, true, false },
        };
        combo->setFocus();
        int emitted = 0;
        for (const Step& step : steps) {
            QTest::keyClick(combo, step.key);
            QCOMPARE(combo->currentIndex(), step.index);
            // Every key press changes the choice, so the count grows by one at each step.
            QCOMPARE(changed.size(), ++emitted);
            const GeneralOptions options = m_general->options(true);
            QCOMPARE(options.metaData, step.metaData);
            QCOMPARE(options.metaDataPrivacy, step.privacy);
            QVariantMap file;
            // Writes the options into a plain map under the preference key names, as the numbers 0
            // or 1 for these two keys.
            StoreGeneralOptions(options, file);
            QCOMPARE(file.value(preferenceKeyName(kMetaDataKey)).toInt(), int(step.metaData));
            QCOMPARE(file.value(preferenceKeyName(kMetaDataPrivacyKey)).toInt(), int(step.privacy));

            // Read back into a fresh model and view: the same choice.
            FakeAlertHost alerts;
            GeneralPreferences restored(alerts);
            // Only the stored map carries the choice across; the fresh view reads its index from
            // the model alone.
            restored.SetGeneralPrefOptions(file);
            GeneralOptionsView view(restored);
            QCOMPARE(view.metadataComboBox()->currentIndex(), step.index);
        }
    }

    // The file size options reach the model; a size applies as it is typed, text that is not a
    // size is put back when the field is left, and the shrink box goes with a size.
    void fileSizeOptionsReachTheModel()
    {
        QSignalSpy changed(m_view.get(), &GeneralOptionsView::changed);
        // Both boxes start off, so one click each turns them on.
        QTest::mouseClick(m_view->skipUnchangedCheckBox(), Qt::LeftButton);
        QTest::mouseClick(m_view->neverLargerCheckBox(), Qt::LeftButton);
        QVERIFY(m_general->options(true).skipUnchanged);
        QVERIFY(m_general->options(true).neverLarger);

        QLineEdit* field = m_view->maxFileSizeField();
        field->setFocus();
        // The size applies while it is typed: "500k" is 500 × 1,024 = 512,000 bytes, while "1.5MB"
        // in the next test is 1.5 × 1,000,000.
        QTest::keyClicks(field, "500k");
        QCOMPARE(m_general->maxFileBytes(), uint64_t(512'000));
        // The shrink box is enabled only while there is a size.
        QVERIFY(m_view->shrinkToFitCheckBox()->isEnabled());
        QTest::mouseClick(m_view->shrinkToFitCheckBox(), Qt::LeftButton);
        QVERIFY(m_general->shrinkToFitCheckButton.checked);

        field->setFocus();
        // "500kx" is not a size; Return puts back the last size text, and the byte count stays as
        // it was.
        QTest::keyClicks(field, "x");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("500k"));
        QCOMPARE(m_general->maxFileBytes(), uint64_t(512'000));

        field->clear();
        // Blank text means no size: zero bytes, and the shrink box is disabled again.
        QTest::keyClicks(field, " ");
        QCOMPARE(m_general->maxFileBytes(), uint64_t(0));
        QVERIFY(!m_view->shrinkToFitCheckBox()->isEnabled());
        // This is only a lower bound: the two boxes, the size, the shrink box and clearing the
        // size make five changes, and the typing may signal more.
        QVERIFY(changed.size() >= 5);
    }

    // Where the decimal separator is a comma, the largest size is typed and shown with it (and
    // a point is taken too), and kept with a point, so the preference reads the same anywhere.
    void theFileSizeFollowsTheLocale()
    {
        QLineEdit* field = m_view->maxFileSizeField();
        // Only the field's locale changes, so the stored text must not depend on it.
        field->setLocale(QLocale(QLocale::German, QLocale::Germany));
        for (const char* typed : { "1,5MB", "1.5MB" }) {
            field->clear();
            field->setFocus();
            QTest::keyClicks(field, typed);
            QCOMPARE(m_general->maxFileBytes(), uint64_t(1'500'000));
            QCOMPARE(m_general->options(true).maxFileSize, QStringLiteral("1.5MB"));
        }
        // Set in the model with a point, then shown through refresh() with the field's comma.
        m_general->setMaxFileSizeText(QStringLiteral("2.5M"));
        m_view->refresh();
        QCOMPARE(field->text(), QStringLiteral("2,5M"));
    }

    void replacingFilesAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("staysOn");
        // The answer decides the outcome: the first button cancels and the box falls back off,
        // while the second keeps it on.
        QTest::newRow("cancel") << kAlertFirstButton << false;
        QTest::newRow("ok") << kAlertSecondButton << true;
    }

    void replacingFilesAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, staysOn);
        m_alerts->answer = answer;
        QCheckBox* box = m_view->overwriteExistingCheckBox();
        QSignalSpy changed(m_view.get(), &GeneralOptionsView::changed);

        box->setFocus();
        // Space on the focused box toggles it as a click would, and the alert comes before the box
        // settles.
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(m_alerts->shown.size(), 1);
        QCOMPARE(m_alerts->shown.first().titleKey, QString("overwriteExistinFileConfirmTitle"));
        QCOMPARE(m_alerts->shown.first().buttons.size(), 2);
        // Either way there is one change signal, also when cancelling puts the box back.
        QCOMPARE(box->isChecked(), staysOn);
        QCOMPARE(m_general->overwriteExistingCheckButton.checked, staysOn);
        QCOMPARE(changed.size(), 1);

        // Turning it off asks nothing.
        if (staysOn) {
            QTest::mouseClick(box, Qt::LeftButton);
            QVERIFY(!box->isChecked());
            QCOMPARE(m_alerts->shown.size(), 1);
        }
    }

    void theModificationDateFollowsTheCreationDate()
    {
        QCheckBox* created = m_view->preserveCreatedDateCheckBox();
        QCheckBox* modified = m_view->preserveModifiedDateCheckBox();
        // The creation date starts off; turning it on enables the modification date box, which is
        // still checked.
        QTest::mouseClick(created, Qt::LeftButton);
        QVERIFY(created->isChecked());
        QVERIFY(modified->isEnabled());
        // It has been checked since the first launch, so this click turns it off in both the box
        // and the model.
        QTest::mouseClick(modified, Qt::LeftButton);
        QVERIFY(!modified->isChecked());
        QVERIFY(!m_general->preserveModifiedDateCheckButton.checked);

        // Off again: the dependent box is disabled and keeps its state.
        QTest::mouseClick(created, Qt::LeftButton);
        QVERIFY(!modified->isEnabled());
        QVERIFY(!modified->isChecked());
        // A click on the disabled box does nothing, so the model stays off.
        QTest::mouseClick(modified, Qt::LeftButton);
        QVERIFY(!m_general->preserveModifiedDateCheckButton.checked);
    }

    void refreshShowsStoredPreferencesWithoutAsking()
    {
        QVariantMap stored;
        // Stored values are numbers under the preference key names, as StoreGeneralOptions writes
        // them.
        stored.insert(preferenceKeyName(kOverWriteFileKey), 1);
        stored.insert(preferenceKeyName(kPreserveCreationDateKey), 1);
        stored.insert(preferenceKeyName(kAddRecursivelyKey), 0);
        m_general->SetGeneralPrefOptions(stored);
        QSignalSpy changed(m_view.get(), &GeneralOptionsView::changed);
        // Showing stored state is not a user change: replacing is shown on without the alert, and
        // no change signal is sent.
        m_view->refresh();
        QVERIFY(m_view->overwriteExistingCheckBox()->isChecked());
        // Having the creation date on is enough to enable the dependent box.
        QVERIFY(m_view->preserveModifiedDateCheckBox()->isEnabled());
        QVERIFY(!m_view->addRecursiveCheckBox()->isChecked());
        QVERIFY(m_alerts->shown.isEmpty());
        QCOMPARE(changed.size(), 0);
    }

private:
    // Kept for the whole test case, so the folder named by the variable exists until the end.
    QTemporaryDir m_config;
    std::unique_ptr<FakeAlertHost> m_alerts;
    std::unique_ptr<GeneralPreferences> m_general;
    std::unique_ptr<GeneralOptionsView> m_view;
};

QTEST_MAIN(GeneralOptionsViewTest)
#include "GeneralOptionsViewTest.moc"
