#pragma once
// Answers the modal windows that a handler under test opens: each call arms a watch that runs
// `action` on the next visible modal window of type T, from the event loop of the nested modal
// run. A window that never comes is a test failure, and whatever modal window is open by then
// is closed, so that a wrong path ends the test instead of hanging it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

template <typename T>
void WhenShown(std::function<void(T*)> action, int nTimeoutMs = 10000) {
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, action, nTimeoutMs] {
        *waited += 5;
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
            w != nullptr && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(w);
            return;
        }
        if (*waited > nTimeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected modal window did not show";
            if (auto* open = QApplication::activeModalWidget()) open->close();
        }
    });
    timer->start(5);
}

// What a message box showed.
struct CBoxSeen {
    bool bShown = false;
    QString strText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers the next message box with `answer` and records it in *pSeen.
inline void AnswerBox(QMessageBox::StandardButton answer, CBoxSeen* pSeen,
                      std::function<void()> then = {}) {
    WhenShown<QMessageBox>([answer, pSeen, then](QMessageBox* box) {
        pSeen->bShown = true;
        pSeen->strText = box->text();
        pSeen->icon = box->icon();
        pSeen->buttons = box->standardButtons();
        QPushButton* def = box->defaultButton();
        pSeen->defaultButton = def ? box->standardButton(def) : QMessageBox::NoButton;
        if (then) then();
        QAbstractButton* b = box->button(answer);
        if (b != nullptr)
            b->click();
        else
            box->close();
    });
}

// Runs the event loop until `done` holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& done, int nTimeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > nTimeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}
