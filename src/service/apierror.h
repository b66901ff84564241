#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The error of every service call and of local runs. Each value carries the sentence
// the user reads (`errorDescription`).
class APIError : public std::exception {
public:
    enum class Kind { tool, tooBig, badFiles, server, failed, signedOut, offline, updateRequired };

    static APIError tool(const QString &code, const QString &message);
    static APIError tooBig(qint64 maxMb);
    static APIError badFiles(const QString &message);
    static APIError server(const QString &message);
    static APIError failed(const QString &message);
    static APIError signedOut();
    static APIError offline();
    static APIError updateRequired();

    Kind kind() const { return m_kind; }
    // The failure code of `tool`.
    QString code() const { return m_code; }
    // The payload text of `tool`, `badFiles`, `server` and `failed`.
    QString message() const { return m_message; }
    // The size limit of `tooBig`, in MB.
    qint64 maxMb() const { return m_maxMb; }

    QString errorDescription() const;
    const char *what() const noexcept override;

    bool operator==(const APIError &other) const;

private:
    explicit APIError(Kind kind);

    Kind m_kind;
    QString m_code;
    QString m_message;
    qint64 m_maxMb = 0;
    mutable QByteArray m_what;
};
