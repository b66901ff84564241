/*
 * Runs a page that lists one cloud folder: it loads the listing, sorts its rows, tracks the
 * selection and hands file work to the transfers object. A load goes from loadNow through setPage
 * and showRows into the rows model, or through setError when it fails. Rows are remembered by id,
 * so the selection and the current row survive sorting and reloading. Several signals come from
 * more than one source, so the last shown error, busy flag and content are kept and compared
 * before emitting. Actions set the folder before they call load, because loadNow reads it from the
 * member.
 */
#include "filespagemodel.h"

#include "api.h"
#include "filedialog.h"
#include "session.h"
#include "sessionview.h"
#include "tasks.h"

#include <algorithm>

using FilesView::Row;

FilesPageModel::FilesPageModel(QObject *parent)
    : QObject(parent)
{
    // The content depends on the page, the error and the session, so their three signals share
    // this check. m_lastContent starts at -1, which is no Content value, so the first check emits.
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
    // Loading also serves a null or signed-out session: loadNow then clears the page.
    load();
}

void FilesPageModel::setTransfers(FileTransfers *transfers)
{
    if (m_transfers == transfers)
        return;
    if (m_transfers)
        disconnect(m_transfers, nullptr, this, nullptr);
    m_transfers = transfers;
    if (m_transfers) {
        connect(m_transfers, &FileTransfers::uploadingChanged, this, &FilesPageModel::uploadingChanged);
        connect(m_transfers, &FileTransfers::downloadingChanged, this, &FilesPageModel::notifyBusy);
        connect(m_transfers, &FileTransfers::errorChanged, this, &FilesPageModel::notifyError);
        connect(m_transfers, &FileTransfers::uploaded, this, &FilesPageModel::load);
        // The trashed rows are about to leave the listing, so they are deselected before it is
        // fetched again.
        connect(m_transfers, &FileTransfers::trashed, this, [this] {
            clearSelection();
            load();
        });
    }
    emit transfersChanged();
    // The new object may have other counts and another error than the old one, so what is derived
    // from it is announced again.
    emit uploadingChanged();
    notifyBusy();
    notifyError();
}

bool FilesPageModel::signedIn() const
{
    return m_session && m_session->session().state() == Session::State::signedIn;
}

void FilesPageModel::sessionStateChanged()
{
    // Raised before load is called, so a listing still under way from the earlier sign-in fails
    // its check when it returns.
    if (!signedIn())
        ++m_signOuts;
    // A new sign-in starts clean: the last account's failure is not shown while its
    // first listing comes.
    setError(QString());
    // A state change inside the same session does not emit sessionChanged, so the content is
    // checked here by hand, before the listing comes.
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
    // A failure takes over the page only when there is no listing to keep. With rows loaded the
    // table stays, and the transfers' errors do not count here.
    if (!m_error.isEmpty() && !m_page)
        return Content::Error;
    return Content::Table;
}

QString FilesPageModel::error() const
{
    // The page's own load failure hides the transfers' error until it is cleared.
    if (!m_error.isEmpty() || !m_transfers)
        return m_error;
    return m_transfers->error();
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
    const int files = uploading();
    return files > 0 ? FilesView::uploadingText(files) : QString();
}

// Walks the rows rather than the set, so the ids come in the order shown, and selected ids that
// are no longer listed are left out.
QStringList FilesPageModel::selection() const
{
    QStringList ids;
    for (const Row &row : m_rows.items()) {
        if (m_selection.contains(row.id()))
            ids.append(row.id());
    }
    return ids;
}

int FilesPageModel::currentRow() const
{
    const QList<Row> &rows = m_rows.items();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).id() == m_current)
            return int(i);
    }
    return -1;
}

// Only the folder changes here. The earlier page, with its title and rows, stays until a load for
// the new folder lands.
void FilesPageModel::setFolder(const std::optional<QString> &folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    emit folderChanged();
}

void FilesPageModel::setPage(const std::optional<CloudPage> &page)
{
    // Clearing an already empty page is skipped; two real listings are not compared, so a reload
    // always refreshes the rows.
    if (!m_page && !page)
        return;
    m_page = page;
    // The rows are set before pageChanged, because empty() reads the row count when that signal
    // arrives.
    showRows();
    emit pageChanged();
}

