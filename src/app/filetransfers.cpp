#include "filetransfers.h"

#include "api.h"
#include "apierror.h"
#include "externalopener.h"
#include "fileerror.h"
#include "fileopener.h"
#include "jsonread.h"
#include "placement.h"
#include "runner.h"
#include "session.h"
#include "texts.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

// The download's own temporary folder, and nothing else, goes once the file is placed.
void removeTemporaryFolder(const QUrl &temporary)
{
    const QFileInfo file(temporary.toLocalFile());
    QDir folder = file.absoluteDir();
    if (folder.dirName().startsWith(QLatin1String("lm-cloud-"))
        && QFileInfo(folder.absolutePath()).absolutePath() == QFileInfo(QDir::tempPath()).absoluteFilePath())
        folder.removeRecursively();
}

}

FileTransfers::FileTransfers(Session &session, QObject *parent)
    : QObject(parent)
    , openFile([](const QUrl &file) { FileOpener::shared().open(file); })
    , revealFiles([](const QList<QUrl> &files) {
        // One selection in one file manager window, not a window per file.
        QStringList paths;
        for (const QUrl &file : files)
            paths.append(file.toLocalFile());
        ExternalOpener::shared().revealFiles(paths);
    })
    , m_session(session)
{
    // Another account, or none: the last one's failures are not this one's.
    connect(&m_session, &Session::stateChanged, this, [this] { setError(QString()); });
    connect(&m_session, &Session::bearerChanged, this, &FileTransfers::accountChanged);
}

QString FileTransfers::messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError &error) {
        return error.errorDescription();
    } catch (const FileError &error) {
        return error.description();
    } catch (const DecodeError &) {
        return Texts::tr("The service's answer couldn't be read.");
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QString();
    }
}

QString FileTransfers::error() const
{
    if (!m_error.isEmpty() || !m_stopped)
        return m_error;
    return Texts::tr("The transfer stopped because you signed out of its account.");
}

void FileTransfers::dismissError()
{
    m_stopped = false;
    setError(QString());
}

void FileTransfers::setError(const QString &error)
{
    m_error = error;
    notifyError();
}

void FileTransfers::notifyError()
{
    const QString shown = error();
    if (shown == m_shownError)
        return;
    m_shownError = shown;
    emit errorChanged();
}

QCoro::Task<std::optional<FileTransfers::Batch>> FileTransfers::beginBatch()
{
    QPointer<FileTransfers> self(this);
    const std::optional<QString> account = co_await m_session.validToken();
    if (!self || !account)
        co_return std::nullopt;
    // Held here rather than by the batch: a batch may end while its stop is still
    // telling the transfers.
    const Batch batch { *account, new TransferAbort(this) };
    m_batches.append(batch);
    co_return batch;
}

bool FileTransfers::endBatch(const QPointer<TransferAbort> &stop)
{
    m_batches.removeIf([&stop](const Batch &batch) { return !batch.stop || batch.stop == stop; });
    if (!stop)
        return true;
    stop->deleteLater();
    return stop->isAborted();
}

void FileTransfers::accountChanged()
{
    const std::optional<QString> now = m_session.bearer();
    QList<QPointer<TransferAbort>> stopping;
    for (const Batch &batch : std::as_const(m_batches)) {
        if (batch.stop && !batch.stop->isAborted() && now != batch.account)
            stopping.append(batch.stop);
    }
    // The notice of an earlier change goes with this one.
    m_stopped = !stopping.isEmpty();
    // Each stopped batch ends at its next step and lets itself go.
    for (const QPointer<TransferAbort> &stop : std::as_const(stopping)) {
        if (stop)
            stop->abort();
    }
    notifyError();
}

void FileTransfers::addUploading(int files)
{
    if (files == 0)
        return;
    m_uploading += files;
    emit uploadingChanged();
}

