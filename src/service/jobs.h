#pragma once

#include "records.h"
#include "replyowner.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <atomic>
#include <functional>
#include <optional>

// A run on the service's server starts with one upload that carries the tool, its
// option values and every input file, and ends with one download per result file.
namespace API {

// Hands the upload's sent fraction (0 to 1) to a callback; reports without a known
// total are dropped.
class UploadProgress : public QObject {
    Q_OBJECT
public:
    explicit UploadProgress(std::function<void(double)> cb);

    void report(qint64 sent, qint64 expected);

private:
    std::function<void(double)> m_cb;
};

// What a multipart body file part is called: the file's last path component, with
// double quotes made apostrophes and control characters made "_", so that a name can
// neither end its header nor start another part.
QByteArray multipartFileName(const QUrl &file);

// The options part: the values plus "lang" = `language` unless they carry their own,
// as compact JSON text.
QByteArray jobOptionsJson(const OptionValues &values, const QString &language);

// Writes the whole multipart body for a job into `bodyPath`, which must not exist yet
// (it is created owner-only). Throws `FileError`; stops (with an exception of its own)
// between chunks once `stop` is set. Blocking: callers run it off the interface thread.
void writeJobBody(const QString &bodyPath, const QString &boundary, const QString &slug, const QList<QUrl> &files,
                  const OptionValues &values, const QString &language, const std::atomic<bool> *stop = nullptr);

// Uploads a new job ("wait=25") and returns the service's view of it. Throws
// `APIError` for the transfer and the answer, `FileError` when the body cannot be
// written. `abort` stops the writing of the body and the upload at once (`offline`);
// the body file is gone either way.
QCoro::Task<JobView> submitJob(QString slug, QList<QUrl> files, OptionValues values,
                               std::function<void(double)> progress, std::optional<QString> token,
                               QPointer<TransferAbort> abort = {});

// Where a result file is fetched from: a path is resolved against the base URL; a
// complete URL is taken only as the base URL would be (https, or http to a loopback
// host). Nothing for anything else.
std::optional<QUrl> resultURL(const QString &path);

// Downloads one result file into a new owner-only temporary file in `folder` (the
// temporary folder when empty) and returns it; the caller moves or removes it. The
// bearer goes only to the base URL's origin. A result whose size is not the job's
// `size` (or the answer's Content-Length) is `offline`.
QCoro::Task<QUrl> downloadResult(JobFile file, std::optional<QString> token, QPointer<TransferAbort> abort = {},
                                 QString folder = QString());

}