void FilesPageModel::showRows()
{
    QList<Row> rows = m_page ? FilesView::rowsOf(*m_page) : QList<Row>();
    // The column number is cast straight to FilesView::Column, so the two enums must keep the same
    // order.
    FilesView::sort(rows, FilesView::Column(m_sortColumn), m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_rows.setRows(std::move(rows));
    // The current row is stored as an id, so its index may differ now although the id does not.
    emit currentChanged();
}

void FilesPageModel::setError(const QString &error)
{
    m_error = error;
    notifyError();
}

void FilesPageModel::notifyError()
{
    const QString shown = error();
    if (shown == m_shownError)
        return;
    m_shownError = shown;
    emit errorChanged();
}

void FilesPageModel::notifyBusy()
{
    if (busy() == m_shownBusy)
        return;
    m_shownBusy = busy();
    emit busyChanged();
}

void FilesPageModel::dismissTransferError()
{
    if (m_transfers)
        m_transfers->dismissError();
}

void FilesPageModel::setSelection(const QSet<QString> &selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    m_rows.setSelection(selection);
    emit selectionChanged();
}

// Loads are counted, not flagged, because they can overlap: with two running, the first to end
// leaves m_running at 1 and busy stays on.
void FilesPageModel::beginWork()
{
    ++m_running;
    notifyBusy();
}

void FilesPageModel::endWork()
{
    --m_running;
    notifyBusy();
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
    // Both numbers are taken before the first wait, so that a newer load or a sign-out during
    // either wait is noticed.
    const quint64 load = ++m_loads;
    const quint64 signOuts = m_signOuts;
    beginWork();
    const std::optional<QString> token = co_await session->session().validToken();
    // The page may be destroyed while the coroutine waits, so self is tested after each wait
    // before members are used.
    if (!self)
        co_return;
    if (!session) {
        self->endWork();
        co_return;
    }
    // Read after the token has come, so the request asks for the folder chosen by then.
    const std::optional<QString> folder = m_folder;
    std::optional<CloudPage> page;
    QString failure;
    try {
        page = co_await API::files(folder, std::nullopt, std::nullopt, token);
    } catch (...) {
        // The exception has to be fetched inside the handler; after it, current_exception would be
        // null.
        failure = FileTransfers::messageOf(std::current_exception());
    }
    if (!self)
        co_return;
    // Comes before the staleness check, so a dropped load lowers the count too and does not leave
    // busy on.
    self->endWork();
    // If load 4 asks for one folder and load 5 for the next, the answer to 4 finds m_loads at 5
    // and is dropped, whether it is a page or a failure.
    if (load != self->m_loads || signOuts != self->m_signOuts || folder != self->m_folder)
        co_return;
    if (page) {
        self->setPage(page);
        self->setError(QString());
    } else {
        // The page is left alone, so rows from an earlier load stay under the message.
        self->setError(failure);
    }
}

void FilesPageModel::openFolder(const QString &id)
{
    dismissTransferError();
    setFolder(id);
    setSelection({});
    load();
}

void FilesPageModel::goUp()
{
    dismissTransferError();
    // The parent is worked out from the last page that landed, not from m_folder.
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
    emit currentChanged();
}

// The anchor is the fixed end of a Shift range and the current row the moving end. With rows a to
// e, a click on b and Shift on d selects b, c, d; Shift on a then selects a, b, because a range
// does not move the anchor. Ctrl with Shift adds the range to what was selected.
void FilesPageModel::select(const QString &rowId, bool control, bool shift)
{
    if (m_current != rowId) {
        m_current = rowId;
        emit currentChanged();
    }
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
        // When the anchor or the clicked row is no longer listed, the click is handled as one
        // without Shift and sets a new anchor.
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
        // remove returns false when the id was not in the set, which makes this a toggle.
        if (!toggled.remove(rowId))
            toggled.insert(rowId);
        setSelection(toggled);
        return;
    }
    setSelection({ rowId });
}

// The current row is kept, so the arrows go on from where the keyboard was.
void FilesPageModel::clearSelection()
{
    m_anchor.clear();
    setSelection({});
}

void FilesPageModel::step(int by, bool shift)
{
    const QList<Row> &rows = m_rows.items();
    if (rows.isEmpty())
        return;
    const int from = currentRow();
    // From no row, the first arrow lands on the first row, or the last going up.
    const int to = from < 0 ? (by > 0 ? 0 : int(rows.size()) - 1) : std::clamp(from + by, 0, int(rows.size()) - 1);
    select(rows.at(to).id(), false, shift);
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
    return { { QStringLiteral("open"), menu.open },
             { QStringLiteral("download"), menu.download },
             { QStringLiteral("any"), menu.open || menu.download } };
}

// Does nothing unless the ids come down to exactly one folder.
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
    dismissTransferError();
    // Whatever is not a single folder goes down the download path, with the flag to open the files
    // set.
    Tasks::start(downloadNow(FilesView::filesOf(picked), true), "download from My Files");
}

void FilesPageModel::download(const QStringList &rowIds, bool open)
{
    dismissTransferError();
    Tasks::start(downloadNow(FilesView::filesOf(pickedRows(rowIds)), open), "download from My Files");
}

void FilesPageModel::trash(const QStringList &rowIds)
{
    dismissTransferError();
    Tasks::start(trashNow(FilesView::filesOf(pickedRows(rowIds))), "move files to the trash");
}

void FilesPageModel::upload(const QList<QUrl> &files)
{
    dismissTransferError();
    Tasks::start(uploadNow(files), "upload to My Files");
}

void FilesPageModel::chooseFiles()
{
    const QList<QUrl> files = FileChooser::shared().choose({ true, {} });
    // An empty choice starts nothing, and so it also leaves the transfers' last error in place.
    if (!files.isEmpty())
        upload(files);
}

// The list is taken by value so that it lives as long as the coroutine. No member is used after
// the wait, so the page may close while the transfer goes on; without a transfers object nothing
// happens.
QCoro::Task<> FilesPageModel::downloadNow(QList<CloudFile> files, bool open)
{
    if (QPointer<FileTransfers> transfers = m_transfers)
        co_await transfers->download(files, open);
}

QCoro::Task<> FilesPageModel::trashNow(QList<CloudFile> files)
{
    if (QPointer<FileTransfers> transfers = m_transfers)
        co_await transfers->trash(files);
}

QCoro::Task<> FilesPageModel::uploadNow(QList<QUrl> files)
{
    // The whole batch goes where it was dropped or chosen, whatever is browsed meanwhile.
    if (QPointer<FileTransfers> transfers = m_transfers)
        co_await transfers->upload(files, m_folder);
}
