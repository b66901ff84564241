#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// A wait that ends once, after a delay on the monotonic clock. Periodic work waits on
// one of these so that tests can ring it by hand instead of sleeping.
class Alarm : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the wait; a wait already running is replaced.
    virtual void arm(std::chrono::milliseconds delay) = 0;

Q_SIGNALS:
    void rang();
};

// The real one: a single-shot timer, which Qt runs on the monotonic clock.
class TimerAlarm final : public Alarm {
    Q_OBJECT

public:
    explicit TimerAlarm(QObject *parent = nullptr);
    void arm(std::chrono::milliseconds delay) override;

private:
    QTimer m_timer;
};
