// SPDX-License-Identifier: GPL-3.0-or-later
// The resize option controls through their widgets: the fields, bracket and lock each scale
// option shows, unit changes, the size shortcuts, what turning resampling off disables, the
// number fields' cleaning, the quality caption, the output format, and the same controls after a
// restart.

#include "ResizeOptionsView.h"

#include "ImageTypes.h"
#include "Localization.h"
#include "NumberFieldWidgets.h"
#include "OptionsCapture.h"
#include "WindowSettings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

struct NoAlerts : AlertHost {
    int showAlert(const SettingsAlert&) override { return kAlertSecondButton; }
};

// The window's settings after the launch sequence, and the view over them.
struct Window {
    // Runs the launch sequence before the view is made, because the view is built over
    // settings.resize and settings.presets and shows whatever launch left in them.
    Window()
    {
        settings.launch();
        view = std::make_unique<ResizeOptionsView>(settings.resize, settings.presets);
        // Fixes the width at 380 and takes the height from the size hint, so every test lays out
        // the controls the same way.
        view->resize(380, view->sizeHint().height());
    }
    // Declared before settings because settings is initialised with it. Members are built in
    // declaration order and destroyed in reverse, so alerts is built before settings and outlives
    // it.
    NoAlerts alerts;
    WindowSettings settings { alerts };
    // Declared last, so it is destroyed first and the view never outlives the settings it reads.
    // destroyingTheViewWhileAFieldIsEditedIsSafe resets it early on purpose.
    std::unique_ptr<ResizeOptionsView> view;
};

// Looks at the model item's own enabled flag, not at the whole menu. It returns false when no item
// has that title or the menu's model is not a QStandardItemModel.
bool itemEnabled(QComboBox* menu, const QString& title)
{
    const int index = menu->findText(title);
    auto* model = qobject_cast<QStandardItemModel*>(menu->model());
    return index >= 0 && model && model->item(index)->isEnabled();
}

// Picks the item titled `title` as the user would: only an enabled item can be picked.
void choose(QComboBox* menu, const QString& title)
{
    // Fails with the title as the message when the item is missing or disabled, so a test cannot
    // pick something a user could not.
    QVERIFY2(itemEnabled(menu, title), qPrintable(title));
    const int index = menu->findText(title);
    menu->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for choices made through the
    // widget, so it is emitted here by hand to reach whatever the view connected to it.
    Q_EMIT menu->activated(index);
}

// Replaces the text of `field` by typing `text`.
void retype(QLineEdit* field, const QString& text)
{
    // Emptying the field by a selection and Backspace, then typing key by key, sends every step
    // through the field's own key handling, as a user's typing would.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// What the user sees of the controls, one line a control.
QStringList shownState(const ResizeOptionsView& view)
{
    // Writes each box as its object name, then checked and enabled as 1 or 0.
    // restartShowsTheSameControls edits these lines by matching "sharpenImageCheckButton 1", so
    // this format must not change.
    auto box = [](const QCheckBox* b) {
        return QString("%1 %2 %3").arg(b->objectName()).arg(b->isChecked()).arg(b->isEnabled());
    };
    // Writes each field as its name, quoted text, quoted placeholder and enabled flag, so an empty
    // text and an empty placeholder still show in a comparison.
    auto field = [](const QLineEdit* f) {
        return QString("%1 '%2' '%3' %4")
            .arg(f->objectName(), f->text(), f->placeholderText())
            .arg(f->isEnabled());
    };
    // Each control has a fixed place in the list, so comparing two lists reports the first control
    // that differs.
    return { view.scaleProprtionallyPopupOutlet()->currentText(),
        view.sizeFormatTypePopupButton()->currentText(),
        view.imageDimentionsPopupOutlet()->currentText(), field(view.widthTextField()),
        field(view.heightTextField()), box(view.resampleImageCheckButton()),
        box(view.upsampleImageCheckButton()), box(view.sharpenImageCheckButton()),
        box(view.resolutionCheckBox()), view.resolutionComboBoxOutlet()->currentText(),
        view.destImageTypePopUpButton()->currentText(), view.imageQualityStaticText()->text(),
        QString::number(view.imageQualitySlider()->value()) };
}

} // namespace

