#pragma once
// Plays the user's part on the program's modal windows in turn: every 10 ms
// the front step is offered the active modal window; it answers the window it
// is meant for (true, the next step follows) or waits (false). Clicks a step
// makes should be posted (Post), so that a window the click opens runs its
// own event loop while the steps go on; a step may also do work that runs
// events (it is not offered a window again meanwhile). A step that waits in
// vain for 20 s fails the test and closes the window instead of hanging it.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace kvtest {

class TModalSteps
{
public:
    using TStep = std::function<bool(QWidget *)>;
    explicit TModalSteps(std::deque<TStep> ASteps) : FSteps(std::move(ASteps))
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FTimer.start();
    }
    bool Done() const { return FSteps.empty(); }
    // The titles of the modal windows met, each once in a row.
    QStringList Seen;

    static void Post(QAbstractButton *AButton) { QTimer::singleShot(0, AButton, &QAbstractButton::click); }
    static void Post(QAction *AAction) { QTimer::singleShot(0, AAction, &QAction::trigger); }

private:
    void Tick()
    {
        // A step that waits for work of its own (events run meanwhile) is not offered the window again.
        if (FRunning)
            return;
        QWidget *w = QApplication::activeModalWidget();
        if (FSteps.empty() || !w || !w->isVisible())
            return;
        if (Seen.isEmpty() || Seen.last() != w->windowTitle())
            Seen << w->windowTitle();
        if (++FTicks > 2000) {
            ADD_FAILURE() << "a step waited in vain; windows: " << Seen.join('|').toStdString();
            FSteps.clear();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            return;
        }
        FRunning = true;
        const bool answered = FSteps.front()(w);
        FRunning = false;
        if (answered) {
            FSteps.pop_front();
            FTicks = 0;
        }
    }

    std::deque<TStep> FSteps;
    QTimer FTimer;
    int FTicks = 0;
    bool FRunning = false;
};

// Runs AStep on the next modal window of type T once it is shown (looked for
// every 20 ms), once.
template <class T> void OnNextModal(std::function<void(T *)> AStep)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, AStep] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            AStep(w);
        }
    });
    timer->start();
}

} // namespace kvtest
