/*
 * Connects one editor page to the application without touching the web view itself. Scripts go out
 * through scriptRequested under a number, and scriptFinished brings the answer back to the
 * callback waiting under it. File hand-overs are driven by these answers: each piece is sent only
 * after the page has answered the one before, and only one hand-over runs at a time while others
 * queue. Before the first load, files collect in m_pending; each finished load drops a hand-over
 * the old document left behind and sends what is pending. Navigation, popup and download requests
 * are judged against m_page, while token and files depend on m_current.
 */
#include "editorweb.h"

#include "config.h"
#include "editorpolicy.h"
#include "editorscripts.h"
#include "externalopener.h"
#include "files.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QQuickWebEngineProfile>
#include <QSet>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>

Q_LOGGING_CATEGORY(lcEditor, "lumaro.editor", QtWarningMsg)

namespace {

// Each piece of a hand-over is one script; 3 MiB of file become 4 MiB of script text,
// small enough for the page to take in one step, large enough to need few of them.
constexpr qsizetype handOverChunk = 3 * 1024 * 1024;

// Downloads of every editor window in progress, so that two at once never pick the
// same free name.
QSet<QString> &pathsInProgress()
{
    // Shared by all instances, so a path must be removed again when its download ends or its
    // request is destroyed.
    static QSet<QString> paths;
    return paths;
}

bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    // exists() is false for a link whose target is missing, so links are tested separately. A path
    // in progress may have no file on disk yet.
    return info.exists() || info.isSymLink() || pathsInProgress().contains(path);
}

QString mimeTypeFor(const QString &path)
{
    // Goes by the file name alone; the content is not read.
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

}

// m_requestScript is built from m_page, which must therefore stay declared before it. The profile
// is kept as a plain pointer and never deleted here.
EditorWeb::EditorWeb(const QString &slug, const QString &title, const std::optional<QString> &token,
                     QQuickWebEngineProfile *profile, QObject *parent)
    : QObject(parent)
    , m_page(siteURL(QLatin1Char('/') + slug))
    , m_title(title)
    , m_profile(profile)
    , m_tidyScript(EditorScripts::tidy(Texts::tr("Runs on this computer: your file doesn't leave it.")))
    , m_requestScript(EditorScripts::request(EditorPolicy::filteredToken(token), m_page))
{
}

