/*
 * Keeps the app's shared state: the tool catalogue, the deck of files, the selected tool and the
 * stored option values. Setters drop equal values before they signal, and a change to the tools,
 * the staged files or the recent tools also throws away the cached suggestion answers. The deck is
 * the open tool's inputs in the runner while a tool page is open, and the staged list otherwise,
 * so deck edits branch on openTool(). Option values are saved locally and marked unsent before any
 * push, and the mark goes only when the service has taken them. Coroutines check a weak pointer
 * after a wait before they touch the model again.
 */
#include "appmodel.h"

#include "api.h"
#include "catalogue.h"
#include "config.h"
#include "filedialog.h"
#include "files.h"
#include "jsonread.h"
#include "replyowner.h"
#include "runner.h"
#include "session.h"
#include "sessionview.h"
#include "sharedinstance.h"
#include "tasks.h"
#include "toolsearch.h"
#include "updater.h"
#include "userdefaults.h"

#include <QFileInfo>
#include <QJSValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <QCoroNetworkReply>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Files that arrive this soon after the previous ones join the same deck.
constexpr auto gatherWindow = 1500ms;
// In milliseconds, so one minute. A transfer stopped by it ends with a network error, which push
// and pull both treat as a failed attempt.
constexpr int prefsTimeout = 60 * 1000;

// The stored values are found by these names. After a rename the next start would find nothing and
// begin from the empty or false defaults.
const QString toolPrefsKey = QStringLiteral("toolPrefs");
const QString recentToolsKey = QStringLiteral("recentTools");
const QString guideDoneKey = QStringLiteral("guideDone");
const QString updateBannerHiddenKey = QStringLiteral("updateBannerHidden");
const QString unsentPrefsKey = QStringLiteral("toolPrefsUnsent");

// A path that does not exist is not a folder here, so a missing local file passes as a file.
bool isFolder(const QUrl &url)
{
    // The slash is tested first because it needs no disk access and is the only sign a URL that is
    // not local can give.
    if (url.path().endsWith(QLatin1Char('/')))
        return true;
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}

QList<QUrl> withoutFolders(const QList<QUrl> &files)
{
    QList<QUrl> kept;
    for (const QUrl &file : files) {
        if (!isFolder(file))
            kept.append(file);
    }
    return kept;
}

// All or nothing: one element that is not text refuses the whole list. The constructor turns a
// refusal into an empty list.
std::optional<QStringList> textList(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    QStringList texts;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    // A value of another type, such as a number, gives an empty toList() and passes the loop
    // untouched; this test keeps it from counting as an empty list.
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return texts;
}

// The option-value requests carry only what the service needs: the token and, for a
// push, the body's type. A redirect is never followed, so the token stays home.
QNetworkRequest prefsRequest(const QString &token)
{
    // The leading slash makes the path absolute, so it replaces any path that baseURL() has.
    QNetworkRequest request(baseURL().resolved(QUrl(QStringLiteral("/api/app/prefs"))));
    request.setTransferTimeout(prefsTimeout);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

}

