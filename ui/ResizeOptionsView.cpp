// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResizeOptionsView.h"

#include "ImageTypes.h"
#include "NumberFieldWidgets.h"
#include "PresetsDialog.h"
#include "ResizePresets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

// Marks the items that stand for the model's separators, so that a refresh can tell whether
// the items still match the model.
constexpr int kSeparatorRole = Qt::UserRole + 1;

// The slider moves in hundredths of the model's range.
constexpr int kSliderSteps = 100;

// The values offered by the resolution list, in dots per inch.
constexpr int kCommonResolutions[] = { 72, 96, 150, 300, 600 };

// The title an item shows: the model's own, which presets store.
QString storedTitle(const ResizeMenuItem& item)
{
    return item.title;
}

// The unit menu shows its items capitalised like the other menus; the model keeps the names
// that presets store, so the units are shown by tag. The metric symbols stay as written.
QString unitTitle(const ResizeMenuItem& item)
{
    switch (item.tag) {
    case kUnitPercent:
        //% "Percent"
        return qtTrId("ResizeOptionsUnitPercent");
    case kUnitPixels:
        //% "Pixels"
        return qtTrId("ResizeOptionsUnitPixels");
    case kUnitInches:
        //% "Inches"
        return qtTrId("ResizeOptionsUnitInches");
    case kUnitCentimetres:
        //% "cm"
        return qtTrId("ResizeOptionsUnitCentimetres");
    case kUnitMillimetres:
        //% "mm"
        return qtTrId("ResizeOptionsUnitMillimetres");
    case kUnitPoints:
        //% "Points"
        return qtTrId("ResizeOptionsUnitPoints");
    default:
        return item.title;
    }
}

// The scale options are stored by their English titles too; they are shown by tag.
QString scaleTitle(const ResizeMenuItem& item)
{
    switch (item.tag) {
    case kScaleFitWidth:
        //% "Fit to Width"
        return qtTrId("ResizeOptionsScaleFitWidth");
    case kScaleFitHeight:
        //% "Fit to Height"
        return qtTrId("ResizeOptionsScaleFitHeight");
    case kScaleFitRectangle:
        //% "Fit to Rectangle"
        return qtTrId("ResizeOptionsScaleFitRectangle");
    case kScaleCrop:
        //% "Crop to Rectangle"
        return qtTrId("ResizeOptionsScaleCrop");
    case kScaleStretch:
        //% "Stretch to Fill Rectangle"
        return qtTrId("ResizeOptionsScaleStretch");
    case kScaleCover:
        //% "Fill Rectangle"
        return qtTrId("ResizeOptionsScaleCover");
    case kScaleCoverCrop:
        //% "Fill and Crop to Rectangle"
        return qtTrId("ResizeOptionsScaleCoverCrop");
    default:
        return item.title;
    }
}

// The size menu's first entry; the fixed sizes are numbers and the presets the user's names.
QString sizeTitle(const ResizeMenuItem& item)
{
    if (item.tag == 0 && item.title == QLatin1String(kSizeMenuCustomTitle)) {
        //% "Custom"
        return qtTrId("ResizeOptionsSizeCustom");
    }
    return item.title;
}

using TitleOf = QString (*)(const ResizeMenuItem&);

bool itemsMatch(const QComboBox* combo, const ResizePopupMenu& menu, TitleOf titleOf)
{
    if (combo->count() != menu.items.size())
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        const ResizeMenuItem& item = menu.items[i];
        if (combo->itemData(i, kSeparatorRole).toBool() != item.separator)
            return false;
        if (!item.separator
            && (combo->itemText(i) != titleOf(item) || combo->itemData(i).toInt() != item.tag))
            return false;
    }
    return true;
}

// Shows `menu` in `combo`: the items (rebuilt only when titles, tags or separators differ),
// which of them are enabled, the selection and the menu's own state.
void showMenu(QComboBox* combo, const ResizePopupMenu& menu, TitleOf titleOf = storedTitle)
{
    const QSignalBlocker blocker(combo);
    if (!itemsMatch(combo, menu, titleOf)) {
        combo->clear();
        for (const ResizeMenuItem& item : menu.items) {
            if (item.separator) {
                combo->insertSeparator(combo->count());
                combo->setItemData(combo->count() - 1, true, kSeparatorRole);
            } else {
                combo->addItem(titleOf(item), item.tag);
            }
        }
    }
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    auto* list = qobject_cast<QListView*>(combo->view());
    for (int i = 0; i < combo->count(); ++i) {
        const ResizeMenuItem& item = menu.items[i];
        if (model && !item.separator)
            model->item(i)->setEnabled(item.enabled);
        // A separator with nothing after it would only end the list with a line.
        if (list)
            list->setRowHidden(i, item.separator && i == combo->count() - 1);
    }
    combo->setCurrentIndex(menu.selectedPosition < combo->count() ? menu.selectedPosition : -1);
    combo->setEnabled(menu.enabled);
    combo->setVisible(menu.visible);
}