QWebEngineScript EditorWeb::userScript(const QString &name, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

QString EditorWeb::dismissText() const
{
    return Texts::tr("Hide this message");
}

void EditorWeb::setToken(const std::optional<QString> &token)
{
    const QString filtered = EditorPolicy::filteredToken(token);
    // Later loads of the page (a reload, a redirect back) start with the newest token.
    const QString script = EditorScripts::request(filtered, m_page);
    if (script != m_requestScript) {
        m_requestScript = script;
        Q_EMIT requestScriptChanged();
    }
    // Before the first address is reported m_current is empty and fails this test; the token then
    // reaches the page through the request script alone.
    if (!EditorPolicy::isSameOrigin(m_current, m_page)) {
        qCDebug(lcEditor) << "no token for a document outside the service:" << m_current.scheme();
        return;
    }
    evaluate(EditorScripts::tokenLine(filtered, m_page));
}

// The size limit applies to each call's files together: 50,000,000 and 30,000,000 bytes still go,
// one byte more is refused. Files that wait in m_pending pass through here again as one list after
// the load, so several calls that each fit can be refused together.
void EditorWeb::sendFiles(const QList<QUrl> &files)
{
    qint64 total = 0;
    for (const QUrl &file : files)
        total += fileSize(file);
    switch (EditorPolicy::handOver(total)) {
    case EditorPolicy::HandOver::Nothing:
        return;
    case EditorPolicy::HandOver::TooLarge:
        setNotice(Texts::tr("These files are too large to hand to the editor (more than 80 MB in all). "
                            "Add them from the page instead."));
        return;
    case EditorPolicy::HandOver::Send:
        break;
    }
    if (!m_loadedOnce) {
        // The first page load is still under way: the files wait for it with any
        // that the window was opened with.
        m_pending += files;
        return;
    }
    if (!EditorPolicy::isSameOrigin(m_current, m_page)) {
        // The user's files go to the service's page and nowhere else.
        qCDebug(lcEditor) << "no hand-over to a document outside the service";
        return;
    }
    // Queued batches stay separate, so each is measured against the limit on its own.
    if (m_handOver) {
        m_queued.append(files);
        return;
    }
    m_handOver = HandOver { m_nextHandOver++, files };
    m_handOver->waitingTag
        = evaluate(EditorScripts::handOverBegin(m_handOver->id), [this](const QVariant &) { continueHandOver(); });
}

// Runs once per answer from the page and sends at most one piece each time. A file of 7 MiB takes
// three calls, with pieces of 3, 3 and 1 MiB.
void EditorWeb::continueHandOver()
{
    if (!m_handOver)
        return;
    HandOver &handOver = *m_handOver;
    // Moves on only when the current file is used up. An empty file gets its record and the loop
    // goes straight on, so it reaches the page without any pieces.
    while (handOver.offset >= handOver.bytes.size() && handOver.next < handOver.files.size()) {
        const QString path = handOver.files.at(handOver.next++).toLocalFile();
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            qCDebug(lcEditor) << "a file of the hand-over could not be read";
            continue;
        }
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            qCDebug(lcEditor) << "a file of the hand-over could not be read";
            continue;
        }
        handOver.bytes = std::move(bytes);
        handOver.offset = 0;
        // Counts only files that were read, which keeps pieces and records aligned: if the second
        // of three files fails, the third is staged as number 1.
        handOver.staged = int(handOver.records.size());
        handOver.records.append(QJsonObject { { QStringLiteral("name"), QFileInfo(path).fileName() },
                                              { QStringLiteral("type"), mimeTypeFor(path) } });
    }
    if (handOver.offset < handOver.bytes.size()) {
        const QByteArray piece = handOver.bytes.mid(handOver.offset, handOverChunk);
        handOver.offset += piece.size();
        handOver.waitingTag = evaluate(EditorScripts::handOverChunk(handOver.id, handOver.staged, piece),
                                       [this](const QVariant &) { continueHandOver(); });
        return;
    }
    // With no readable file there is nothing to give the input, so only the page's slot is
    // removed. The script is built before the reset below, which ends the life of handOver.
    const QString finish = handOver.records.isEmpty()
        ? QStringLiteral("if (window.__lmHandOver) delete window.__lmHandOver[%1];").arg(handOver.id)
        : EditorScripts::handOverFinish(handOver.id, QJsonDocument(handOver.records).toJson(QJsonDocument::Compact),
                                        m_page);
    // Must come before sendFiles, which would put the next batch back in the queue while a
    // hand-over is set.
    m_handOver.reset();
    evaluate(finish);
    if (!m_queued.isEmpty())
        sendFiles(m_queued.takeFirst());
}

int EditorWeb::evaluate(const QString &script, std::function<void(const QVariant &)> done)
{
    const int tag = m_nextTag++;
    // Stored before the signal goes out, so that an answer arriving during the emit finds its
    // callback.
    if (done)
        m_waiting.insert(tag, std::move(done));
    Q_EMIT scriptRequested(tag, script);
    return tag;
}

void EditorWeb::scriptFinished(int tag, const QVariant &result)
{
    // Taking the callback out first means it runs at most once and may itself start new scripts.
    // An unknown number yields an empty function and is ignored.
    if (auto done = m_waiting.take(tag))
        done(result);
}

QStringList EditorWeb::savingTo() const
{
    return m_saved.values();
}

void EditorWeb::openOutside(const QUrl &url)
{
    if (!EditorPolicy::isOpenableOutside(url)) {
        qCDebug(lcEditor) << "dropped an address of scheme" << url.scheme();
        return;
    }
    ExternalOpener::shared().openURL(url);
}

