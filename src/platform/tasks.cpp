/*
 * Runs coroutines that no caller awaits: start() hands the task to guard(), which awaits it and
 * passes whatever it throws to report(), and so to the installed handler or, when none is set, to
 * the log.
 */
#include "tasks.h"

#include <QLoggingCategory>
#include <QString>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcTasks, "lumaro.tasks", QtWarningMsg)

namespace {

Tasks::ErrorHandler &handler()
{
    static Tasks::ErrorHandler current;
    return current;
}

void report(const char *what, std::exception_ptr error)
{
    if (const auto &custom = handler()) {
        custom(what, error);
        return;
    }
    qCWarning(lcTasks).noquote() << "Task failed:" << what << "-" << Tasks::describe(error);
}

// Owns the task until it ends. The wrapper itself never throws, so dropping it is safe.
QCoro::Task<> guard(QCoro::Task<> task, const char *what)
{
    // The coroutine's frame owns the moved task but keeps `what` as a bare pointer, so the string
    // must outlive the work.
    try {
        co_await std::move(task);
    } catch (...) {
        report(what, std::current_exception());
    }
}

}

void Tasks::start(QCoro::Task<> task, const char *what)
{
    guard(std::move(task), what);
}

void Tasks::setErrorHandler(ErrorHandler newHandler)
{
    handler() = std::move(newHandler);
}

QString Tasks::describe(std::exception_ptr error)
{
    // Checked first, since rethrowing a null exception_ptr is undefined behaviour.
    if (!error)
        return QStringLiteral("no error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an exception that is not a std::exception");
    }
}