// Sets the text only when it differs, so that the cursor of a field being typed in stays put.
void showText(NumberLineEdit* edit, const ResizeTextField& field)
{
    edit->setNumberText(field.text);
    edit->setPlaceholderText(field.placeholder);
    edit->setEnabled(field.enabled);
}

void showBox(QCheckBox* box, const ResizeCheckBox& state)
{
    const QSignalBlocker blocker(box);
    box->setChecked(state.checked);
    box->setEnabled(state.enabled);
}

// The output format menu: the source's own format, then the formats a user may choose, each with
// its type code as the item's data.
void fillFormatMenu(QComboBox* menu)
{
    //% "Same as Source"
    menu->addItem(qtTrId("ResizeOptionsFormatSameAsSource"), int(kImageTypeSameAsSource));
    menu->insertSeparator(1);
    const std::pair<const char*, int32_t> formats[] = {
        { "JPEG", kImageTypeJPEG },
        { "PNG", kImageTypePNG },
        { "WebP", kImageTypeWebP },
        { "AVIF", kImageTypeAVIF },
        { "JPEG XL", kImageTypeJPEGXL },
        { "TIFF", kImageTypeTIFF },
    };
    for (const auto& [title, type] : formats)
        menu->addItem(QString::fromLatin1(title), int(type));
}

QLabel* rightAlignedLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

QLabel* qualityMark(const QString& text, Qt::Alignment alignment, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

} // namespace

ProportionBracket::ProportionBracket(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize ProportionBracket::sizeHint() const
{
    return minimumSizeHint();
}

QSize ProportionBracket::minimumSizeHint() const
{
    const int unit = fontMetrics().height();
    return { unit + unit / 2, 2 * unit };
}

void ProportionBracket::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(0.45);
    QPen pen(colour, 1.0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);

    // The arms meet the middle of each field; the upright leaves room for the lock in between.
    const int unit = fontMetrics().height();
    const qreal left = 1.5;
    const qreal upright = width() / 2.0;
    const qreal top = height() / 4.0;
    const qreal bottom = height() * 3.0 / 4.0;
    const qreal middle = height() / 2.0;
    const qreal gap = unit * 0.75;
    painter.drawLine(QPointF(left, top), QPointF(upright, top));
    painter.drawLine(QPointF(upright, top), QPointF(upright, middle - gap));
    painter.drawLine(QPointF(upright, middle + gap), QPointF(upright, bottom));
    painter.drawLine(QPointF(left, bottom), QPointF(upright, bottom));
}

LockImageView::LockImageView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A sign of the scale option, not a control: it takes no focus and answers no click.
    setFocusPolicy(Qt::NoFocus);
    showState();
}

void LockImageView::setImage(LockImage image)
{
    if (image == m_image)
        return;
    m_image = image;
    showState();
    update();
}

void LockImageView::showState()
{
    if (m_image == LockImage::Locked) {
        //% "The image keeps its proportions with this scale option"
        setToolTip(qtTrId("ResizeOptionsLockedToolTip"));
        //% "Proportions kept"
        setAccessibleName(qtTrId("ResizeOptionsLockedName"));
    } else {
        //% "Width and height apply independently with this scale option: the image may be "
        //% "stretched or cut"
        setToolTip(qtTrId("ResizeOptionsUnlockedToolTip"));
        //% "Proportions not kept"
        setAccessibleName(qtTrId("ResizeOptionsUnlockedName"));
    }
}

QSize LockImageView::sizeHint() const
{
    return minimumSizeHint();
}

QSize LockImageView::minimumSizeHint() const
{
    const int unit = fontMetrics().height();
    return { unit + unit / 2, unit + unit / 4 };
}

void LockImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(
        isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);

    // A padlock one text line high: a filled body and a shackle that opens to the right.
    const qreal unit = fontMetrics().height();
    const qreal bodyWidth = unit * 0.7;
    const qreal bodyHeight = unit * 0.5;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QRectF body(
        centre.x() - bodyWidth / 2, centre.y() - bodyHeight * 0.1, bodyWidth, bodyHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(body, unit * 0.08, unit * 0.08);

    QPen pen(colour, std::max(1.2, unit * 0.1));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal shackleWidth = bodyWidth * 0.62;
    const qreal shackleHeight = unit * 0.42;
    const bool locked = m_image == LockImage::Locked;
    const qreal shackleLeft = centre.x() - shackleWidth / 2 + (locked ? 0.0 : bodyWidth * 0.45);
    const qreal lift = locked ? 0.0 : unit * 0.12;
    const qreal arcTop = body.top() - shackleHeight - lift;
    QPainterPath shackle;
    shackle.moveTo(shackleLeft, locked ? body.top() : body.top() - lift - unit * 0.05);
    shackle.lineTo(shackleLeft, arcTop + shackleWidth / 2);
    shackle.arcTo(QRectF(shackleLeft, arcTop, shackleWidth, shackleWidth), 180.0, -180.0);
    shackle.lineTo(shackleLeft + shackleWidth, body.top());
    painter.drawPath(shackle);
}

ResizeOptionsView::ResizeOptionsView(
    ResizeControls& resize, ResizePresets& presets, QWidget* parent)
    : QWidget(parent)
    , m_resize(resize)
    , m_presets(presets)
    , m_scale(new QComboBox(this))
    , m_scaleLabel(nullptr)
    , m_sizes(new QComboBox(this))
    , m_sizesLabel(nullptr)
    , m_presetButton(new QPushButton(this))
    , m_width(new NumberLineEdit(NumberFieldType::NumberField, this))
    , m_widthLabel(nullptr)
    , m_height(new NumberLineEdit(NumberFieldType::NumberField, this))
    , m_heightLabel(nullptr)
    , m_bracket(new ProportionBracket(this))
    , m_lock(new LockImageView(this))
    , m_units(new QComboBox(this))
    , m_resample(new QCheckBox(this))
    , m_upsample(new QCheckBox(this))
    , m_sharpen(new QCheckBox(this))
    , m_resolutionBox(new QCheckBox(this))
    , m_resolution(new NumberComboBox(NumberFieldType::ResolutionComboBox, this))
    , m_resolutionCaption(new QLabel(this))
    , m_format(new QComboBox(this))
    , m_formatLabel(nullptr)
    , m_qualityCaption(new QLabel(this))
    , m_quality(new QSlider(Qt::Horizontal, this))
    , m_qualityLow(nullptr)
    , m_qualityMedium(nullptr)
    , m_qualityBest(nullptr)
{
    m_scale->setObjectName(QStringLiteral("scaleProprtionallyPopupOutlet"));
    m_sizes->setObjectName(QStringLiteral("imageDimentionsPopupOutlet"));
    m_presetButton->setObjectName(QStringLiteral("savePresetButton"));
    m_width->setObjectName(QStringLiteral("widthTextField"));
    m_height->setObjectName(QStringLiteral("heightTextField"));
    m_bracket->setObjectName(QStringLiteral("lockLinesBox"));
    m_lock->setObjectName(QStringLiteral("lockUnlockImageView"));
    m_units->setObjectName(QStringLiteral("sizeFormatTypePopupButton"));
    m_resample->setObjectName(QStringLiteral("resampleImageCheckButton"));
    m_upsample->setObjectName(QStringLiteral("upsampleImageCheckButton"));
    m_sharpen->setObjectName(QStringLiteral("sharpenImageCheckButton"));
    m_resolutionBox->setObjectName(QStringLiteral("resolutionCheckBox"));
    m_resolution->setObjectName(QStringLiteral("resolutionComboBoxOutlet"));
    m_resolutionCaption->setObjectName(QStringLiteral("resolutionStaticText"));
    m_format->setObjectName(QStringLiteral("destImageTypePopUpButton"));
    m_qualityCaption->setObjectName(QStringLiteral("imageQualityStaticText"));
    m_quality->setObjectName(QStringLiteral("imageQualitySlider"));

    buildLayout();
    connectControls();
    refresh();
}