void EditorWeb::decideNavigation(QWebEngineNavigationRequest *request)
{
    if (!request)
        return;
    using Request = QWebEngineNavigationRequest;
    // Links, forms and history steps come from the page's user; redirects and loads
    // that the application or a script starts without them may move on the same host.
    const Request::NavigationType type = request->navigationType();
    const bool other
        = type == Request::RedirectNavigation || type == Request::TypedNavigation || type == Request::OtherNavigation;
    switch (EditorPolicy::navigation(request->url(), request->isMainFrame(), other, m_page)) {
    case EditorPolicy::Navigation::Allow:
        request->accept();
        return;
    case EditorPolicy::Navigation::Cancel:
        request->reject();
        return;
    case EditorPolicy::Navigation::OpenOutside:
        // Rejected in the view first, so the editor page stays even when openOutside drops the
        // address.
        request->reject();
        openOutside(request->url());
        return;
    }
}

void EditorWeb::decidePopup(QWebEngineNewWindowRequest *request)
{
    if (!request)
        return;
    // No second window is ever made: the request is left unanswered.
    const QUrl url = request->requestedUrl();
    switch (EditorPolicy::popup(url, m_page)) {
    case EditorPolicy::Popup::Ignore:
        return;
    case EditorPolicy::Popup::LoadHere:
        Q_EMIT loadRequested(url);
        return;
    case EditorPolicy::Popup::OpenOutside:
        openOutside(url);
        return;
    }
}

void EditorWeb::decideDownload(QWebEngineDownloadRequest *download)
{
    // A request already in m_saved has its path and connections; handling it again would reserve a
    // second name.
    if (!download || m_saved.contains(download))
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QDir().mkpath(folder);
    const QString name = EditorPolicy::safeDownloadName(download->suggestedFileName());
    const QString path = EditorPolicy::uniqueDownloadPath(folder, name, isTaken);
    // Reserved before accept, so that another window choosing a name meanwhile passes over this
    // one.
    pathsInProgress().insert(path);
    m_saved.insert(download, path);
    download->setDownloadDirectory(folder);
    download->setDownloadFileName(QFileInfo(path).fileName());
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this,
            [this, download]() { finishDownload(download); });
    // Covers a request destroyed before it finished: its name becomes free again. The pointer
    // serves only as a key here, and downloadEnded is not emitted.
    connect(download, &QObject::destroyed, this, [this, download]() {
        if (m_saved.contains(download))
            pathsInProgress().remove(m_saved.take(download));
    });
    download->accept();
}

void EditorWeb::finishDownload(QWebEngineDownloadRequest *download)
{
    if (!download->isFinished() || !m_saved.contains(download))
        return;
    // Taken out before any signal, so savingTo no longer lists the path when downloadEnded
    // arrives, and a repeated call returns early.
    const QString path = m_saved.take(download);
    pathsInProgress().remove(path);
    switch (download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        ExternalOpener::shared().revealFile(path);
        Q_EMIT downloadEnded(path, true);
        return;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        Q_EMIT alertRequested(Texts::tr("The file couldn't be saved."), download->interruptReasonString());
        Q_EMIT downloadEnded(path, false);
        return;
    // A cancelled download ends here, without an alert.
    default:
        Q_EMIT downloadEnded(path, false);
        return;
    }
}

void EditorWeb::loadFinished(const QUrl &url)
{
    // The address and m_loadedOnce must be set before sendFiles below, which reads both to decide
    // whether files may go now.
    setCurrentUrl(url);
    m_loadedOnce = true;
    if (m_handOver) {
        // What was staged went with the old document, which will not answer any more.
        m_waiting.remove(m_handOver->waitingTag);
        // The interrupted files are not sent again. The first queued batch joins the pending files
        // instead, because no answer is left to start it; further batches follow when that
        // hand-over ends.
        m_handOver.reset();
        if (!m_queued.isEmpty())
            m_pending = m_queued.takeFirst() + m_pending;
    }
    // Emptied before sending, so a later load does not hand over the same files twice.
    const QList<QUrl> files = std::exchange(m_pending, {});
    if (!files.isEmpty())
        sendFiles(files);
}

void EditorWeb::setCurrentUrl(const QUrl &url)
{
    // Token and file hand-overs are allowed or refused by this value, so the view has to report
    // each change of address.
    m_current = url;
}

void EditorWeb::dismissNotice()
{
    setNotice(QString());
}

void EditorWeb::setNotice(const QString &notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    Q_EMIT noticeChanged();
}
