#include "filetransfers.h"

#include "api.h"
#include "apierror.h"
#include "externalopener.h"
#include "fileerror.h"
#include "fileopener.h"
#include "jsonread.h"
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

void FileTransfers::dismissError()
{
    setError(QString());
}

void FileTransfers::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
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
    QList<QUrl> saved;
    for (const CloudFile &file : files) {
        const std::optional<QString> token = co_await m_session.validToken();
        if (!self)
            co_return;
        QUrl temporary;
        try {
            temporary = co_await API::download(file, token);
        } catch (...) {
            const QString failure = messageOf(std::current_exception());
            if (!self)
                co_return;
            self->setError(failure);
            continue;
        }
        QUrl placed;
        QString failure;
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
        if (placed.isEmpty())
            self->setError(failure);
        else
            saved.append(placed);
    }
    if (open) {
        for (const QUrl &file : saved)
            openFile(file);
    } else if (!saved.isEmpty()) {
        revealFiles(saved);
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
    for (const QUrl &file : kept) {
        const std::optional<QString> token = co_await m_session.validToken();
        if (!self)
            co_return;
        try {
            co_await API::upload(file, folder, std::nullopt, token);
        } catch (...) {
            const QString failure = messageOf(std::current_exception());
            if (self)
                self->setError(failure);
        }
        if (!self)
            co_return;
        self->addUploading(-1);
    }
    emit uploaded();
}

QCoro::Task<> FileTransfers::trash(QList<CloudFile> files)
{
    QPointer<FileTransfers> self(this);
    for (const CloudFile &file : files) {
        const std::optional<QString> token = co_await m_session.validToken();
        if (!self)
            co_return;
        try {
            co_await API::trash(file.id, token);
        } catch (...) {
            // Not reported: the reload shows which files remain.
        }
        if (!self)
            co_return;
    }
    emit trashed();
}