// Every test function gets a fresh configuration folder and a freshly launched Window from init,
// and cleanup tears both down.
class ResizeOptionsViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any test, so every view built afterwards shows the captions these tests
    // compare against.
    void initTestCase() { InstallTranslations(); }

    void init()
    {
        // Each test gets an empty folder, and the variable is set before the Window is built. A
        // test therefore starts from what launch does with nothing saved, and a restarted Window
        // reads back only what that test wrote.
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        qputenv("KESTRANE_CONFIG_DIR", m_config->path().toUtf8());
        m_window = std::make_unique<Window>();
    }

    void cleanup()
    {
        // The window goes first so the view and settings are gone before their configuration
        // folder is removed.
        m_window.reset();
        m_config.reset();
    }

    void objectNamesAreTheOutletNames()
    {
        for (const char* name : { "scaleProprtionallyPopupOutlet", "imageDimentionsPopupOutlet",
                 "imageDimentionsLabel", "savePresetButton", "sizeFormatTypePopupButton",
                 "widthTextField", "heightTextField", "widthLabel", "heightLabel", "lockLinesBox",
                 "lockUnlockImageView", "resampleImageCheckButton", "upsampleImageCheckButton",
                 "sharpenImageCheckButton", "resolutionCheckBox", "resolutionComboBoxOutlet",
                 "resolutionStaticText", "destImageTypePopUpButton", "imageQualitySlider",
                 "imageQualityStaticText" })
            QVERIFY2(view()->findChild<QWidget*>(name), name);
        QCOMPARE(view()->widthLabel()->buddy(), view()->widthTextField());
        // The resolution box is checked for its number-field type here, as well as by name.
        QCOMPARE(view()->resolutionComboBoxOutlet()->numberFieldType(),
            NumberFieldType::ResolutionComboBox);
        const QStringList resolutions { "72", "96", "150", "300", "600" };
        for (const QString& value : resolutions)
            QVERIFY(view()->resolutionComboBoxOutlet()->findText(value) >= 0);
        // Without presets the size menu ends with its last shortcut, not with a separator line.
        QCOMPARE(view()->imageDimentionsPopupOutlet()->count(), kSizeMenuFixedCount);
    }

    void scaleOptionsShowTheirFieldsBracketAndLock()
    {
        ResizeOptionsView* v = view();
        // Counts the view's changed signal over the three menu choices below. Each choice adds
        // exactly one.
        QSignalSpy changed(v, &ResizeOptionsView::changed);
        // The defaults at launch: "Fit to Width" in percent.
        QCOMPARE(v->scaleProprtionallyPopupOutlet()->currentText(), QString("Fit to Width"));
        QCOMPARE(v->sizeFormatTypePopupButton()->currentText(), QString("Percent"));
        QCOMPARE(v->widthTextField()->text(), QString("100"));
        QVERIFY(v->heightTextField()->text().isEmpty());
        QVERIFY(!v->heightTextField()->isEnabled());
        QVERIFY(!v->heightLabel()->isEnabled());
        QCOMPARE(v->heightTextField()->placeholderText(), QString("Auto"));

        // Percent cannot fit a rectangle: the unit moves to pixels with its default values.
        choose(v->scaleProprtionallyPopupOutlet(), "Fit to Rectangle");
        QCOMPARE(v->sizeFormatTypePopupButton()->currentText(), QString("Pixels"));
        QCOMPARE(v->widthTextField()->text(), QString("800"));
        QCOMPARE(v->heightTextField()->text(), QString("600"));
        QVERIFY(v->heightTextField()->isEnabled());
        QVERIFY(v->heightLabel()->isEnabled());
        QVERIFY(v->heightTextField()->placeholderText().isEmpty());
        QVERIFY(!itemEnabled(v->sizeFormatTypePopupButton(), "Percent"));
        QVERIFY(!v->lockLinesBox()->isHidden());
        QCOMPARE(v->lockUnlockImageView()->image(), LockImage::Locked);

        // Stretching gives up the proportions, so the lock bracket hides, the padlock opens, and
        // Percent becomes available again.
        choose(v->scaleProprtionallyPopupOutlet(), "Stretch to Fill Rectangle");
        QVERIFY(v->lockLinesBox()->isHidden());
        QCOMPARE(v->lockUnlockImageView()->image(), LockImage::Unlocked);
        QVERIFY(itemEnabled(v->sizeFormatTypePopupButton(), "Percent"));

        choose(v->scaleProprtionallyPopupOutlet(), "Fit to Width");
        // Going back to Fit to Width keeps Pixels and the 800 width rather than returning to
        // Percent and 100. Only the height goes back to empty and "Auto".
        QCOMPARE(v->widthTextField()->text(), QString("800"));
        QVERIFY(v->heightTextField()->text().isEmpty());
        QVERIFY(!v->heightTextField()->isEnabled());
        QCOMPARE(v->heightTextField()->placeholderText(), QString("Auto"));
        QVERIFY(!v->lockLinesBox()->isHidden());
        QCOMPARE(v->lockUnlockImageView()->image(), LockImage::Locked);
        QCOMPARE(changed.count(), 3);

        // Showing the model again runs no operation and tells nobody.
        v->refresh();
        QCOMPARE(changed.count(), 3);
        QCOMPARE(m_window->settings.resize.currentScaleOption, int32_t(kScaleFitWidth));
    }

    // The padlock is a sign of the scale option, not a toggle: it takes no focus and is no tab
    // stop, a click on it changes nothing, and its tooltip and name say what it shows.
    void thePadlockIsASignOfTheScaleOption()
    {
        ResizeOptionsView* v = view();
        // The window must be shown and active for the mouse clicks and the Tab focus move below to
        // reach real widgets.
        v->show();
        QVERIFY(QTest::qWaitForWindowActive(v));
        LockImageView* lock = v->lockUnlockImageView();
        QCOMPARE(lock->focusPolicy(), Qt::NoFocus);
        QSet<QString> tips;
        struct Case {
            const char* scale;
            LockImage image;
            const char* name;
        };
        // The four cases give two padlock states, each with its own accessible name. Each one is
        // visited so that both tooltips are collected.
        const Case cases[] = {
            { "Fit to Width", LockImage::Locked, "Proportions kept" },
            { "Stretch to Fill Rectangle", LockImage::Unlocked, "Proportions not kept" },
            { "Crop to Rectangle", LockImage::Unlocked, "Proportions not kept" },
            { "Fill and Crop to Rectangle", LockImage::Locked, "Proportions kept" },
        };
        for (const Case& c : cases) {
            choose(v->scaleProprtionallyPopupOutlet(), c.scale);
            QCOMPARE(lock->image(), c.image);
            QCOMPARE(lock->accessibleName(), QString(c.name));
            QVERIFY2(!lock->toolTip().isEmpty(), c.scale);
            tips.insert(lock->toolTip());
            // A snapshot of every control before the clicks. Comparing it after the single and
            // double click shows the padlock changed nothing anywhere in the view.
            const QStringList before = shownState(*v);
            QSignalSpy changed(v, &ResizeOptionsView::changed);
            QTest::mouseClick(lock, Qt::LeftButton);
            QTest::mouseDClick(lock, Qt::LeftButton);
            QCOMPARE(lock->image(), c.image);
            QCOMPARE(shownState(*v), before);
            QCOMPARE(changed.count(), 0);
        }
        // The two Locked cases share one tooltip and the two Unlocked cases share the other, so
        // exactly two distinct texts appear.
        QCOMPARE(tips.size(), 2); // one tooltip for each state
        // Tab from the width field goes on to the height field, never to the padlock.
        v->widthTextField()->setFocus();
        QTest::keyClick(v->widthTextField(), Qt::Key_Tab);
        // Tab skips the padlock because it takes no focus.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(v->heightTextField()));
    }

    // Each width is the 800-pixel default at 72 pixels an inch. 800 / 72 = 11.11 in, 11.11 × 2.54
    // = 28.22 cm, and 282.22 mm. Points equal pixels at that density, so both show 800.
    void unitChangeWithoutReferenceImage_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("width");
        // Shown capitalised like the other menus; presets keep the names they always stored.
        const char* const cases[][3] = {
            { "Inches", "inches", "11.11" },
            { "cm", "cm", "28.22" },
            { "mm", "mm", "282.22" },
            { "Points", "points", "800" },
            { "Pixels", "pixels", "800" },
        };
        for (const auto& c : cases)
            QTest::newRow(c[0]) << QString(c[0]) << QString(c[1]) << QString(c[2]);
    }

    void unitChangeWithoutReferenceImage()
    {
        QFETCH(QString, unit);
        QFETCH(QString, stored);
        QFETCH(QString, width);
        choose(view()->sizeFormatTypePopupButton(), unit);
        QCOMPARE(view()->sizeFormatTypePopupButton()->currentText(), unit);
        // The menu shows the capitalised title, while the model keeps the lowercase name that
        // presets store.
        QCOMPARE(m_window->settings.resize.sizeFormatTypePopupButton.selectedTitle(), stored);
        QCOMPARE(view()->widthTextField()->text(), width);
        // "Fit to Width" leaves the height out of use.
        QVERIFY(view()->heightTextField()->text().isEmpty());
        // The model's width text matches the converted value shown in the field.
        QCOMPARE(m_window->settings.resize.widthTextField.text, width);
    }

    void sizeShortcutFillsTheControlsUntilAFieldChanges()
    {
        ResizeOptionsView* v = view();
        choose(v->imageDimentionsPopupOutlet(), "1920 x 1080");
        QCOMPARE(v->imageDimentionsPopupOutlet()->currentText(), QString("1920 x 1080"));
        QCOMPARE(v->scaleProprtionallyPopupOutlet()->currentText(), QString("Fit to Rectangle"));
        QCOMPARE(v->sizeFormatTypePopupButton()->currentText(), QString("Pixels"));
        QCOMPARE(v->widthTextField()->text(), QString("1920"));
        QCOMPARE(v->heightTextField()->text(), QString("1080"));
        // A shortcut sets more than the size: resampling and upsampling on, sharpening and
        // resolution off.
        QVERIFY(v->resampleImageCheckButton()->isChecked());
        QVERIFY(v->upsampleImageCheckButton()->isChecked());
        QVERIFY(!v->sharpenImageCheckButton()->isChecked());
        QVERIFY(!v->resolutionCheckBox()->isChecked());

        // end(false) moves the cursor to the end without selecting, so the typed "5" is appended
        // and gives 19205 instead of replacing the text.
        v->widthTextField()->end(false);
        QTest::keyClicks(v->widthTextField(), "5");
        QCOMPARE(v->widthTextField()->text(), QString("19205"));
        // Any edit to a field detaches the size menu from its shortcut. The model's selection
        // moves to the Custom position as well.
        QCOMPARE(v->imageDimentionsPopupOutlet()->currentText(), QString("Custom"));
        QCOMPARE(m_window->settings.resize.imageDimentionsPopupOutlet.selectedPosition,
            kSizeMenuCustomPosition);
    }

    void resamplingOffDisablesWhatNeedsIt()
    {
        ResizeOptionsView* v = view();
        // Starting from Fit to Rectangle shows that turning resampling off forces the scale option
        // back to one that works without it.
        choose(v->scaleProprtionallyPopupOutlet(), "Fit to Rectangle");
        const QStringList needResampling { "Fit to Rectangle", "Crop to Rectangle",
            "Stretch to Fill Rectangle", "Fill Rectangle", "Fill and Crop to Rectangle" };

        v->resampleImageCheckButton()->click();
        QVERIFY(!v->resampleImageCheckButton()->isChecked());
        // With Pixels disabled the unit falls back to cm, and the scale falls back to Fit to
        // Width. Fit to Height stays enabled, as the check below shows.
        QCOMPARE(v->scaleProprtionallyPopupOutlet()->currentText(), QString("Fit to Width"));
        QCOMPARE(v->sizeFormatTypePopupButton()->currentText(), QString("cm"));
        for (const QString& title : needResampling)
            QVERIFY2(!itemEnabled(v->scaleProprtionallyPopupOutlet(), title), qPrintable(title));
        QVERIFY(itemEnabled(v->scaleProprtionallyPopupOutlet(), "Fit to Height"));
        QVERIFY(!itemEnabled(v->sizeFormatTypePopupButton(), "Pixels"));
        QVERIFY(!v->imageDimentionsPopupOutlet()->isEnabled());
        QVERIFY(!v->imageDimentionsLabel()->isEnabled());
        QVERIFY(!v->savePresetButton()->isEnabled());
        QVERIFY(!v->upsampleImageCheckButton()->isEnabled());
        QVERIFY(!v->sharpenImageCheckButton()->isEnabled());
        QVERIFY(!v->resolutionCheckBox()->isEnabled());

        // Turning resampling back on re-enables the menu items and controls. The scale option and
        // unit forced above are not checked to return.
        v->resampleImageCheckButton()->click();
        for (const QString& title : needResampling)
            QVERIFY2(itemEnabled(v->scaleProprtionallyPopupOutlet(), title), qPrintable(title));
        QVERIFY(itemEnabled(v->sizeFormatTypePopupButton(), "Pixels"));
        QVERIFY(v->imageDimentionsPopupOutlet()->isEnabled());
        QVERIFY(v->savePresetButton()->isEnabled());
        QVERIFY(v->resolutionCheckBox()->isEnabled());
    }

    void typedNumbersAreCleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("afterEditing");
        struct Case {
            const char* name;
            const char* typed;
            bool pasted;
            const char* shown;
            const char* afterEditing;
        };
        // Each case gives the text shown while editing and the text left after Return. Only the
        // pasted negative differs between the two.
        const Case cases[] = {
            { "letter after digits", "12a", false, "12", "12" },
            { "no number", "abc", false, "0", "0" },
            // A lone minus sign is no number yet, so a negative value cannot be typed...
            { "typed negative", "-3", false, "03", "03" },
            // ...but it can be pasted, and then ending the edit pulls it back to 0.
            { "pasted negative", "-3", true, "-3", "0" },
            { "fraction", "2.5", false, "2.5", "2.5" },
        };
        for (const Case& c : cases)
            QTest::newRow(c.name) << QString(c.typed) << c.pasted << QString(c.shown)
                                  << QString(c.afterEditing);
    }

    void typedNumbersAreCleaned()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        QFETCH(QString, shown);
        QFETCH(QString, afterEditing);
        NumberLineEdit* width = view()->widthTextField();
        const ResizeTextField& model = m_window->settings.resize.widthTextField;
        // Pasting replaces the whole selection in one edit, so text that typing would refuse key
        // by key can reach the field.
        if (pasted) {
            QGuiApplication::clipboard()->setText(typed);
            width->selectAll();
            QTest::keyClick(width, Qt::Key_V, Qt::ControlModifier);
        } else {
            retype(width, typed);
        }
        QCOMPARE(width->text(), shown);
        // The model's text follows the field while editing, not only once editing ends.
        QCOMPARE(model.text, shown);
        // Return ends the edit. Here the pasted "-3" is pulled back to "0", while texts that are
        // already numbers stay as they are.
        QTest::keyClick(width, Qt::Key_Return);
        QCOMPARE(width->text(), afterEditing);
        QCOMPARE(model.text, afterEditing);
    }

    void destroyingTheViewWhileAFieldIsEditedIsSafe()
    {
        view()->show();
        // The window must be active so the width field really holds focus, and its editing is
        // still open when the view is destroyed.
        QApplication::setActiveWindow(view());
        QVERIFY(QTest::qWaitForWindowActive(view()));
        NumberLineEdit* width = view()->widthTextField();
        width->setFocus();
        QVERIFY(width->hasFocus()); // so that its editing ends when the view goes away
        QGuiApplication::clipboard()->setText("-3");
        width->selectAll();
        QTest::keyClick(width, Qt::Key_V, Qt::ControlModifier);
        m_window->view.reset(); // ends the editing while the view goes away
        // The stored text is still the pasted "-3". Teardown leaves it as it was, unlike Return,
        // which pulled the same paste back to "0" in typedNumbersAreCleaned.
        QCOMPARE(m_window->settings.resize.widthTextField.text, QString("-3"));
    }

    void resolutionFollowsItsBox()
    {
        ResizeOptionsView* v = view();
        NumberComboBox* resolution = v->resolutionComboBoxOutlet();
        // The resolution box and its caption start disabled and follow the check box both ways.
        // Their first value is 72.
        QVERIFY(!resolution->isEnabled());
        QVERIFY(!v->resolutionStaticText()->isEnabled());
        v->resolutionCheckBox()->click();
        QVERIFY(resolution->isEnabled());
        QVERIFY(v->resolutionStaticText()->isEnabled());
        QCOMPARE(resolution->currentText(), QString("72"));

        retype(resolution->lineEdit(), "abc");
        // The resolution field cleans text that is no number to "1", where the width field gives
        // "0". The model takes the cleaned text at once.
        QCOMPARE(resolution->currentText(), QString("1"));
        QCOMPARE(m_window->settings.resize.resolutionComboBoxOutlet.text, QString("1"));

        const int index = resolution->findText("300");
        resolution->setCurrentIndex(index);
        // As in choose, the signal the view reacts to is emitted by hand after setting the index.
        Q_EMIT resolution->textActivated("300");
        QCOMPARE(m_window->settings.resize.resolutionComboBoxOutlet.text, QString("300"));

        v->resolutionCheckBox()->click();
        QVERIFY(!resolution->isEnabled());
        // Unchecking disables the box but keeps the value chosen last, so checking it again shows
        // 300.
        QCOMPARE(resolution->currentText(), QString("300"));
    }

    void qualitySliderMovesTheCaption()
    {
        ResizeOptionsView* v = view();
        QSlider* slider = v->imageQualitySlider();
        QCOMPARE(v->imageQualityStaticText()->text(), QString("Quality: 80%"));
        QCOMPARE(slider->value(), 80);
        // PageDown moves the slider by its page step, from 80 to 70. The model stores the
        // fraction, 70 / 100 = 0.7, while the caption shows the percent.
        QTest::keyClick(slider, Qt::Key_PageDown);
        QCOMPARE(v->imageQualityStaticText()->text(), QString("Quality: 70%"));
        QCOMPARE(m_window->settings.resize.imageQualitySlider.value, 0.7);
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(v->imageQualityStaticText()->text(), QString("Quality: 100%"));
        QCOMPARE(m_window->settings.resize.imageQualitySlider.value, 1.0);
    }

    // The format menu sets the request's output type and the stored "ImageType", and the quality
    // slider follows the chosen format (with "Same as Source", the formats of the list).
    void formatMenuDrivesTheRequestAndTheStoredKey()
    {
        ResizeOptionsView* v = view();
        WindowSettings& settings = m_window->settings;
        // A one-entry list gives "Same as Source" a source format to follow.
        // SetImageTypeSecondaryOption and refresh then show it.
        std::vector<ImageListEntry> list(1);
        list[0].imageURL = "/photos/a.png";
        // The model keeps a pointer to this local vector, so it is reset to nullptr before the
        // list goes out of scope further down.
        settings.resize.setImageList(&list);
        settings.resize.SetImageTypeSecondaryOption();
        v->refresh();
        QCOMPARE(v->destImageTypePopUpButton()->currentText(), QString("Same as Source"));
        QVERIFY(!v->imageQualitySlider()->isEnabled());

        // The list ends with "Same as Source", the starting choice. Every choice is still a change
        // from the one before, so changed fires once each.
        const std::pair<const char*, int32_t> formats[]
            = { { "JPEG", kImageTypeJPEG }, { "PNG", kImageTypePNG }, { "WebP", kImageTypeWebP },
                  { "AVIF", kImageTypeAVIF }, { "JPEG XL", kImageTypeJPEGXL },
                  { "TIFF", kImageTypeTIFF }, { "Same as Source", kImageTypeSameAsSource } };
        QSignalSpy changed(v, &ResizeOptionsView::changed);
        for (const auto& [title, type] : formats) {
            choose(v->destImageTypePopUpButton(), title);
            QCOMPARE(settings.resize.destImageTypePopUpButton.selectedTag, type);
            QCOMPARE(v->imageQualitySlider()->isEnabled(), ImageTypeHasQuality(type));
            // Each pass builds a conversion request from the current controls, and checks the
            // request's output type and the stored OutputFormat number against the chosen tag.
            ImageConversion request {};
            SilentOptionsHost host;
            QVERIFY(IsConversionOptionsValid(&request, settings.conversionControls(), host));
            QCOMPARE(request.options.outputType, type);
            QCOMPARE(settings.collectGeneralPreferences().value("OutputFormat"),
                QVariant(qlonglong(type)));
        }
        QCOMPARE(changed.count(), int(std::size(formats)));

        choose(v->destImageTypePopUpButton(), "AVIF");
        // The list pointer is cleared before writing the preferences, and before the vector it
        // points to is destroyed.
        settings.resize.setImageList(nullptr);
        QVERIFY(settings.WriteGeneralPrefOptions());
        // A second Window launches over the same configuration folder, which the environment still
        // names, so it reads what was just written.
        Window restarted;
        QCOMPARE(restarted.view->destImageTypePopUpButton()->currentText(), QString("AVIF"));
        QCOMPARE(restarted.settings.conversionControls().outputType, kImageTypeAVIF);
    }

    void restartShowsTheSameControls()
    {
        ResizeOptionsView* v = view();
        // The shortcut, the format, sharpening and the quality step each change a different
        // control. This covers the stored keys and the one control that is not stored.
        choose(v->imageDimentionsPopupOutlet(), "1280 x 720");
        choose(v->destImageTypePopUpButton(), "JPEG XL");
        v->sharpenImageCheckButton()->click();
        QTest::keyClick(v->imageQualitySlider(), Qt::Key_PageDown);
        const QStringList before = shownState(*v);
        // The snapshot is taken before writing, so the restarted window is compared with what the
        // user last saw.
        QVERIFY(m_window->settings.WriteGeneralPrefOptions());

        Window restarted;
        // Sharpening is part of no stored key; the size shortcut turns it off again.
        QStringList expected = before;
        // The rest of the line, the enabled flag, stays as it was, so only the checked state is
        // expected to differ.
        expected.replaceInStrings("sharpenImageCheckButton 1", "sharpenImageCheckButton 0");
        QCOMPARE(shownState(*restarted.view), expected);
    }

private:
    // The raw pointer is valid only while the window's view lives. After m_window->view.reset() it
    // is null.
    ResizeOptionsView* view() const { return m_window->view.get(); }

    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<Window> m_window;
};

// Creates the application object and runs each private slot as a test, with init before and
// cleanup after each one.
QTEST_MAIN(ResizeOptionsViewTest)
#include "ResizeOptionsViewTest.moc"
