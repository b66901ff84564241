/*
 * Exercises Tasks::start(), which takes a coroutine that nobody awaits and passes the exception it
 * ends with to an error handler, together with the caller's label. Three small coroutines cover
 * failing after a suspension, failing before one, and succeeding.
 */
#include "tasks.h"

#include "testenv.h"

#include <QTimer>

#include <QCoroTimer>

#include <stdexcept>

namespace {

// Only the pointer is kept while the coroutine is suspended, so message has to outlive the delay,
// as a string literal does.
QCoro::Task<> failLater(int delayMs, const char *message)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delayMs);
    co_await timer;
    throw std::runtime_error(message);
}

QCoro::Task<> failAtOnce()
{
    throw std::runtime_error("at once");
    // Never reached, but it makes this function a coroutine. Without it the exception would leave
    // the call itself, before Tasks::start() had a task to watch.
    co_return;
}

QCoro::Task<> succeed(bool *done)
{
    *done = true;
    co_return;
}

}

class TasksTest : public QObject {
    Q_OBJECT

private slots:
    // The handlers capture locals of their test by reference, so none may stay installed after it.
    // An empty handler also brings back the logging that defaultHandlerLogs expects.
    void cleanup() { Tasks::setErrorHandler({}); }

    void failureAfterSuspendingReachesHandler()
    {
        QStringList seen;
        Tasks::setErrorHandler([&](const char *what, std::exception_ptr error) {
            seen.append(QString::fromUtf8(what) + QLatin1Char(':') + Tasks::describe(error));
        });
        Tasks::start(failLater(10, "late"), "wait then fail");
        QTRY_COMPARE(seen, QStringList { QStringLiteral("wait then fail:late") });
    }

    void failureBeforeSuspendingReachesHandler()
    {
        QStringList seen;
        Tasks::setErrorHandler([&](const char *what, std::exception_ptr) { seen.append(QString::fromUtf8(what)); });
        Tasks::start(failAtOnce(), "fail at once");
        // Compared without waiting: the handler has to have run by the time start() returns.
        QCOMPARE(seen, QStringList { QStringLiteral("fail at once") });
    }

    void successCallsNoHandler()
    {
        int calls = 0;
        Tasks::setErrorHandler([&](const char *, std::exception_ptr) { ++calls; });
        bool done = false;
        Tasks::start(succeed(&done), "succeed");
        QVERIFY(done);
        QCOMPARE(calls, 0);
    }

    void defaultHandlerLogs()
    {
        QTest::ignoreMessage(QtWarningMsg, "Task failed: fail at once - at once");
        Tasks::start(failAtOnce(), "fail at once");
    }
};

LUMARO_TEST_MAIN(TasksTest)
#include "taskstest.moc"
