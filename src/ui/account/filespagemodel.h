#pragma once

#include "filesrows.h"
#include "filesrowsmodel.h"
#include "filetransfers.h"
#include "records.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "sessionview.h"

// The state of the My Files page and what it does: the listing of one folder of the
// cloud store, its sorted rows and selection. Made afresh with each page; the transfers
// it starts (downloads into Downloads, uploads, moving to the trash) belong to the
// application's FileTransfers, which outlive it, and the page shows how far they are.
//
// Listings: only the newest load lands; one started before a sign-out, or for a folder
// that is no longer shown, is dropped. `busy` stays on while any load or download runs.
// `error` is the last load's failure, else the transfers' last one.
class FilesPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SessionView *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(FileTransfers *transfers READ transfers WRITE setTransfers NOTIFY transfersChanged)
    Q_PROPERTY(FilesRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool hasFolder READ hasFolder NOTIFY folderChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY pageChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY pageChanged)
    Q_PROPERTY(QString quotaText READ quotaText NOTIFY pageChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(int uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(QString uploadingText READ uploadingText NOTIFY uploadingChanged)
    Q_PROPERTY(int sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    Q_PROPERTY(QStringList selection READ selection NOTIFY selectionChanged)
    // The row the keyboard is on (-1 for none): where the arrows move from.
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentChanged)

public:
    // What fills the page under its header.
    enum class Content { SignedOut, Error, Table };
    Q_ENUM(Content)
    enum Column { NameColumn, SizeColumn, AddedColumn };
    Q_ENUM(Column)

    explicit FilesPageModel(QObject *parent = nullptr);
    ~FilesPageModel() override;

    SessionView *session() const { return m_session; }
    void setSession(SessionView *session);
    FileTransfers *transfers() const { return m_transfers; }
    void setTransfers(FileTransfers *transfers);
    FilesRowsModel *rows() { return &m_rows; }
    Content content() const;
    bool hasFolder() const { return m_folder.has_value(); }
    std::optional<QString> folder() const { return m_folder; }
    QString title() const;
    bool hasPage() const { return m_page.has_value(); }
    const std::optional<CloudPage> &page() const { return m_page; }
    bool empty() const { return m_page && m_rows.rowCount() == 0; }
    QString quotaText() const;
    QString error() const;
    bool busy() const { return m_running > 0 || (m_transfers && m_transfers->downloading()); }
    int uploading() const { return m_transfers ? m_transfers->uploading() : 0; }
    QString uploadingText() const;
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    QStringList selection() const;
    int currentRow() const;

    // The page's actions; each starts its work and returns.
    Q_INVOKABLE void load();
    Q_INVOKABLE void openFolder(const QString &id);
    Q_INVOKABLE void goUp();
    // A click on a column header: the same column again turns the order round.
    Q_INVOKABLE void sortBy(int column);
    // A click on a row: alone, with Ctrl (add or take away) or with Shift (the range from
    // the last row clicked).
    Q_INVOKABLE void select(const QString &rowId, bool control, bool shift);
    Q_INVOKABLE void clearSelection();
    // An arrow key: the row `by` rows on from the current one is selected alone, or with
    // Shift the range from the last row clicked or stepped to without Shift.
    Q_INVOKABLE void step(int by, bool shift);
    // The rows a context menu or the primary action works on: the selection when it
    // holds the row under the pointer, else that row alone.
    Q_INVOKABLE QStringList pickFor(const QString &rowId) const;
    // {open, download, any}: which items the context menu holds for these rows.
    Q_INVOKABLE QVariantMap menuFor(const QStringList &rowIds) const;
    Q_INVOKABLE void openPicked(const QStringList &rowIds);
    Q_INVOKABLE void openSelection(const QStringList &rowIds);
    Q_INVOKABLE void download(const QStringList &rowIds, bool open);
    Q_INVOKABLE void trash(const QStringList &rowIds);
    Q_INVOKABLE void upload(const QList<QUrl> &files);
    Q_INVOKABLE void chooseFiles();

    QCoro::Task<> loadNow();
    QCoro::Task<> downloadNow(QList<CloudFile> files, bool open);
    QCoro::Task<> trashNow(QList<CloudFile> files);
    QCoro::Task<> uploadNow(QList<QUrl> files);

signals:
    void sessionChanged();
    void transfersChanged();
    void contentChanged();
    void folderChanged();
    void pageChanged();
    void errorChanged();
    void busyChanged();
    void uploadingChanged();
    void sortChanged();
    void selectionChanged();
    void currentChanged();

private:
    bool signedIn() const;
    void sessionStateChanged();
    void setFolder(const std::optional<QString> &folder);
    void setPage(const std::optional<CloudPage> &page);
    void setError(const QString &error);
    void notifyError();
    void notifyBusy();
    void setSelection(const QSet<QString> &selection);
    // The user does something: the failures of earlier transfers are put away.
    void dismissTransferError();
    void beginWork();
    void endWork();
    void showRows();
    QList<FilesView::Row> pickedRows(const QStringList &rowIds) const;

    QPointer<SessionView> m_session;
    QPointer<FileTransfers> m_transfers;
    FilesRowsModel m_rows;
    std::optional<QString> m_folder;
    std::optional<CloudPage> m_page;
    // The last load's failure; a load that lands clears it.
    QString m_error;
    QString m_shownError;
    int m_running = 0;
    bool m_shownBusy = false;
    int m_sortColumn = NameColumn;
    bool m_sortAscending = true;
    QSet<QString> m_selection;
    QString m_anchor;
    QString m_current;
    // Every load started counts here; only the newest lands.
    quint64 m_loads = 0;
    // Counts the times the session left the signed-in state.
    quint64 m_signOuts = 0;
    int m_lastContent = -1;
};
