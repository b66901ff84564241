#pragma once

#include "apierror.h"
#include "records.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

// The places besides the server where a run can go, as the runner sees them. The app
// hands the runner its local web engine and its native video code through these;
// either may be missing, and routing then passes it by.

// A run that was cancelled ends with this.
class RunCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "the run was cancelled"; }
};

// A native run that failed for a known reason ("videoCodec", "noVideo", ...).
class NativeFailure : public std::exception {
public:
    explicit NativeFailure(QString code)
        : m_code(std::move(code))
        , m_what(m_code.toUtf8())
    {
    }
    QString code() const { return m_code; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QByteArray m_what;
};

// A failure of the local engine's page about one of the run's inputs (a damaged or
// locked file): the error naming the file, the input's index in the run, and the
// sentence alone, for a place that already shows the file's name.
class InputFailure : public APIError {
public:
    InputFailure(const APIError &error, qsizetype input, QString sentence)
        : APIError(error)
        , m_input(input)
        , m_sentence(std::move(sentence))
    {
    }
    qsizetype input() const { return m_input; }
    QString sentence() const { return m_sentence; }

private:
    qsizetype m_input;
    QString m_sentence;
};

// The local web engine. Failures of its page are `APIError::tool` with a code, or
// `InputFailure` when the page names the input; a cancelled run throws `RunCancelled`;
// outputs lie in one temporary folder of the run.
class EngineTarget {
public:
    virtual ~EngineTarget() = default;

    // Returns once the engine is ready; never throws.
    virtual QCoro::Task<> waitReady() = 0;
    // The slugs that the engine's page lists right now.
    virtual QSet<QString> tools() const = 0;
    // `progress` is called on the main thread with 0 to 1.
    virtual QCoro::Task<QList<QUrl>> run(Tool tool, QList<QUrl> inputs, OptionValues values, QString jobId,
                                         std::optional<QString> token, std::function<void(double)> progress)
        = 0;
    virtual void cancel(QString jobId) = 0;
};

// The native video code. Known failures are `NativeFailure`; a cancelled run throws
// `RunCancelled`; outputs lie in one temporary folder of the run.
class NativeTarget {
public:
    virtual ~NativeTarget() = default;

    virtual QSet<QString> slugs() const = 0;
    // `progress` is called on the main thread with 0 to 1.
    virtual QCoro::Task<QList<QUrl>> run(QString slug, QList<QUrl> inputs, OptionValues values, QString jobId,
                                         std::function<void(double)> progress)
        = 0;
    virtual void cancel(QString jobId) = 0;
};
