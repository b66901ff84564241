/*
 * Turns an asynchronous task into a blocking call: a driver coroutine awaits the task, stores its
 * value or exception through pointers into the caller's frame, sets a flag and quits a local event
 * loop that the caller spins. A timer bounds that loop, and a stored exception is rethrown once
 * the loop has ended.
 */
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>

// Runs a coroutine to its end from plain test code, rethrowing what it threw.
// (QCoro::waitFor never returns when the awaited task throws.)
namespace TestCoro {

namespace detail {
template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<T> *value, std::exception_ptr *error, bool *done,
                    QEventLoop *loop)
{
    try {
        value->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<> driveVoid(QCoro::Task<> task, std::exception_ptr *error, bool *done, QEventLoop *loop)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline void spin(QEventLoop &loop, const bool &done, int timeoutMs)
{
    // A task that finished without suspending has already called quit() on a loop that was not
    // running, which has no effect, so exec() would then wait out the whole timeout.
    if (done)
        return;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    if (!done)
        throw std::runtime_error("the coroutine did not finish in time");
}
}

template<typename T> T await(QCoro::Task<T> task, int timeoutMs = 30000)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    detail::drive(std::move(task), &value, &error, &done, &loop);
    detail::spin(loop, done, timeoutMs);
    // Checked before the value is read, since the optional stays empty when the task threw.
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void await(QCoro::Task<> task, int timeoutMs = 30000)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    detail::driveVoid(std::move(task), &error, &done, &loop);
    detail::spin(loop, done, timeoutMs);
    if (error)
        std::rethrow_exception(error);
}

}
