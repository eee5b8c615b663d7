// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenameBoxView.h"

#include "NumberFieldWidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace {

// Shows `text` literally in a widget that reads "&" as a mnemonic marker.
QString escapeMnemonics(QString text)
{
    // Example: "Fish & Chips" becomes "Fish && Chips", which the widget draws as a single "&".
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The model's titles carry no mnemonics, so each control of the box gets the first letter of
// its title that no earlier control of the box uses. The order of the calls decides, so the
// letters do not change from one refresh to the next.
QString withMnemonic(const QString& title, QString& used)
{
    // Example: with "Prefix" and then "Position", the first gets "&Prefix" and uses 'p'; the
    // second skips the taken 'p' and gets "P&osition". When every letter is taken, no mnemonic is
    // added.
    QString text = escapeMnemonics(title);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar letter = text.at(i).toLower();
        if (!letter.isLetter() || used.contains(letter))
            continue;
        used.append(letter);
        text.insert(i, QLatin1Char('&'));
        return text;
    }
    return text;
}

void setLabel(QLabel* label, const RenameLabelState& state, QString& used)
{
    label->setText(withMnemonic(state.text, used));
    label->setEnabled(state.enabled);
}

void setTextField(QLineEdit* field, const RenameTextFieldState& state)
{
    // Blocking signals keeps the filling of the field from the model from being heard as a user
    // edit.
    const QSignalBlocker blocker(field);
    // Setting the same text again would move the cursor to the end while the user types.
    if (field->text() != state.text)
        field->setText(state.text);
    field->setPlaceholderText(state.placeholder);
    field->setEnabled(state.enabled);
}

void setNumberField(NumberLineEdit* field, const RenameNumberFieldState& state)
{
    const QSignalBlocker blocker(field);
    field->setNumberText(state.text);
    field->setEnabled(state.enabled);
}

