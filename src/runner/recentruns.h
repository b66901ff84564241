#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The saved form of finished runs: the "recentRuns" user default, a JSON array of
// records, newest first.
namespace RecentRuns {

// An input that failed while the run went on with the others.
struct Failure {
    QString input; // home-relative path
    QString message;
    bool operator==(const Failure &) const = default;
};

struct Record {
    QString slug;
    QStringList inputs; // home-relative paths
    QStringList outputs; // home-relative paths; empty for a failed run
    std::optional<QString> error; // the message of a failed run
    double started = 0; // seconds since 2001-01-01 00:00:00 UTC
    qint64 kept = 0;
    std::optional<QString> title;
    // Left out when empty, so a run without such a failure is saved as before.
    QList<Failure> failed;
};

// "~/" for paths under the home folder, else the absolute path.
QString homeRelative(const QUrl &file);
QUrl fromHomeRelative(const QString &path);

double secondsSince2001(const QDateTime &date);
QDateTime dateFromSeconds2001(double seconds);

// One JSON object per record, keys in the order slug, inputs, outputs, error,
// started, kept, title, failed ("failed": an array of {"input", "message"} objects).
QByteArray encodeRecord(const Record &record);
QByteArray encode(const QList<QByteArray> &encodedRecords);

// Nothing when the bytes are not an array of records; unknown keys are ignored.
std::optional<QList<Record>> decode(const QByteArray &bytes);
// The array's elements as they stand, each re-encoded compactly; nothing when the
// bytes are not an array of records.
std::optional<QList<QByteArray>> rawRecords(const QByteArray &bytes);

}
