// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

namespace {

int64_t showOnMainThread(const QString& title, const QString& message, const QString& defaultButton,
    const QString& alternateButton, const QString& otherButton, QWidget* window, QWidget* accessory,
    AlertKind kind)
{
    QWidget* parent = window ? window : QApplication::activeWindow();
    QMessageBox box(parent);
    box.setIcon(kind == AlertKind::Information ? QMessageBox::Information : QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(title);
    box.setInformativeText(message);
    // Sheets have no title of their own; the window's name says where the question comes from.
    box.setWindowTitle(QApplication::applicationDisplayName());

    QAbstractButton* first = defaultButton.isEmpty()
        ? box.addButton(QMessageBox::Ok)
        : box.addButton(defaultButton, QMessageBox::AcceptRole);
    QAbstractButton* second = alternateButton.isEmpty()
        ? nullptr
        : box.addButton(alternateButton, QMessageBox::RejectRole);
    QAbstractButton* third = otherButton.isEmpty()
        ? nullptr
        : box.addButton(otherButton, QMessageBox::DestructiveRole);
    box.setDefaultButton(qobject_cast<QPushButton*>(first));
    // Escape answers with the alternate button when there is one.
    box.setEscapeButton(second ? second : first);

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
    if (clicked && clicked == second)
        return kAlertAlternateReturn;
    if (clicked && clicked == third)
        return kAlertOtherReturn;
    if (!clicked && second)
        return kAlertAlternateReturn; // closed without a button: as Escape
    return kAlertDefaultReturn;
}

} // namespace

int64_t ShowAlertSheetWithAccessory(const QString& title, const QString& message,
    const QString& defaultButton, const QString& alternateButton, const QString& otherButton,
    QWidget* window, QWidget* accessory, AlertKind kind)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return kAlertDefaultReturn;
    if (QThread::currentThread() == application->thread()) {
        return showOnMainThread(
            title, message, defaultButton, alternateButton, otherButton, window, accessory, kind);
    }
    int64_t answer = kAlertDefaultReturn;
    QMetaObject::invokeMethod(
        application,
        [&] {
            answer = showOnMainThread(title, message, defaultButton, alternateButton, otherButton,
                window, accessory, kind);
        },
        Qt::BlockingQueuedConnection);
    return answer;
}

int64_t ShowAlertSheet(const QString& title, const QString& message, const QString& defaultButton,
    const QString& alternateButton, const QString& otherButton, QWidget* window, AlertKind kind)
{
    return ShowAlertSheetWithAccessory(
        title, message, defaultButton, alternateButton, otherButton, window, nullptr, kind);
}