int toInt(int64_t value)
{
    // Model values outside the int range become the nearest int limit instead of wrapping, so a
    // very large maximum stays large.
    return static_cast<int>(std::clamp<int64_t>(
        value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void setStepper(QSpinBox* stepper, const RenameStepperState& state)
{
    // Without the blocker, valueChanged would reach stepperChanged, which writes to the model and
    // refreshes again.
    const QSignalBlocker blocker(stepper);
    // The range is set before the value, so the value is clamped to the new range and not to the
    // old one.
    stepper->setRange(toInt(state.minimum), toInt(state.maximum));
    stepper->setSingleStep(toInt(state.increment));
    stepper->setValue(toInt(state.value));
    stepper->setEnabled(state.enabled);
}

// Up and down in a number field move its stepper, so that keyboard users need not reach the
// arrows, which take no focus.
class StepperKeys : public QObject {
public:
    StepperKeys(QSpinBox* stepper, QObject* parent)
        : QObject(parent)
        , m_stepper(stepper)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // When the stepper is disabled, the keys reach the field as usual.
        if (event->type() == QEvent::KeyPress && m_stepper->isEnabled()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                // stepBy keeps to the stepper's range and emits valueChanged, so the step reaches
                // the model through stepperChanged.
                m_stepper->stepBy(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSpinBox* m_stepper;
};

} // namespace

RenameStepper::RenameStepper(QWidget* parent)
    : QSpinBox(parent)
{
    // Only the arrows stay visible; with no focus of its own, the stepper is reached by keyboard
    // through StepperKeys on its field.
    lineEdit()->hide();
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RenameStepper::sizeHint() const
{
    // The width of the arrows and the frame around them, as the style lays out a wide box.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // In a box this wide the up arrow sits at the right edge, so frame is the gap between the
    // arrow and the box's edge. Example: arrow 184..197 in a box 0..199 gives frame 2 and width 14
    // + 4 = 18.
    const int wide = 200;
    option.rect = QRect(0, 0, wide, QSpinBox::sizeHint().height());
    const QRect up
        = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
    const int frame = option.rect.right() - up.right();
    return QSize(up.width() + 2 * frame, option.rect.height());
}

QSize RenameStepper::minimumSizeHint() const
{
    return sizeHint();
}

RenameBoxView::RenameBoxView(RenameControls& rename, QWidget* parent)
    : QGroupBox(parent)
    , m_rename(rename)
    , m_modes(new QButtonGroup(this))
    , m_prefixLabel(new QLabel(this))
    , m_fileName(new QLineEdit(this))
    , m_suffixLabel(new QLabel(this))
    , m_suffix(new QLineEdit(this))
    , m_addNumberLabel(new QLabel(this))
    , m_position(new QComboBox(this))
    , m_zeroPaddingLabel(new QLabel(this))
    , m_zeroPadding(new NumberLineEdit(NumberFieldType::ZeroCountNumberField, this))
    , m_zeroPaddingStepper(new RenameStepper(this))
    , m_startDigitLabel(new QLabel(this))
    , m_startDigit(new NumberLineEdit(NumberFieldType::StartDigitNumberField, this))
    , m_startDigitStepper(new RenameStepper(this))
{
    setObjectName(QStringLiteral("RenameBoxOutlet"));
    m_fileName->setObjectName(QStringLiteral("fileNameTextField"));
    m_suffix->setObjectName(QStringLiteral("suffixTextField"));
    m_position->setObjectName(QStringLiteral("addNumberPopupButton"));
    m_zeroPadding->setObjectName(QStringLiteral("zeroPaddingNumberField"));
    m_zeroPaddingStepper->setObjectName(QStringLiteral("zeroPaddingStepper"));
    m_startDigit->setObjectName(QStringLiteral("startDigitNumberField"));
    m_startDigitStepper->setObjectName(QStringLiteral("startDigitStepper"));
    m_prefixLabel->setObjectName(QStringLiteral("prefixLabel"));
    m_suffixLabel->setObjectName(QStringLiteral("suffixLabel"));
    m_addNumberLabel->setObjectName(QStringLiteral("addNumberLabel"));
    m_zeroPaddingLabel->setObjectName(QStringLiteral("zeroPaddingLabel"));
    m_startDigitLabel->setObjectName(QStringLiteral("startDigitLabel"));

    auto* modes = new QWidget(this);
    modes->setObjectName(QStringLiteral("renameOptionMatrixOutlet"));
    auto* modesLayout = new QVBoxLayout(modes);
    modesLayout->setContentsMargins(0, 0, 0, 0);
    // The buttons are made once, one per cell, with the cell's tag as id; refresh only updates
    // them and skips tags that have no button.
    for (const RenameChoice& cell : m_rename.renameOptionMatrixOutlet.cells) {
        auto* button = new QRadioButton(modes);
        m_modes->addButton(button, cell.tag);
        modesLayout->addWidget(button);
    }

    // Each label's mnemonic moves the focus to its buddy field.
    m_prefixLabel->setBuddy(m_fileName);
    m_suffixLabel->setBuddy(m_suffix);
    m_addNumberLabel->setBuddy(m_position);
    m_zeroPaddingLabel->setBuddy(m_zeroPadding);
    m_startDigitLabel->setBuddy(m_startDigit);
    for (QLabel* label :
        { m_prefixLabel, m_suffixLabel, m_addNumberLabel, m_zeroPaddingLabel, m_startDigitLabel })
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Wide enough for the largest start number; the leading zeros take one digit.
    const QFontMetrics metrics(font());
    // Minimum widths are taken from the font's metrics, so they follow the font in use.
    m_startDigit->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("0000000000")));
    m_zeroPadding->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("0000")));
    m_fileName->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('x')) * 16);
    m_suffix->setMinimumWidth(m_fileName->minimumWidth());
    m_position->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // Zero spacing keeps each stepper against its field; the key filter is a child of the field
    // and goes with it.
    const auto numberRow = [this](QLineEdit* field, QSpinBox* stepper) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(field);
        row->addWidget(stepper);
        row->addStretch(1);
        field->installEventFilter(new StepperKeys(stepper, field));
        return row;
    };

    auto* grid = new QGridLayout(this);
    grid->addWidget(modes, 0, 0, 1, 2);
    grid->addWidget(m_prefixLabel, 1, 0);
    grid->addWidget(m_fileName, 1, 1);
    grid->addWidget(m_suffixLabel, 2, 0);
    grid->addWidget(m_suffix, 2, 1);
    grid->addWidget(m_addNumberLabel, 3, 0);
    auto* positionRow = new QHBoxLayout;
    positionRow->addWidget(m_position);
    positionRow->addStretch(1);
    grid->addLayout(positionRow, 3, 1);
    grid->addWidget(m_zeroPaddingLabel, 4, 0);
    grid->addLayout(numberRow(m_zeroPadding, m_zeroPaddingStepper), 4, 1);
    grid->addWidget(m_startDigitLabel, 5, 0);
    grid->addLayout(numberRow(m_startDigit, m_startDigitStepper), 5, 1);
    grid->setColumnStretch(1, 1);

    // Tab order: the mode buttons first, then the fields from top to bottom; the steppers take no
    // focus and are left out.
    QWidget* previous = nullptr;
    for (QAbstractButton* button : m_modes->buttons()) {
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }
    for (QWidget* next : std::initializer_list<QWidget*> {
             m_fileName, m_suffix, m_position, m_zeroPadding, m_startDigit }) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }

    // idClicked and activated come only from the user, never from refresh setting the checked
    // button or the current item.
    connect(m_modes, &QButtonGroup::idClicked, this, &RenameBoxView::modeClicked);
    connect(m_position, &QComboBox::activated, this, &RenameBoxView::positionActivated);
    connect(m_fileName, &QLineEdit::textEdited, this,
        [this](const QString& text) { textEdited(RenameField::FileName, text); });
    connect(m_suffix, &QLineEdit::textEdited, this,
        [this](const QString& text) { textEdited(RenameField::Suffix, text); });
    // The number fields report edits through their own signals rather than textEdited.
    connect(m_zeroPadding, &NumberLineEdit::cleanedTextEdited, this,
        [this](const QString& text) { textEdited(RenameField::ZeroPadding, text); });
    connect(m_startDigit, &NumberLineEdit::cleanedTextEdited, this,
        [this](const QString& text) { textEdited(RenameField::StartDigit, text); });
    connect(m_zeroPadding, &NumberLineEdit::editingEnded, this,
        [this](const QString& text) { numberEditingEnded(RenameField::ZeroPadding, text); });
    connect(m_startDigit, &NumberLineEdit::editingEnded, this,
        [this](const QString& text) { numberEditingEnded(RenameField::StartDigit, text); });
    connect(m_zeroPaddingStepper, &QSpinBox::valueChanged, this,
        [this](int value) { stepperChanged(RenameField::ZeroPadding, value); });
    connect(m_startDigitStepper, &QSpinBox::valueChanged, this,
        [this](int value) { stepperChanged(RenameField::StartDigit, value); });

    // Fills every widget from the model before the box is first shown.
    refresh();
}

