#include "filespagemodel.h"

#include "api.h"
#include "apierror.h"
#include "externalopener.h"
#include "filedialog.h"
#include "fileerror.h"
#include "fileopener.h"
#include "runner.h"
#include "session.h"
#include "sessionview.h"
#include "tasks.h"

#include <QDir>
#include <QFileInfo>

using FilesView::Row;

namespace {

QString messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError &error) {
        return error.errorDescription();
    } catch (const FileError &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QString();
    }
}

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

FilesPageModel::FilesPageModel(QObject *parent)
    : QObject(parent)
    , openFile([](const QUrl &file) { FileOpener::shared().open(file); })
    , revealFiles([](const QList<QUrl> &files) {
        // One selection in one file manager window, not a window per file.
        QStringList paths;
        for (const QUrl &file : files)
            paths.append(file.toLocalFile());
        ExternalOpener::shared().revealFiles(paths);
    })
{
    const auto content = [this] {
        const int now = int(this->content());
        if (now != m_lastContent) {
            m_lastContent = now;
            emit contentChanged();
        }
    };
    connect(this, &FilesPageModel::pageChanged, this, content);
    connect(this, &FilesPageModel::errorChanged, this, content);
    connect(this, &FilesPageModel::sessionChanged, this, content);
}

FilesPageModel::~FilesPageModel() = default;

void FilesPageModel::setSession(SessionView *session)
{
    if (m_session == session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &SessionView::stateChanged, this, &FilesPageModel::sessionStateChanged);
    emit sessionChanged();
    load();
}

bool FilesPageModel::signedIn() const
{
    return m_session && m_session->session().state() == Session::State::signedIn;
}

void FilesPageModel::sessionStateChanged()
{
    if (!signedIn())
        ++m_signOuts;
    const int now = int(content());
    if (now != m_lastContent) {
        m_lastContent = now;
        emit contentChanged();
    }
    load();
}

FilesPageModel::Content FilesPageModel::content() const
{
    if (!signedIn())
        return Content::SignedOut;
    if (!m_error.isEmpty() && !m_page)
        return Content::Error;
    return Content::Table;
}

QString FilesPageModel::title() const
{
    return FilesView::title(m_page);
}

QString FilesPageModel::quotaText() const
{
    if (!m_page || !m_page->quota)
        return QString();
    return FilesView::quotaText(*m_page->quota);
}

QString FilesPageModel::uploadingText() const
{
    return m_uploading > 0 ? FilesView::uploadingText(m_uploading) : QString();
}

QStringList FilesPageModel::selection() const
{
    QStringList ids;
    for (const Row &row : m_rows.items()) {
        if (m_selection.contains(row.id()))
            ids.append(row.id());
    }
    return ids;
}

void FilesPageModel::setFolder(const std::optional<QString> &folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    emit folderChanged();
}

void FilesPageModel::setPage(const std::optional<CloudPage> &page)
{
    if (!m_page && !page)
        return;
    m_page = page;
    showRows();
    emit pageChanged();
}

void FilesPageModel::showRows()
{
    QList<Row> rows = m_page ? FilesView::rowsOf(*m_page) : QList<Row>();
    FilesView::sort(rows, FilesView::Column(m_sortColumn), m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_rows.setRows(std::move(rows));
}

void FilesPageModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void FilesPageModel::setSelection(const QSet<QString> &selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    m_rows.setSelection(selection);
    emit selectionChanged();
}

void FilesPageModel::addUploading(int files)
{
    if (files == 0)
        return;
    m_uploading += files;
    emit uploadingChanged();
}

void FilesPageModel::beginWork()
{
    if (++m_running == 1)
        emit busyChanged();
}

void FilesPageModel::endWork()
{
    if (--m_running == 0)
        emit busyChanged();
}

void FilesPageModel::load()
{
    Tasks::start(loadNow(), "load My Files");
}

QCoro::Task<> FilesPageModel::loadNow()
{
    if (!signedIn()) {
        setPage(std::nullopt);
        co_return;
    }
    QPointer<FilesPageModel> self(this);
    QPointer<SessionView> session(m_session);
    const quint64 load = ++m_loads;
    const quint64 signOuts = m_signOuts;
    beginWork();
    const std::optional<QString> token = co_await session->session().validToken();
    if (!self)
        co_return;
    if (!session) {
        self->endWork();
        co_return;
    }
    const std::optional<QString> folder = m_folder;
    std::optional<CloudPage> page;
    QString failure;
    try {
        page = co_await API::files(folder, std::nullopt, std::nullopt, token);
    } catch (...) {
        failure = messageOf(std::current_exception());
    }
    if (!self)
        co_return;
    self->endWork();
    if (load != self->m_loads || signOuts != self->m_signOuts || folder != self->m_folder)
        co_return;
    if (page) {
        self->setPage(page);
        self->setError(QString());
    } else {
        self->setError(failure);
    }
}

void FilesPageModel::openFolder(const QString &id)
{
    setFolder(id);
    setSelection({});
    load();
}

void FilesPageModel::goUp()
{
    setFolder(FilesView::parentFolder(m_page));
    load();
}

void FilesPageModel::sortBy(int column)
{
    if (column < NameColumn || column > AddedColumn)
        return;
    if (column == m_sortColumn) {
        m_sortAscending = !m_sortAscending;
    } else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    // The rows shown carry their sort keys and the service's order for ties: sorting
    // them again is all a click needs.
    QList<Row> rows = m_rows.items();
    FilesView::sort(rows, FilesView::Column(m_sortColumn), m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_rows.setRows(std::move(rows));
    emit sortChanged();
}

void FilesPageModel::select(const QString &rowId, bool control, bool shift)
{
    if (shift && !m_anchor.isEmpty()) {
        const QList<Row> &rows = m_rows.items();
        qsizetype from = -1;
        qsizetype to = -1;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString id = rows.at(i).id();
            if (id == m_anchor)
                from = i;
            if (id == rowId)
                to = i;
        }
        if (from >= 0 && to >= 0) {
            QSet<QString> range = control ? m_selection : QSet<QString>();
            for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i)
                range.insert(rows.at(i).id());
            setSelection(range);
            return;
        }
    }
    m_anchor = rowId;
    if (control) {
        QSet<QString> toggled = m_selection;
        if (!toggled.remove(rowId))
            toggled.insert(rowId);
        setSelection(toggled);
        return;
    }
    setSelection({ rowId });
}