AppModel::AppModel(Session &session, Runner &runner, Updater &updater, UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_runner(runner)
    , m_updater(updater)
    , m_defaults(defaults)
    , m_sessionView(new SessionView(session, this))
    , m_fileTransfers(new FileTransfers(session, this))
{
    // Stored values go straight into the members, not through the setters, so nothing is signalled
    // or written back during construction.
    m_toolPrefs = ToolPrefs::read(defaults.value(toolPrefsKey).toString());
    m_recentSlugs = textList(defaults.value(recentToolsKey)).value_or(QStringList());
    m_guideDone = defaults.value(guideDoneKey).toBool();
    m_updateBannerHidden = defaults.value(updateBannerHiddenKey).toString();
    m_unsentPrefs = textList(defaults.value(unsentPrefsKey)).value_or(QStringList());

    QPointer<AppModel> self(this);
    runner.onUpdateRequired = [self] {
        if (self)
            self->m_updater.setRequired(true);
    };
    runner.onSignedOut = [self] {
        if (self)
            Tasks::start(self->m_session.refresh(), "refresh the account after a refused token");
    };
    runner.onStart = [self](const Tool &tool) {
        if (!self)
            return;
        // Starting a tool has two lasting effects: it moves to the front of the recent tools, and
        // the guide counts as done.
        self->addRecent(tool);
        self->setGuideDone(true);
    };
    runner.me = [self]() -> std::optional<Me> {
        if (!self)
            return std::nullopt;
        return self->m_session.me();
    };

    connect(&runner, &Runner::inputsChanged, this, [this] {
        // Without an open page deck() reads the staged list, which the runner's inputs do not
        // affect; setStaged() signals for that case.
        if (!m_path.isEmpty())
            emit deckChanged();
    });
    // Values changed while signed out, or whose push failed, reach the account now.
    connect(&session, &Session::stateChanged, this, [this] {
        // The state can be signalled again while pushes are running; sendPrefs() turns away a
        // second push for the same tool.
        if (m_session.state() == Session::State::signedIn)
            sendUnsentPrefs();
    });
}

// The runner's callbacks hold the model weakly and do nothing once it is gone.
AppModel::~AppModel()
{
    SharedInstance<AppModel>::forget(this);
}

std::chrono::steady_clock::time_point AppModel::now() const
{
    // Used to measure the gather window. A steady clock is not moved by changes to the system
    // time, which could otherwise join or split decks; m_clock replaces it when set.
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

// ---- observed fields

void AppModel::setTools(const QList<Tool> &tools)
{
    if (m_tools == tools)
        return;
    m_tools = tools;
    emit toolsChanged();
    deckQueriesStale();
}

void AppModel::setLoadError(const std::optional<QString> &error)
{
    if (m_loadError == error)
        return;
    m_loadError = error;
    emit loadErrorChanged();
}

void AppModel::setSection(std::optional<Section> section)
{
    if (m_section == section)
        return;
    m_section = section;
    emit sectionChanged();
}

void AppModel::setSectionValue(int value)
{
    // The cast relies on home and account being the lowest and highest sections with no gaps
    // between them. A number outside that range means no section.
    if (value < int(Section::home) || value > int(Section::account))
        setSection(std::nullopt);
    else
        setSection(Section(value));
}

void AppModel::setPath(const QList<Tool> &path)
{
    if (m_path == path)
        return;
    // Worked out before m_path is replaced, since it compares old with new. The deck depends only
    // on whether a page is open and on the last tool's slug: going from [a, b] to [c, b] leaves it
    // alone, while [] to [b] moves it. last() is reached only when both paths have entries.
    const bool deckMoves
        = m_path.isEmpty() != path.isEmpty() || (!path.isEmpty() && path.last().slug != m_path.last().slug);
    m_path = path;
    emit pathChanged();
    if (deckMoves)
        emit deckChanged();
}

void AppModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
}

void AppModel::setGroup(const QString &group)
{
    if (m_group == group)
        return;
    m_group = group;
    emit groupChanged();
}

void AppModel::setSelected(const std::optional<Tool> &tool)
{
    // Compared by slug alone and before the assignment. The same tool with changed details after a
    // catalogue reload signals selectedChanged but keeps the record of what was sent from the bar;
    // another tool clears it.
    const bool otherTool = (m_selected ? std::optional<QString>(m_selected->slug) : std::nullopt)
        != (tool ? std::optional<QString>(tool->slug) : std::nullopt);
    if (m_selected != tool) {
        m_selected = tool;
        emit selectedChanged();
    }
    if (otherTool)
        setBarSent({});
}

void AppModel::setBarJob(const std::optional<QUuid> &job)
{
    if (m_barJob == job)
        return;
    m_barJob = job;
    emit barJobChanged();
}

void AppModel::setJobTitles(const QMap<QUuid, QString> &titles)
{
    if (m_jobTitles == titles)
        return;
    m_jobTitles = titles;
    emit jobTitlesChanged();
}

void AppModel::setProfileOpen(bool open)
{
    if (m_profileOpen == open)
        return;
    m_profileOpen = open;
    emit profileOpenChanged();
}

void AppModel::setStaged(const QList<QUrl> &given)
{
    // Cards and deck positions must name the same files, or a drag would move another
    // file than the one under the pointer; so the rule lives here, where every staged
    // list passes.
    const QList<QUrl> staged = withoutRepeats(given);
    // Both sides are free of repeats here, so adding only files that are already staged need not
    // count as a change or clear what was sent.
    if (m_staged == staged)
        return;
    m_staged = staged;
    emit stagedChanged();
    deckQueriesStale();
    // With a page open the deck is that tool's inputs, so a new staged list does not change what
    // deck() returns.
    if (m_path.isEmpty())
        emit deckChanged();
    setBarSent({});
}

void AppModel::setBarSent(const QMap<QString, qint64> &sent)
{
    if (m_barSent == sent)
        return;
    m_barSent = sent;
    emit barSentChanged();
}

void AppModel::setToolPrefs(const ToolPrefs::Table &prefs)
{
    if (m_toolPrefs == prefs)
        return;
    m_toolPrefs = prefs;
    emit toolPrefsChanged();
}

void AppModel::setPaletteShown(bool shown)
{
    if (m_paletteShown == shown)
        return;
    m_paletteShown = shown;
    emit paletteShownChanged();
}

void AppModel::setRecentSlugs(const QStringList &slugs)
{
    const bool changed = m_recentSlugs != slugs;
    m_recentSlugs = slugs;
    if (changed) {
        emit recentSlugsChanged();
        deckQueriesStale();
    }
    // Outside the test on purpose of storage: the list is written even when it is unchanged, and
    // only the signals depend on a difference.
    m_defaults.setValue(recentToolsKey, QVariant(slugs));
}

void AppModel::setGuideDone(bool done)
{
    const bool changed = m_guideDone != done;
    m_guideDone = done;
    if (changed)
        emit guideDoneChanged();
    m_defaults.setValue(guideDoneKey, done);
}

void AppModel::setUpdateBannerHidden(const QString &version)
{
    if (m_updateBannerHidden == version)
        return;
    m_updateBannerHidden = version;
    m_defaults.setValue(updateBannerHiddenKey, version);
    emit updateBannerHiddenChanged();
}

// No value means there is nothing to go back to. An empty list is different: it is a remembered
// deck that held no files.
void AppModel::setPreviousDeck(const std::optional<QList<QUrl>> &deck)
{
    if (m_previousDeck == deck)
        return;
    m_previousDeck = deck;
    emit previousDeckChanged();
}

void AppModel::setShowAllTools(bool show)
{
    if (m_showAllTools == show)
        return;
    m_showAllTools = show;
    emit showAllToolsChanged();
}

// ---- catalogue and recent tools

QCoro::Task<> AppModel::loadTools()
{
    QPointer<AppModel> self(this);
    // Each load takes the next number, and only the latest may store its answer. If load 2 starts
    // while load 1 waits, the answer to 1 is dropped whichever arrives first.
    const quint64 generation = ++m_loadGeneration;
    const std::optional<QString> token = m_session.bearer();
    std::optional<QString> failure;
    std::optional<ToolList> list;
    try {
        list = co_await API::tools(token);
    } catch (const APIError &error) {
        // Both kinds of error become text here, so past the try block either `failure` or `list`
        // is set, and `list` can be read once `failure` is ruled out.
        failure = error.errorDescription();
    } catch (const DecodeError &error) {
        failure = error.message();
    }
    // A newer load (a retry) started meanwhile: its answer is the one that counts.
    if (!self || generation != self->m_loadGeneration)
        co_return;
    // A failed load leaves the tools already shown in place and changes only the error.
    if (failure) {
        self->setLoadError(failure);
        co_return;
    }
    QList<Tool> tools = list->tools;
    Catalogue::sortTools(tools);
    self->setTools(tools);
    self->m_runner.setServerMessages(list->errors.value_or(QMap<QString, QString>()));
    self->setLoadError(std::nullopt);
    // Comes after setTools(), because the lookup given to the runner searches m_tools and would
    // not find newly loaded tools before that.
    self->m_runner.restore([self](const QString &slug) -> std::optional<Tool> {
        if (!self)
            return std::nullopt;
        return self->tool(slug);
    });
}

std::optional<Tool> AppModel::tool(const QString &slug) const
{
    return Catalogue::tool(m_tools, slug);
}

void AppModel::addRecent(const Tool &tool)
{
    // Three assignments, each of which writes the list, as the stored form expects.
    QStringList slugs = m_recentSlugs;
    // Removed before it is put in front, so a slug is not listed twice: starting a with [b, a]
    // stored gives [b], then [a, b], then what Catalogue::withRecent() makes of that.
    slugs.removeAll(tool.slug);
    setRecentSlugs(slugs);
    slugs.prepend(tool.slug);
    setRecentSlugs(slugs);
    setRecentSlugs(Catalogue::withRecent(slugs, tool.slug));
}

// ---- the deck

std::optional<Tool> AppModel::openTool() const
{
    if (m_path.isEmpty())
        return std::nullopt;
    return m_path.last();
}

QList<QUrl> AppModel::deck() const
{
    // A tool without inputs yields an empty list, and the staged files are not used in their
    // place.
    if (const auto open = openTool())
        return m_runner.inputs().value(open->slug);
    return m_staged;
}

void AppModel::addFiles(const QList<QUrl> &given)
{
    const QList<QUrl> files = withoutFolders(given);
    if (files.isEmpty())
        return;
    // The open page keeps the files only if its tool takes every one of them. A single file it
    // refuses sends the whole batch to the home section as a staged deck.
    if (const auto open = openTool(); open && Suggestions::takesAll(*open, files)) {
        m_runner.addInputs(files, *open);
        return;
    }

    const auto arrived = now();
    // The window slides, since each arrival resets m_lastOpen: batches at 0, 1000 and 2000 ms all
    // join one deck, though the last comes 2000 ms after the first. A gap of exactly 1500 ms
    // starts a new deck, as does the first batch ever.
    const bool gathering = m_lastOpen && arrived - *m_lastOpen < gatherWindow;
    m_lastOpen = arrived;

    // A batch can name the same file twice (a drop of a file and its alias); the
    // staged list keeps each file once.
    setStaged(gathering ? m_staged + files : files);
    if (!gathering) {
        setPreviousDeck(std::nullopt);
        setShowAllTools(false);
    }

    // Follows the staging so that, when a page was open, the one deckChanged comes from closing
    // it, with the new files already in place.
    setPath({});
    setSearch(QString());
    setSection(Section::home);
    setGroup(QStringLiteral("all"));
    setBarJob(std::nullopt);
    // Cleared first because autoSelect() keeps a selected tool that takes all the files; a new
    // arrival should get a fresh pick.
    setSelected(std::nullopt);
    autoSelect();
    if (activate)
        activate();
}

// Unlike addFiles(), this stays where the user is: an open page takes the files that suit it and
// leaves out the rest.
void AppModel::addToDeck(const QList<QUrl> &given)
{
    const QList<QUrl> files = withoutFolders(given);
    if (const auto open = openTool()) {
        QList<QUrl> taken;
        for (const QUrl &file : files) {
            if (Suggestions::takes(*open, file))
                taken.append(file);
        }
        // Folders were dropped before the count, so a folder among suitable files makes no sound;
        // only a refused file does.
        if (taken.size() < files.size() && beep)
            beep();
        m_runner.addInputs(taken, *open);
        return;
    }
    setStaged(m_staged + files);
    autoSelect();
}

void AppModel::removeFromDeck(const QUrl &file)
{
    if (const auto open = openTool()) {
        m_runner.remove(file, open->slug);
        m_runner.refill(*open);
        return;
    }
    QList<QUrl> staged = m_staged;
    staged.removeAll(file);
    setStaged(staged);
    // Tested on the stored list after the removal. While files remain the selection is kept, and
    // no new pick is made.
    if (m_staged.isEmpty())
        setSelected(std::nullopt);
}

void AppModel::moveInDeck(int from, int to)
{
    QList<QUrl> files = deck();
    // Positions come from the view and may be out of date, so any outside the deck are ignored.
    if (from < 0 || to < 0 || from >= files.size() || to >= files.size() || from == to)
        return;
    // `to` is the position the file has afterwards: moving 0 to 2 in [a, b, c] gives [b, c, a].
    files.move(from, to);
    if (const auto open = openTool())
        m_runner.setInputs(open->slug, files);
    else
        setStaged(files);
}

void AppModel::replaceDeck(const QList<QUrl> &files)
{
    if (files.isEmpty())
        return;
    // Must come before setStaged(), which overwrites the list being remembered. One deck is kept,
    // so a second replacement forgets the first.
    setPreviousDeck(m_staged);
    setStaged(files);
    setBarJob(std::nullopt);
    setSelected(std::nullopt);
    setGroup(QStringLiteral("all"));
    setSearch(QString());
    setShowAllTools(false);
    autoSelect();
}

void AppModel::backToOriginals()
{
    if (!m_previousDeck)
        return;
    // Restored before the memory is cleared on the next line, as the list is read from there.
    // Going back works once per replacement.
    setStaged(*m_previousDeck);
    setPreviousDeck(std::nullopt);
    setBarJob(std::nullopt);
    setSelected(std::nullopt);
    setShowAllTools(false);
    autoSelect();
}

void AppModel::clearDeck()
{
    // With a page open only that tool's inputs and waiting files go; the staged deck behind it
    // stays.
    if (const auto open = openTool()) {
        m_runner.setInputs(open->slug, {});
        m_runner.setWaiting(open->slug, {});
        return;
    }
    setStaged({});
    setSelected(std::nullopt);
    setBarJob(std::nullopt);
    setPreviousDeck(std::nullopt);
    setShowAllTools(false);
}

void AppModel::fillInputsFromDeck(const Tool &tool)
{
    // Inputs the tool already has are kept, so reopening its page does not replace them with the
    // staged files.
    if (!m_runner.inputs().value(tool.slug).isEmpty())
        return;
    if (m_staged.isEmpty())
        return;
    m_runner.setWaiting(tool.slug, {});
    QList<QUrl> taken;
    for (const QUrl &file : m_staged) {
        if (Suggestions::takes(tool, file))
            taken.append(file);
    }
    m_runner.addInputs(taken, tool);
}

void AppModel::autoSelect()
{
    if (m_staged.isEmpty())
        return;
    // Judges the files as staged now, so callers stage first. A choice that still takes the whole
    // deck survives added files; otherwise the first pick replaces it, or nothing is selected if
    // there is none.
    if (m_selected && Suggestions::takesAll(*m_selected, m_staged))
        return;
    const QList<Tool> firstPicks = picks();
    setSelected(firstPicks.isEmpty() ? std::nullopt : std::optional<Tool>(firstPicks.first()));
}

// ---- stored option values

AppModel::Values AppModel::prefs(const Tool &tool) const
{
    return m_toolPrefs.value(tool.slug);
}

void AppModel::writeToolPrefs()
{
    m_defaults.setValue(toolPrefsKey, ToolPrefs::write(m_toolPrefs));
}

void AppModel::setPrefs(const Tool &tool, const Values &values)
{
    const Values kept = ToolPrefs::allowed(tool, values);
    // Values with nothing allowed for this tool are ignored, so an empty set does not erase what
    // is stored.
    if (kept.isEmpty())
        return;
    if (m_toolPrefs.contains(tool.slug) && m_toolPrefs.value(tool.slug) == kept)
        return;
    ToolPrefs::Table table = m_toolPrefs;
    table.insert(tool.slug, kept);
    setToolPrefs(table);
    writeToolPrefs();
    // Marked before the push starts, because sendPrefs() sends only tools on this list. The mark
    // is stored too, so values set while signed out are still sent after a restart.
    if (!m_unsentPrefs.contains(tool.slug))
        setUnsentPrefs(m_unsentPrefs + QStringList { tool.slug });
    if (m_session.state() == Session::State::signedIn)
        Tasks::start(sendPrefs(tool.slug), "send a tool's option values");
}

void AppModel::setUnsentPrefs(const QStringList &slugs)
{
    m_unsentPrefs = slugs;
    // No key and an empty list read back the same at the next start.
    if (slugs.isEmpty())
        m_defaults.remove(unsentPrefsKey);
    else
        m_defaults.setValue(unsentPrefsKey, slugs);
}

void AppModel::sendUnsentPrefs()
{
    if (m_session.state() != Session::State::signedIn)
        return;
    // A copy, because a push that ends changes m_unsentPrefs and could do so while this loop runs.
    const QStringList slugs = m_unsentPrefs;
    for (const QString &slug : slugs)
        Tasks::start(sendPrefs(slug), "send a tool's option values");
}

// The slug is taken by value: the coroutine outlives the call that started it, and a reference
// could dangle after the first wait.
QCoro::Task<> AppModel::sendPrefs(QString slug)
{
    // A push already under way sends the newest values when it ends.
    if (m_sendingPrefs.contains(slug))
        co_return;
    m_sendingPrefs.insert(slug);
    QPointer<AppModel> self(this);
    // If B is set while A is being sent, the push started for B returns at once. When A has been
    // taken, the stored value is B, so the slug stays unsent and the next turn sends B; then both
    // match and the mark goes.
    while (self->m_unsentPrefs.contains(slug) && self->m_session.state() == Session::State::signedIn) {
        const Values values = self->m_toolPrefs.value(slug);
        bool taken = false;
        try {
            taken = co_await self->pushPrefs(slug, values);
        } catch (...) {
            // Counted as not taken: the tool stays unsent for the next chance.
        }
        if (!self)
            co_return;
        // Stop at a failure until the next sign-in, activation or pull: no retry loop.
        if (!taken)
            break;
        // Values changed while they were on their way are sent in the next turn.
        if (self->m_toolPrefs.value(slug) == values) {
            QStringList rest = self->m_unsentPrefs;
            rest.removeAll(slug);
            self->setUnsentPrefs(rest);
        }
    }
    // Reached after a failure as well, since that leaves the loop with break. A slug left in the
    // set would block later pushes for its tool.
    self->m_sendingPrefs.remove(slug);
}

QCoro::Task<bool> AppModel::pushPrefs(QString slug, Values values)
{
    QPointer<AppModel> self(this);
    const std::optional<QString> token = co_await m_session.validToken();
    if (!self || !token)
        co_return false;
    QNetworkRequest request = prefsRequest(*token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    ReplyOwner reply(API::network().put(request, ToolPrefs::pushBody(slug, values)));
    // Nothing of the model is used after this wait, only the reply, so there is no second check of
    // `self`.
    co_await qCoro(reply.get()).waitForFinished();
    if (reply->error() != QNetworkReply::NoError)
        co_return false;
    // A redirect that is not followed ends without a network error, so the status must be checked
    // as well; a 302 counts as not taken.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    co_return status >= 200 && status < 300;
}

QCoro::Task<> AppModel::pullPrefs()
{
    if (m_session.state() != Session::State::signedIn)
        co_return;
    QPointer<AppModel> self(this);
    const std::optional<QString> token = co_await m_session.validToken();
    if (!self || !token)
        co_return;
    ReplyOwner reply(API::network().get(prefsRequest(*token)));
    co_await qCoro(reply.get()).waitForFinished();
    if (!self || reply->error() != QNetworkReply::NoError)
        co_return;
    // Stricter than a push, which accepts any 2xx: here the body is needed, and a 204 would have
    // none.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return;
    // Merges with the values as they are after the waits, so a change made during the request is
    // taken into account. An answer that cannot be merged leaves everything as it was.
    const auto merged = ToolPrefs::merged(self->m_toolPrefs, reply->readAll(), self->m_tools);
    if (!merged)
        co_return;
    self->setToolPrefs(*merged);
    // setToolPrefs() only stores in memory and signals; saving is a separate step.
    self->writeToolPrefs();
    self->sendUnsentPrefs();
}

// ---- for the views

QVariantMap AppModel::toolForViews(const Tool &tool)
{
    // Only the slug is read when a view hands a tool back, so changes a view makes to the other
    // entries have no effect on the model.
    QVariantMap map { { QStringLiteral("slug"), tool.slug },
                      { QStringLiteral("name"), tool.name },
                      { QStringLiteral("nameFr"), tool.nameFr },
                      { QStringLiteral("desc"), tool.desc },
                      { QStringLiteral("descFr"), tool.descFr },
                      { QStringLiteral("title"), tool.title() },
                      { QStringLiteral("about"), tool.about() },
                      { QStringLiteral("family"), tool.family },
                      { QStringLiteral("categories"), tool.categories },
                      { QStringLiteral("mode"), tool.mode },
                      { QStringLiteral("accept"), tool.accept },
                      { QStringLiteral("minFiles"), tool.minFiles },
                      { QStringLiteral("maxFiles"), tool.maxFiles },
                      { QStringLiteral("output"), tool.output } };
    // An explicit null keeps the key present, so a view reads null and not undefined.
    map.insert(QStringLiteral("editor"), tool.editor ? QVariant(*tool.editor) : QVariant::fromValue(nullptr));
    return map;
}

namespace {

QVariantList toolsForViews(const QList<Tool> &tools)
{
    QVariantList list;
    list.reserve(tools.size());
    for (const Tool &tool : tools)
        list.append(AppModel::toolForViews(tool));
    return list;
}

QString slugOf(const QVariant &value)
{
    QVariant plain = value;
    // A value from QML can arrive wrapped as a QJSValue, which must be unwrapped before its map
    // can be read. Anything without a slug gives an empty string.
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    return plain.toMap().value(QStringLiteral("slug")).toString();
}

}

QVariantList AppModel::toolsForViews() const
{
    // The leading :: is needed: inside the class the plain name finds this method and hides the
    // free function.
    return ::toolsForViews(m_tools);
}

void AppModel::openToolPage(const Tool &tool)
{
    setPath({ tool });
    // The path is set by now, so the runner's inputsChanged is passed on as deckChanged for the
    // new page.
    fillInputsFromDeck(tool);
}

QVariantList AppModel::pathForViews() const
{
    return ::toolsForViews(m_path);
}

std::optional<Tool> AppModel::toolFromViews(const QVariant &tool) const
{
    const QString slug = slugOf(tool);
    if (slug.isEmpty())
        return std::nullopt;
    // The catalogue's current entry wins over the copy held in the path, so views get updated
    // details after a reload.
    if (auto known = this->tool(slug))
        return known;
    // A tool page may stay open after a catalogue reload dropped its tool.
    for (const Tool &open : m_path) {
        if (open.slug == slug)
            return open;
    }
    return std::nullopt;
}

void AppModel::setPathFromViews(const QVariantList &path)
{
    QList<Tool> tools;
    for (const QVariant &entry : path) {
        // Entries that match no known tool are left out, so the resulting path can be shorter than
        // the one given.
        if (auto tool = toolFromViews(entry))
            tools.append(*tool);
    }
    setPath(tools);
}

QVariant AppModel::selectedForViews() const
{
    return m_selected ? QVariant(toolForViews(*m_selected)) : QVariant::fromValue(nullptr);
}

void AppModel::setSelectedFromViews(const QVariant &tool)
{
    setSelected(toolFromViews(tool));
}

QVariant AppModel::previousDeckForViews() const
{
    return m_previousDeck ? QVariant::fromValue(*m_previousDeck) : QVariant::fromValue(nullptr);
}

const Suggestions::Query &AppModel::query() const
{
    // Built on the first read after a change and shared until deckQueriesStale() drops it; a
    // reference from here must not be held across a change to the tools, deck or recent list.
    if (!m_query) {
        ++m_deckQueryRuns;
        m_query.emplace(m_tools, m_staged, m_recentSlugs);
    }
    return *m_query;
}

void AppModel::deckQueriesStale()
{
    // Both caches are emptied before the signal, so a listener that reads at once gets fresh
    // answers.
    m_query.reset();
    m_viewAnswers = {};
    emit deckQueriesChanged();
}

namespace {

// The answer in `slot`, made by `make` on the first read.
template<typename Make> QVariantList viewAnswer(std::optional<QVariantList> &slot, Make make)
{
    // An empty list is an answer too: the slot is then filled, and `make` does not run again until
    // the caches are dropped.
    if (!slot)
        slot = make();
    return *slot;
}

}

QVariantList AppModel::deckToolsForViews() const
{
    return viewAnswer(m_viewAnswers.deckTools, [&] { return ::toolsForViews(deckTools()); });
}

QVariantList AppModel::picksForViews() const
{
    return viewAnswer(m_viewAnswers.picks, [&] { return ::toolsForViews(picks()); });
}

QVariantList AppModel::topSuggestionsForViews() const
{
    return viewAnswer(m_viewAnswers.topSuggestions, [&] { return ::toolsForViews(topSuggestions()); });
}

QVariantList AppModel::deckGroupsForViews() const
{
    return viewAnswer(m_viewAnswers.deckGroups, [&] {
        QVariantList groups;
        for (const Suggestions::DeckGroup &group : deckGroups()) {
            groups.append(QVariantMap { { QStringLiteral("files"), QVariant::fromValue(group.files) },
                                        { QStringLiteral("tools"), ::toolsForViews(group.tools) } });
        }
        return groups;
    });
}

QVariantList AppModel::recentToolsForDeckForViews() const
{
    return viewAnswer(m_viewAnswers.recentToolsForDeck, [&] { return ::toolsForViews(recentToolsForDeck()); });
}

bool AppModel::orderMatters(const QVariant &tool) const
{
    return Suggestions::orderMatters(toolFromViews(tool));
}

void AppModel::fillInputsFromDeck(const QVariant &tool)
{
    if (auto known = toolFromViews(tool))
        fillInputsFromDeck(*known);
}

void AppModel::openToolPage(const QVariant &tool)
{
    if (auto known = toolFromViews(tool))
        openToolPage(*known);
}

QVariantList AppModel::searchTools(const QString &query, const QVariant &tools) const
{
    QVariant plain = tools;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    QList<Tool> among;
    for (const QVariant &entry : plain.toList()) {
        // The search runs on the model's own tools, not on the maps the view passed; entries that
        // are not known are skipped.
        if (auto tool = toolFromViews(entry))
            among.append(*tool);
    }
    QVariantList found;
    for (const Tool &tool : Home::searchTools(query, among, Home::currentLanguage()))
        found.append(toolForViews(tool));
    return found;
}

QString AppModel::barJobText() const
{
    // The same form without braces as the keys of jobTitlesForViews(), so a view can look up the
    // bar job's title with this text.
    return m_barJob ? m_barJob->toString(QUuid::WithoutBraces) : QString();
}

void AppModel::setBarJobText(const QString &id)
{
    // Text that is not a UUID, the empty string included, parses to the null id and so clears the
    // bar job.
    const QUuid job = QUuid::fromString(id);
    setBarJob(job.isNull() ? std::nullopt : std::optional<QUuid>(job));
}

QVariantMap AppModel::barSentForViews() const
{
    QVariantMap sent;
    for (auto it = m_barSent.cbegin(); it != m_barSent.cend(); ++it)
        sent.insert(it.key(), it.value());
    return sent;
}

QVariantMap AppModel::jobTitlesForViews() const
{
    QVariantMap titles;
    for (auto it = m_jobTitles.cbegin(); it != m_jobTitles.cend(); ++it)
        titles.insert(it.key().toString(QUuid::WithoutBraces), it.value());
    return titles;
}

void AppModel::startBarJob(const QString &target, const QVariant &tool)
{
    const auto known = toolFromViews(tool);
    if (!known)
        return;
    for (const ConvertTarget &candidate : ConvertTarget::all()) {
        // Both the target and the tool must match; a pair that is not in the table starts nothing.
        if (candidate.id == target && candidate.slug == known->slug) {
            startBarJob(candidate, *known);
            return;
        }
    }
}

void AppModel::openInEditor(const Tool &tool)
{
    QList<QUrl> files;
    for (const QUrl &file : std::as_const(m_staged)) {
        if (Suggestions::takes(tool, file))
            files.append(file);
    }
    // The editor opens even when no staged file suits the tool; it then gets an empty list.
    if (openEditor)
        openEditor(tool, files);
}

void AppModel::reloadTools()
{
    Tasks::start(loadTools(), "load the tool list");
}

void AppModel::openPanel()
{
    const QList<QUrl> chosen = FileChooser::shared().choose(FileChooser::Request());
    if (!chosen.isEmpty())
        addFiles(chosen);
}

void AppModel::chooseForTool(const Tool &tool)
{
    // The accept list only narrows the dialog. With a page open, addToDeck() still tests each
    // chosen file.
    const FileChooser::Request request { .multiple = tool.maxFiles > 1, .accept = tool.accept };
    const QList<QUrl> chosen = FileChooser::shared().choose(request);
    if (!chosen.isEmpty())
        addToDeck(chosen);
}

void AppModel::chooseForTool(const QVariant &tool)
{
    if (auto known = toolFromViews(tool))
        chooseForTool(*known);
}