QCoro::Task<> FileTransfers::download(QList<CloudFile> files, bool open)
{
    QPointer<FileTransfers> self(this);
    if (++m_downloads == 1)
        emit downloadingChanged();
    const std::optional<Batch> batch = co_await beginBatch();
    if (!self)
        co_return;
    const QPointer<TransferAbort> stop = batch ? batch->stop : nullptr;
    QList<QUrl> saved;
    for (const CloudFile &file : batch ? files : QList<CloudFile>()) {
        QUrl temporary;
        QString failure;
        try {
            temporary = co_await API::download(file, batch->account, stop);
        } catch (...) {
            failure = messageOf(std::current_exception());
        }
        if (!self)
            co_return;
        // A cut download leaves nothing; one that had just arrived goes here.
        if (!stop || stop->isAborted()) {
            if (!temporary.isEmpty())
                removeTemporaryFolder(temporary);
            break;
        }
        if (temporary.isEmpty()) {
            setError(failure);
            continue;
        }
        Placement::Placed placed;
        try {
            // Into Downloads under a free name: " 2", " 3" before the extension when taken.
            placed = co_await Runner::placeOffThread(temporary, QFileInfo(temporary.toLocalFile()).fileName(),
                                                     std::nullopt);
        } catch (...) {
            failure = messageOf(std::current_exception());
        }
        removeTemporaryFolder(temporary);
        if (!self)
            co_return;
        // Saved just as its account went: not left in Downloads for whoever comes next,
        // unless the user saved another file under its name meanwhile.
        if (!stop || stop->isAborted()) {
            if (!placed.url.isEmpty())
                Placement::takeBack(placed);
            break;
        }
        if (placed.url.isEmpty())
            setError(failure);
        else
            saved.append(placed.url);
    }
    if (!endBatch(stop)) {
        if (open) {
            for (const QUrl &file : saved)
                openFile(file);
        } else if (!saved.isEmpty()) {
            revealFiles(saved);
        }
    }
    if (--m_downloads == 0)
        emit downloadingChanged();
}

QCoro::Task<> FileTransfers::upload(QList<QUrl> files, std::optional<QString> folder)
{
    QList<QUrl> kept;
    for (const QUrl &file : files) {
        // A folder is told by the file system: its URL need not end in "/".
        if (file.isLocalFile() && !QFileInfo(file.toLocalFile()).isDir())
            kept.append(file);
    }
    if (kept.isEmpty() || m_session.state() != Session::State::signedIn)
        co_return;
    QPointer<FileTransfers> self(this);
    addUploading(int(kept.size()));
    const std::optional<Batch> batch = co_await beginBatch();
    if (!self)
        co_return;
    const QPointer<TransferAbort> stop = batch ? batch->stop : nullptr;
    int left = int(kept.size());
    for (const QUrl &file : batch ? kept : QList<QUrl>()) {
        QString failure;
        try {
            co_await API::upload(file, folder, std::nullopt, batch->account, stop);
        } catch (...) {
            failure = messageOf(std::current_exception());
        }
        if (!self)
            co_return;
        if (!stop || stop->isAborted())
            break;
        if (!failure.isEmpty())
            setError(failure);
        --left;
        addUploading(-1);
    }
    const bool stopped = endBatch(stop);
    // The files a stopped batch did not send are no longer on their way.
    addUploading(-left);
    if (!stopped)
        emit uploaded();
}

QCoro::Task<> FileTransfers::trash(QList<CloudFile> files)
{
    QPointer<FileTransfers> self(this);
    const std::optional<Batch> batch = co_await beginBatch();
    if (!self)
        co_return;
    const QPointer<TransferAbort> stop = batch ? batch->stop : nullptr;
    for (const CloudFile &file : batch ? files : QList<CloudFile>()) {
        try {
            co_await API::trash(file.id, batch->account, stop);
        } catch (...) {
            // Not reported: the reload shows which files remain.
        }
        if (!self)
            co_return;
        if (!stop || stop->isAborted())
            break;
    }
    if (!endBatch(stop))
        emit trashed();
}
