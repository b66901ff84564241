#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of the file system while preparing or saving a run's files: an input that
// cannot be read, a body or result that cannot be written or moved. It carries the
// sentence the user reads; it is not a service error.
class FileError : public std::exception {
public:
    explicit FileError(QString description, int code = 0);

    // Sentences for the usual cases, with the file's name.
    static FileError cannotRead(const QString &path, int code = 0);
    static FileError cannotWrite(const QString &path, int code = 0);

    QString description() const { return m_description; }
    // The errno of the failed call, 0 when none applies.
    int code() const { return m_code; }
    const char *what() const noexcept override;

private:
    QString m_description;
    int m_code = 0;
    QByteArray m_what;
};
