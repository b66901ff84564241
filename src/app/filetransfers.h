#pragma once

#include "records.h"
#include "replyowner.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class Session;

// The transfers of My Files: downloads into Downloads, uploads and moves to the trash.
// They belong to the application, not to the page that started them, so a batch runs
// to its end (and opens or shows what it saved) whatever page is shown, and a page
// that comes back shows how far they are.
//
// A batch's failure stays until the user acts again or the session changes hands; a
// page's own reload does not wipe it.
//
// A batch belongs to the account that started it, and sends that account's token with
// every file: once the session holds another account, or none, the batch stops (the
// file in flight is abandoned, a partial download removed) and `error` says so until
// the user acts again or the session changes hands once more.
class FileTransfers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application model keeps the one set of transfers")

public:
    explicit FileTransfers(Session &session, QObject *parent = nullptr);

    int uploading() const { return m_uploading; }
    bool downloading() const { return m_downloads > 0; }
    QString error() const;
    // The user does something else: earlier batches' failures are put away.
    void dismissError();

    // Seams: the file opener (what would run is shown, not opened) and the file manager.
    std::function<void(const QUrl &file)> openFile;
    std::function<void(const QList<QUrl> &files)> revealFiles;

    // Each file in turn; a failure is kept in `error` and the next file is tried. A batch
    // started while signed out does nothing.
    QCoro::Task<> download(QList<CloudFile> files, bool open);
    // Every file goes into `folder`, the one the batch was dropped on or chosen for.
    QCoro::Task<> upload(QList<QUrl> files, std::optional<QString> folder);
    // Failures are not told: the reload shows which files remain.
    QCoro::Task<> trash(QList<CloudFile> files);

    // A failure as the user reads it: an APIError's or FileError's own text, and the
    // runner's sentence for an answer that does not read.
    static QString messageOf(std::exception_ptr failure);

signals:
    void uploadingChanged();
    void downloadingChanged();
    void errorChanged();
    // A batch ended and changed what the store holds: a page on screen loads its
    // listing again, and after the trash empties its selection.
    void uploaded();
    void trashed();

private:
    struct Batch {
        QString account;
        QPointer<TransferAbort> stop;
    };

    void setError(const QString &error);
    void notifyError();
    void addUploading(int files);
    // A batch for the session's account as it is now (once the stored credentials were
    // read), or nothing when signed out; endBatch lets it go and tells whether it was
    // stopped.
    QCoro::Task<std::optional<Batch>> beginBatch();
    bool endBatch(const QPointer<TransferAbort> &stop);
    void accountChanged();

    Session &m_session;
    int m_uploading = 0;
    int m_downloads = 0;
    QString m_error;
    // Whether the last change of account stopped a batch.
    bool m_stopped = false;
    QString m_shownError;
    QList<Batch> m_batches;
};
