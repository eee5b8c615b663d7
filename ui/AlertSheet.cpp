// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <algorithm>

namespace {

// The code of the safe button: the one asked for when that button is shown, else the first.
int64_t safeCodeOf(int64_t safeAnswer, const QString& alternateButton, const QString& otherButton)
{
    if (safeAnswer == kAlertAlternateReturn && !alternateButton.isEmpty())
        return kAlertAlternateReturn;
    if (safeAnswer == kAlertOtherReturn && !otherButton.isEmpty())
        return kAlertOtherReturn;
    return kAlertDefaultReturn;
}

// A message box sizes itself to its main text and wraps the informative text to that width, so
// a short title would squeeze a longer message into a narrow column. The message is given the
// width of its longest line, up to a comfortable reading width, before the box is shown.
void widenMessage(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label)
        return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : label->text().split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QScreen* screen = box.screen();
    const int available = screen ? screen->availableGeometry().width() : 1024;
    const int readable = std::min(metrics.averageCharWidth() * 75, available * 4 / 5);
    label->setMinimumWidth(std::min(widest + 1, std::max(readable, 1)));
}

int64_t showOnMainThread(const QString& title, const QString& message, const QString& defaultButton,
    const QString& alternateButton, const QString& otherButton, QWidget* window, QWidget* accessory,
    AlertKind kind, int64_t safeAnswer)
{
    QWidget* parent = window ? window : QApplication::activeWindow();
    QMessageBox box(parent);
    box.setIcon(kind == AlertKind::Information ? QMessageBox::Information : QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(title);
    box.setInformativeText(message);
    widenMessage(box);
    // Sheets have no title of their own; the window's name says where the question comes from.
    box.setWindowTitle(QApplication::applicationDisplayName());

    QPushButton* first = defaultButton.isEmpty()
        ? box.addButton(QMessageBox::Ok)
        : box.addButton(defaultButton, QMessageBox::AcceptRole);
    QPushButton* second = alternateButton.isEmpty()
        ? nullptr
        : box.addButton(alternateButton, QMessageBox::RejectRole);
    QPushButton* third = otherButton.isEmpty()
        ? nullptr
        : box.addButton(otherButton, QMessageBox::DestructiveRole);
    const int64_t safeCode = safeCodeOf(safeAnswer, alternateButton, otherButton);
    QPushButton* safe = safeCode == kAlertAlternateReturn
        ? second
        : (safeCode == kAlertOtherReturn ? third : first);
    // Return, Escape and the close button all give the answer that changes nothing.
    box.setDefaultButton(safe);
    box.setEscapeButton(safe);

    QPointer<QWidget> lent = accessory;
    QWidget* previousParent = accessory ? accessory->parentWidget() : nullptr;
    if (auto* checkBox = qobject_cast<QCheckBox*>(accessory)) {
        box.setCheckBox(checkBox);
    } else if (accessory) {
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (accessory)
        accessory->setVisible(true);

    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.open();
    if (box.isVisible())
        loop.exec(QEventLoop::DialogExec);

    // The message box would delete what it holds; the accessory goes back to its owner.
    if (lent) {
        const bool wasCheckBox = box.checkBox() == lent;
        // Given back before the box lets go of it: a message box deletes a check box that is
        // still its child when it is taken away.
        lent->hide();
        lent->setParent(previousParent);
        if (wasCheckBox)
            box.setCheckBox(nullptr);
    }

    const QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return safeCode; // closed without a button: as Escape
    if (clicked == second)
        return kAlertAlternateReturn;
    if (clicked == third)
        return kAlertOtherReturn;
    return kAlertDefaultReturn;
}

} // namespace

int64_t ShowAlertSheetWithAccessory(const QString& title, const QString& message,
    const QString& defaultButton, const QString& alternateButton, const QString& otherButton,
    QWidget* window, QWidget* accessory, AlertKind kind, int64_t safeAnswer)
{
    // Without anyone to ask, or when the question cannot be put, the answer is the safe one.
    const int64_t safeCode = safeCodeOf(safeAnswer, alternateButton, otherButton);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return safeCode;
    if (QThread::currentThread() == application->thread()) {
        return showOnMainThread(title, message, defaultButton, alternateButton, otherButton, window,
            accessory, kind, safeAnswer);
    }
    int64_t answer = safeCode;
    QMetaObject::invokeMethod(
        application,
        [&] {
            answer = showOnMainThread(title, message, defaultButton, alternateButton, otherButton,
                window, accessory, kind, safeAnswer);
        },
        Qt::BlockingQueuedConnection);
    return answer;
}

int64_t ShowAlertSheet(const QString& title, const QString& message, const QString& defaultButton,
    const QString& alternateButton, const QString& otherButton, QWidget* window, AlertKind kind,
    int64_t safeAnswer)
{
    return ShowAlertSheetWithAccessory(title, message, defaultButton, alternateButton, otherButton,
        window, nullptr, kind, safeAnswer);
}
