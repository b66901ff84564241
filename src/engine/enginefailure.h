#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

// What Engine::run throws besides APIError.

// The run was cancelled: the page gave up with "cancelled", it navigated away, or
// it did not answer a cancel in time. The runner shows "Cancelled." for it.
class EngineCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "the engine run was cancelled"; }
};

// The run's folder could not be made or an output could not be written. The
// description is the system's own text for the failure.
class EngineFileError : public std::exception {
public:
    explicit EngineFileError(QString description);
    QString errorDescription() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

// One failure of the engine's page, handed to whoever sends error reports.
struct EngineFailureReport {
    std::optional<QString> slug;
    std::optional<QString> code;
    QString message;
    QString step;
    QList<QUrl> inputs;
};