RenameBoxView::~RenameBoxView()
{
    // Destroying the children takes the focus from a number field, which then ends its editing;
    // by that time this part of the view is gone and must not hear of it.
    for (QObject* field :
        { static_cast<QObject*>(m_zeroPadding), static_cast<QObject*>(m_startDigit) })
        disconnect(field, nullptr, this, nullptr);
}

// Null when no button carries the tag.
QRadioButton* RenameBoxView::modeButton(int32_t tag) const
{
    return qobject_cast<QRadioButton*>(m_modes->button(tag));
}

void RenameBoxView::refresh()
{
    // One set of used letters for the whole refresh, filled in a fixed order (modes, then labels
    // top to bottom), so each refresh gives the same mnemonics.
    QString used;
    {
        const QSignalBlocker groupBlocker(m_modes);
        const RenameModeMatrixState& matrix = m_rename.renameOptionMatrixOutlet;
        for (const RenameChoice& cell : matrix.cells) {
            QAbstractButton* button = m_modes->button(cell.tag);
            if (!button)
                continue;
            const QSignalBlocker blocker(button);
            button->setText(withMnemonic(cell.title, used));
            button->setChecked(cell.tag == matrix.selectedTag);
        }
    }

    setLabel(m_prefixLabel, m_rename.prefixLabel, used);
    setTextField(m_fileName, m_rename.fileNameTextField);
    setLabel(m_suffixLabel, m_rename.suffixLabel, used);
    setTextField(m_suffix, m_rename.suffixTextField);
    setLabel(m_addNumberLabel, m_rename.addNumberLabel, used);
    {
        const QSignalBlocker blocker(m_position);
        const RenamePopupState& popup = m_rename.addNumberPopupButton;
        // The items are rebuilt only when a title or a tag differs, so an unchanged list is not
        // cleared and refilled on every refresh.
        bool same = m_position->count() == popup.items.size();
        for (int i = 0; same && i < m_position->count(); ++i)
            same = m_position->itemText(i) == popup.items.at(i).title
                && m_position->itemData(i).toInt() == popup.items.at(i).tag;
        if (!same) {
            m_position->clear();
            for (const RenameChoice& item : popup.items)
                m_position->addItem(item.title, item.tag);
        }
        // findData gives -1 when selectedTag is not among the items, which leaves no item current.
        m_position->setCurrentIndex(m_position->findData(popup.selectedTag));
        m_position->setEnabled(popup.enabled);
    }
    setLabel(m_zeroPaddingLabel, m_rename.zeroPaddingLabel, used);
    setNumberField(m_zeroPadding, m_rename.zeroPaddingNumberField);
    setStepper(m_zeroPaddingStepper, m_rename.zeroPaddingStepper);
    setLabel(m_startDigitLabel, m_rename.startDigitLabel, used);
    setNumberField(m_startDigit, m_rename.startDigitNumberField);
    setStepper(m_startDigitStepper, m_rename.startDigitStepper);

    // The full title is kept; showTitle shortens it to the current width each time it is shown.
    m_fullTitle = m_rename.RenameBoxOutlet.title;
    setToolTip(m_rename.RenameBoxOutlet.toolTip);
    showTitle();
}

