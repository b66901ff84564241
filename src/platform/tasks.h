#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>

// Starting a coroutine from plain code (a signal handler, main(), a timer) leaves
// nobody to await it, and QCoro 0.8 drops whatever such a task throws. Every task
// that is started and not awaited goes through Tasks::start, so that a failure
// reaches one handler instead of vanishing.
namespace Tasks {

// `what` names the work for the handler ("load the tool list"); a static string.
using ErrorHandler = std::function<void(const char *what, std::exception_ptr error)>;

// Runs `task` to its end; what it throws is handed to the error handler.
void start(QCoro::Task<> task, const char *what);

// The handler for failures of started tasks; the default logs them under
// "lumaro.tasks". Passing an empty handler restores the default.
void setErrorHandler(ErrorHandler handler);

// The text of a failure for a log line: the exception's what(), or a placeholder.
QString describe(std::exception_ptr error);

}
