// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding and answering the window's message boxes in tests, as a user would.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>

// The visible message box, if any.
inline QMessageBox* visibleMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Answers the next message box once it shows (the run shows it when it ends); polls, so that
// it also finds a box that appears only after a long run.
inline void answerWhenShown(std::function<void(QMessageBox*)> answer)
{
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, answer] {
        if (QMessageBox* box = visibleMessageBox()) {
            timer->stop();
            timer->deleteLater();
            answer(box);
        } else if (started->hasExpired(60000)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

inline QAbstractButton* buttonNamed(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}
