/*
 * A restartable single-shot timer whose timeout is passed straight on as rang().
 */
#include "alarm.h"

TimerAlarm::TimerAlarm(QObject *parent)
    : Alarm(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Alarm::rang);
}

void TimerAlarm::arm(std::chrono::milliseconds delay)
{
    m_timer.start(delay);
}