void ResizeOptionsView::buildLayout()
{
    //% "&Scale:"
    m_scaleLabel = rightAlignedLabel(qtTrId("ResizeOptionsScaleLabel"), m_scale, this);
    //% "Si&ze:"
    m_sizesLabel = rightAlignedLabel(qtTrId("ResizeOptionsSizeLabel"), m_sizes, this);
    m_sizesLabel->setObjectName(QStringLiteral("imageDimentionsLabel"));
    //% "&Width:"
    m_widthLabel = rightAlignedLabel(qtTrId("ResizeOptionsWidthLabel"), m_width, this);
    m_widthLabel->setObjectName(QStringLiteral("widthLabel"));
    //% "&Height:"
    m_heightLabel = rightAlignedLabel(qtTrId("ResizeOptionsHeightLabel"), m_height, this);
    m_heightLabel->setObjectName(QStringLiteral("heightLabel"));

    //% "Edit &Presets…"
    m_presetButton->setText(qtTrId("ResizeOptionsEditPresetsButton"));
    //% "Unit"
    m_units->setAccessibleName(qtTrId("ResizeOptionsUnitName"));
    //% "&Resample image"
    m_resample->setText(qtTrId("ResizeOptionsResampleBox"));
    //% "Allow &enlarging"
    m_upsample->setText(qtTrId("ResizeOptionsUpsampleBox"));
    //% "Sharpe&n"
    m_sharpen->setText(qtTrId("ResizeOptionsSharpenBox"));
    //% "Reso&lution:"
    m_resolutionBox->setText(qtTrId("ResizeOptionsResolutionBox"));
    //% "pixels/inch"
    m_resolutionCaption->setText(qtTrId("ResizeOptionsResolutionUnit"));
    m_resolutionCaption->setBuddy(m_resolution);

    // The two menus above the fields reach the right edge of the unit menu, whatever they show.
    m_scale->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_sizes->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_units->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int fieldWidth = m_width->fontMetrics().horizontalAdvance(QStringLiteral("0000.00")) * 2;
    m_width->setMinimumWidth(fieldWidth);
    m_height->setMinimumWidth(fieldWidth);
    for (int resolution : kCommonResolutions)
        m_resolution->addItem(QString::number(resolution));
    m_resolution->setMinimumWidth(fieldWidth);

    //% "Forma&t:"
    m_formatLabel = rightAlignedLabel(qtTrId("ResizeOptionsFormatLabel"), m_format, this);
    fillFormatMenu(m_format);

    m_quality->setRange(0, kSliderSteps);
    m_quality->setTickPosition(QSlider::TicksBelow);
    m_quality->setTickInterval(kSliderSteps / 10);
    m_quality->setPageStep(kSliderSteps / 10);
    //% "Low"
    m_qualityLow = qualityMark(qtTrId("ResizeOptionsQualityLow"), Qt::AlignLeft, this);
    //% "Medium"
    m_qualityMedium = qualityMark(qtTrId("ResizeOptionsQualityMedium"), Qt::AlignHCenter, this);
    //% "Best"
    m_qualityBest = qualityMark(qtTrId("ResizeOptionsQualityBest"), Qt::AlignRight, this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    int row = 0;
    grid->addWidget(m_scaleLabel, row, 0);
    grid->addWidget(m_scale, row, 1, 1, 3);
    ++row;
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_sizes, 1);
    sizeRow->addWidget(m_presetButton);
    grid->addWidget(m_sizesLabel, row, 0);
    grid->addLayout(sizeRow, row, 1, 1, 3);
    ++row;
    const int widthRow = row;
    grid->addWidget(m_widthLabel, row, 0);
    grid->addWidget(m_width, row, 1);
    ++row;
    grid->addWidget(m_heightLabel, row, 0);
    grid->addWidget(m_height, row, 1);
    // The bracket and the lock share the cell beside both fields; the unit applies to both.
    grid->addWidget(m_bracket, widthRow, 2, 2, 1);
    grid->addWidget(m_lock, widthRow, 2, 2, 1, Qt::AlignCenter);
    grid->addWidget(m_units, widthRow, 3, 2, 1, Qt::AlignVCenter);
    ++row;
    grid->addWidget(m_resample, row++, 1, 1, 3);
    grid->addWidget(m_upsample, row++, 1, 1, 3);
    grid->addWidget(m_sharpen, row++, 1, 1, 3);
    auto* resolutionRow = new QHBoxLayout;
    resolutionRow->addWidget(m_resolutionBox);
    resolutionRow->addWidget(m_resolution);
    resolutionRow->addWidget(m_resolutionCaption);
    resolutionRow->addStretch(1);
    grid->addLayout(resolutionRow, row++, 1, 1, 3);
    grid->setRowMinimumHeight(row++, fontMetrics().height() / 2);

    // The format decides whether the quality applies: the two go together.
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(m_format);
    formatRow->addStretch(1);
    grid->addWidget(m_formatLabel, row, 0);
    grid->addLayout(formatRow, row++, 1, 1, 3);
    auto* qualityBox = new QVBoxLayout;
    qualityBox->setSpacing(2);
    qualityBox->addWidget(m_qualityCaption);
    qualityBox->addWidget(m_quality);
    auto* marks = new QHBoxLayout;
    marks->addWidget(m_qualityLow, 1);
    marks->addWidget(m_qualityMedium, 1);
    marks->addWidget(m_qualityBest, 1);
    qualityBox->addLayout(marks);
    grid->addLayout(qualityBox, row++, 1, 1, 3);
    grid->setRowStretch(row, 1);

    QWidget* order[] = { m_scale, m_sizes, m_presetButton, m_width, m_height, m_units, m_resample,
        m_upsample, m_sharpen, m_resolutionBox, m_resolution, m_format, m_quality };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void ResizeOptionsView::connectControls()
{
    connect(m_scale, &QComboBox::activated, this, [this](int index) {
        m_resize.scaleProprtionallyPopupOutlet.selectedPosition = index;
        m_resize.changeInScaleProportionalityAction();
        modelChanged();
    });
    connect(m_units, &QComboBox::activated, this, [this](int index) {
        m_resize.sizeFormatTypePopupButton.selectedPosition = index;
        m_resize.changeImageResizeTypePopupAction();
        modelChanged();
    });
    connect(m_sizes, &QComboBox::activated, this, [this](int index) {
        m_resize.imageDimentionsPopupOutlet.selectedPosition = index;
        m_resize.changeImageDimentionPopupAction();
        modelChanged();
    });
    connect(
        m_presetButton, &QPushButton::clicked, this, &ResizeOptionsView::presetsDialogRequested);

    connectTextField(m_width, m_resize.widthTextField, ResizeTextFieldKind::Width);
    connectTextField(m_height, m_resize.heightTextField, ResizeTextFieldKind::Height);
    auto resolutionText = [this](const QString& text) {
        if (text == m_resize.resolutionComboBoxOutlet.text)
            return;
        m_resize.resolutionComboBoxOutlet.text = text;
        m_resize.controlTextDidChange(ResizeTextFieldKind::Resolution);
        modelChanged();
    };
    connect(m_resolution, &NumberComboBox::cleanedTextEdited, this, resolutionText);
    connect(m_resolution, &NumberComboBox::editingEnded, this, resolutionText);

    connect(m_resample, &QCheckBox::toggled, this, [this](bool on) {
        m_resize.resampleImageCheckButton.checked = on;
        m_resize.changeReSampleImageAction();
        modelChanged();
    });
    connect(m_upsample, &QCheckBox::toggled, this, [this](bool on) {
        m_resize.upsampleImageCheckButton.checked = on;
        m_resize.changeUpSampleImageAction();
        modelChanged();
    });
    // Sharpening has no rule of its own: the box only records its state.
    connect(m_sharpen, &QCheckBox::toggled, this, [this](bool on) {
        m_resize.sharpenImageCheckButton.checked = on;
        modelChanged();
    });
    connect(m_resolutionBox, &QCheckBox::toggled, this, [this](bool on) {
        m_resize.resolutionCheckBox.checked = on;
        m_resize.SetResolution(ResizeSender::Control);
        modelChanged();
    });

    connect(m_format, &QComboBox::activated, this, [this](int index) {
        const QVariant type = m_format->itemData(index);
        if (!type.isValid())
            return;
        m_resize.destImageTypePopUpButton.selectedTag = type.toInt();
        m_resize.SetImageTypeSecondaryOption();
        modelChanged();
    });
    connect(m_quality, &QSlider::valueChanged, this, [this](int position) {
        ResizeSlider& slider = m_resize.imageQualitySlider;
        slider.value = slider.minimum + (slider.maximum - slider.minimum) * position / kSliderSteps;
        m_resize.changeImageQualityAction();
        modelChanged();
    });
}

void ResizeOptionsView::connectTextField(
    NumberLineEdit* field, ResizeTextField& state, ResizeTextFieldKind kind)
{
    // The end-of-editing rule may rewrite the text (a negative value becomes 0); that is a change
    // of the text too.
    auto textChanged = [this, &state, kind](const QString& text) {
        if (text == state.text)
            return;
        state.text = text;
        m_resize.controlTextDidChange(kind);
        modelChanged();
    };
    connect(field, &NumberLineEdit::cleanedTextEdited, this, textChanged);
    connect(field, &NumberLineEdit::editingEnded, this, textChanged);
}

void ResizeOptionsView::modelChanged()
{
    refresh();
    Q_EMIT changed();
}

int ResizeOptionsView::sliderPosition() const
{
    const ResizeSlider& slider = m_resize.imageQualitySlider;
    const double range = slider.maximum - slider.minimum;
    if (!(range > 0.0) || !std::isfinite(slider.value))
        return 0;
    const double position = std::round((slider.value - slider.minimum) / range * kSliderSteps);
    return int(std::clamp(position, 0.0, double(kSliderSteps)));
}

ResizeOptionsView::~ResizeOptionsView()
{
    // Destroying the children takes the focus from a field, which then ends its editing; by that
    // time this part of the view is gone and must not hear of it.
    for (QWidget* child : findChildren<QWidget*>())
        disconnect(child, nullptr, this, nullptr);
}

void ResizeOptionsView::refresh()
{
    const ResizeControls& model = m_resize;
    showMenu(m_scale, model.scaleProprtionallyPopupOutlet, scaleTitle);
    showMenu(m_sizes, model.imageDimentionsPopupOutlet, sizeTitle);
    showMenu(m_units, model.sizeFormatTypePopupButton, unitTitle);
    m_sizesLabel->setEnabled(model.imageDimentionsLabel.enabled);
    m_presetButton->setEnabled(model.savePresetButton.enabled);

    {
        const QSignalBlocker widthBlocker(m_width);
        const QSignalBlocker heightBlocker(m_height);
        showText(m_width, model.widthTextField);
        showText(m_height, model.heightTextField);
    }
    m_widthLabel->setEnabled(model.widthLabel.enabled);
    m_heightLabel->setEnabled(model.heightLabel.enabled);
    m_bracket->setVisible(model.lockLinesVisible);
    m_lock->setImage(model.lockUnlockImageView);

    showBox(m_resample, model.resampleImageCheckButton);
    showBox(m_upsample, model.upsampleImageCheckButton);
    showBox(m_sharpen, model.sharpenImageCheckButton);
    showBox(m_resolutionBox, model.resolutionCheckBox);
    {
        const QSignalBlocker blocker(m_resolution);
        const QSignalBlocker editBlocker(m_resolution->lineEdit());
        if (m_resolution->currentText() != model.resolutionComboBoxOutlet.text)
            m_resolution->setEditText(model.resolutionComboBoxOutlet.text);
        m_resolution->lineEdit()->setPlaceholderText(model.resolutionComboBoxOutlet.placeholder);
        m_resolution->setEnabled(model.resolutionComboBoxOutlet.enabled);
    }
    m_resolutionCaption->setEnabled(model.resolutionStaticText.enabled);

    {
        // A code the menu does not offer shows as the source's format, which the capture
        // makes of it too.
        const QSignalBlocker blocker(m_format);
        const int index = m_format->findData(model.destImageTypePopUpButton.selectedTag);
        m_format->setCurrentIndex(std::max(index, 0));
    }
    {
        const QSignalBlocker blocker(m_quality);
        m_quality->setValue(sliderPosition());
        m_quality->setEnabled(model.imageQualitySlider.enabled);
    }
    m_qualityCaption->setText(model.imageQualityStaticText.text);
    m_qualityCaption->setEnabled(model.imageQualityStaticText.enabled);
    m_qualityLow->setEnabled(model.imageQualityLowStaticText.enabled);
    m_qualityMedium->setEnabled(model.imageQualityMediumStaticText.enabled);
    m_qualityBest->setEnabled(model.imageQualityBestStaticText.enabled);
}

void ResizeOptionsView::runPresetsDialog(AlertHost& alerts)
{
    PresetsDialog dialog(m_presets, alerts, this);
    dialog.run();
    modelChanged();
}