void RenameBoxView::setSelectedRow(const std::optional<RenameExampleRow>& row)
{
    // The example is recomputed from the new row before refresh shows it.
    m_rename.selectedRow = row;
    m_rename.updateRenameExampleString();
    refresh();
}

QSize RenameBoxView::minimumSizeHint() const
{
    // QGroupBox asks for its whole title; this box only needs room for a shortened one.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QFontMetrics metrics(font());
    // Room for two letters and an ellipsis in the box's font, measured with the frame the style
    // puts around the title.
    const QSize title(metrics.horizontalAdvance(QStringLiteral("Re…")), metrics.height());
    const QSize frame = style()->sizeFromContents(QStyle::CT_GroupBox, &option, title, this);
    // Never less than the contents of the box need.
    return frame.expandedTo(QWidget::minimumSizeHint());
}

void RenameBoxView::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    // A new width can fit more or less of the title, so it is shortened again.
    showTitle();
}

void RenameBoxView::changeEvent(QEvent* event)
{
    QGroupBox::changeEvent(event);
    // A new font or style changes the text widths and the title indent.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        showTitle();
}

void RenameBoxView::showTitle()
{
    // The style indents the title from the frame's left edge; the same room is kept on the
    // right so that the shortened title never touches the frame's corner.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // A one-letter title gives the label's position without depending on the title's length; its
    // left edge is the style's indent.
    option.text = QStringLiteral("x");
    const QRect label
        = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    // Example: width 300 and indent 8 leave 284 pixels; both max calls keep the result from going
    // negative.
    const int available = std::max(0, width() - 2 * std::max(0, label.left()));
    const QString shown = fontMetrics().elidedText(m_fullTitle, Qt::ElideMiddle, available);
    // Escaped after shortening, so the ampersands added by escaping never take part in the width
    // measured for the ellipsis.
    setTitle(escapeMnemonics(shown));
}

void RenameBoxView::modeClicked(int tag)
{
    m_rename.renameOptionMatrixOutlet.selectedTag = tag;
    m_rename.ChangeRenameOptionActions();
    finishUserAction();
}

void RenameBoxView::positionActivated(int index)
{
    const QVariant tag = m_position->itemData(index);
    // A negative index gives an invalid QVariant, which is ignored.
    if (!tag.isValid())
        return;
    m_rename.addNumberPopupButton.selectedTag = tag.toInt();
    m_rename.changeAddNumberPositionPopupAction();
    finishUserAction();
}

void RenameBoxView::textEdited(RenameField field, const QString& text)
{
    switch (field) {
    case RenameField::FileName:
        m_rename.fileNameTextField.text = text;
        break;
    case RenameField::Suffix:
        m_rename.suffixTextField.text = text;
        break;
    case RenameField::ZeroPadding:
        m_rename.zeroPaddingNumberField.text = text;
        break;
    case RenameField::StartDigit:
        m_rename.startDigitNumberField.text = text;
        break;
    }
    m_rename.controlTextDidChange(field);
    finishUserAction();
}

void RenameBoxView::numberEditingEnded(RenameField field, const QString& text)
{
    // The end rule may have rewritten the text (a negative start number becomes 0); that is a
    // change of text like any other. Leaving an unchanged field changes nothing.
    const QString& stored = field == RenameField::ZeroPadding ? m_rename.zeroPaddingNumberField.text
                                                              : m_rename.startDigitNumberField.text;
    // Compared with the model's text, so that leaving a field whose text matches the model
    // triggers no change.
    if (stored != text)
        textEdited(field, text);
}

void RenameBoxView::stepperChanged(RenameField field, int value)
{
    // Every field other than ZeroPadding goes to the start-number stepper.
    if (field == RenameField::ZeroPadding) {
        m_rename.zeroPaddingStepper.value = value;
        m_rename.ZeroPaddingStepperControlDidChange();
    } else {
        m_rename.startDigitStepper.value = value;
        m_rename.StartDigitStepperControlDidChange();
    }
    finishUserAction();
}

void RenameBoxView::finishUserAction()
{
    // Refresh first, so that listeners of changed() find the widgets already showing the model.
    refresh();
    Q_EMIT changed();
}