void FilesPageModel::clearSelection()
{
    m_anchor.clear();
    setSelection({});
}

QStringList FilesPageModel::pickFor(const QString &rowId) const
{
    if (m_selection.contains(rowId))
        return selection();
    return { rowId };
}

QList<Row> FilesPageModel::pickedRows(const QStringList &rowIds) const
{
    return FilesView::picked(m_rows.items(), QSet<QString>(rowIds.begin(), rowIds.end()));
}

QVariantMap FilesPageModel::menuFor(const QStringList &rowIds) const
{
    const FilesView::Menu menu = FilesView::menuFor(pickedRows(rowIds));
    return { { QStringLiteral("open"), menu.open }, { QStringLiteral("download"), menu.download } };
}

void FilesPageModel::openPicked(const QStringList &rowIds)
{
    const QList<Row> picked = pickedRows(rowIds);
    if (picked.size() == 1 && picked.first().kind == Row::Kind::folder)
        openFolder(picked.first().folder.id);
}

void FilesPageModel::openSelection(const QStringList &rowIds)
{
    const QList<Row> picked = pickedRows(rowIds);
    if (picked.size() == 1 && picked.first().kind == Row::Kind::folder) {
        openFolder(picked.first().folder.id);
        return;
    }
    Tasks::start(downloadNow(FilesView::filesOf(picked), true), "download from My Files");
}

void FilesPageModel::download(const QStringList &rowIds, bool open)
{
    Tasks::start(downloadNow(FilesView::filesOf(pickedRows(rowIds)), open), "download from My Files");
}

void FilesPageModel::trash(const QStringList &rowIds)
{
    Tasks::start(trashNow(FilesView::filesOf(pickedRows(rowIds))), "move files to the trash");
}

void FilesPageModel::upload(const QList<QUrl> &files)
{
    Tasks::start(uploadNow(files), "upload to My Files");
}

void FilesPageModel::chooseFiles()
{
    const QList<QUrl> files = FileChooser::shared().choose({ true, {} });
    if (!files.isEmpty())
        upload(files);
}

QCoro::Task<> FilesPageModel::downloadNow(QList<CloudFile> files, bool open)
{
    QPointer<FilesPageModel> self(this);
    QPointer<SessionView> session(m_session);
    beginWork();
    QList<QUrl> saved;
    for (const CloudFile &file : files) {
        if (!self || !session)
            co_return;
        const std::optional<QString> token = co_await session->session().validToken();
        QUrl temporary;
        try {
            temporary = co_await API::download(file, token);
        } catch (...) {
            const QString failure = messageOf(std::current_exception());
            if (self)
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
    if (!self)
        co_return;
    if (open) {
        for (const QUrl &file : saved)
            self->openFile(file);
    } else if (!saved.isEmpty()) {
        self->revealFiles(saved);
    }
    self->endWork();
}

QCoro::Task<> FilesPageModel::trashNow(QList<CloudFile> files)
{
    QPointer<FilesPageModel> self(this);
    QPointer<SessionView> session(m_session);
    for (const CloudFile &file : files) {
        if (!session)
            break;
        const std::optional<QString> token = co_await session->session().validToken();
        try {
            co_await API::trash(file.id, token);
        } catch (...) {
            // Not reported: the reload shows which files remain.
        }
    }
    if (!self)
        co_return;
    self->clearSelection();
    co_await self->loadNow();
}

QCoro::Task<> FilesPageModel::uploadNow(QList<QUrl> files)
{
    QList<QUrl> kept;
    for (const QUrl &file : files) {
        // A folder is told by the file system: its URL need not end in "/".
        if (file.isLocalFile() && !QFileInfo(file.toLocalFile()).isDir())
            kept.append(file);
    }
    if (kept.isEmpty() || !signedIn())
        co_return;
    QPointer<FilesPageModel> self(this);
    QPointer<SessionView> session(m_session);
    addUploading(int(kept.size()));
    for (const QUrl &file : kept) {
        if (!self)
            co_return;
        std::optional<QString> token;
        if (session)
            token = co_await session->session().validToken();
        if (!self)
            co_return;
        // The folder shown when this file's turn comes.
        const std::optional<QString> folder = self->m_folder;
        try {
            co_await API::upload(file, folder, std::nullopt, token);
        } catch (...) {
            const QString failure = messageOf(std::current_exception());
            if (self)
                self->setError(failure);
        }
        if (self)
            self->addUploading(-1);
    }
    if (self)
        co_await self->loadNow();
}
