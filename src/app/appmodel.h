#pragma once

#include "filetransfers.h"
#include "qmlsingleton.h"
#include "records.h"
#include "sessionview.h"
#include "suggestions.h"
#include "toolprefs.h"
#include "updater.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class Runner;
class Session;
class UserDefaults;

// The one observable state of the application: the catalogue, the page the main
// window shows, the files on deck, the run bar's bookkeeping, each tool's stored
// option values and the recent tools. Views read it and change it through it; it owns
// nothing it was not given (main() makes the session, runner and updater). Every
// observed value notifies only when it changes; the side effects of an assignment run
// on every assignment. Main-thread only.
class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(int section READ sectionValue WRITE setSectionValue NOTIFY sectionChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString group READ group WRITE setGroup NOTIFY groupChanged)
    Q_PROPERTY(bool profileOpen READ profileOpen WRITE setProfileOpen NOTIFY profileOpenChanged)
    Q_PROPERTY(QList<QUrl> staged READ staged WRITE setStaged NOTIFY stagedChanged)
    Q_PROPERTY(bool paletteShown READ paletteShown WRITE setPaletteShown NOTIFY paletteShownChanged)
    Q_PROPERTY(QStringList recentSlugs READ recentSlugs WRITE setRecentSlugs NOTIFY recentSlugsChanged)
    Q_PROPERTY(bool guideDone READ guideDone WRITE setGuideDone NOTIFY guideDoneChanged)
    // The version of the update that the user put off with "Later" in the update banner.
    Q_PROPERTY(
        QString updateBannerHidden READ updateBannerHidden WRITE setUpdateBannerHidden NOTIFY updateBannerHiddenChanged)
    Q_PROPERTY(bool hasPreviousDeck READ hasPreviousDeck NOTIFY previousDeckChanged)
    Q_PROPERTY(bool showAllTools READ showAllTools WRITE setShowAllTools NOTIFY showAllToolsChanged)
    Q_PROPERTY(QList<QUrl> deck READ deck NOTIFY deckChanged)
    // The same state for the views, with tools as plain objects (slug, name, title,
    // family, mode, accept, minFiles, maxFiles, editor...).
    Q_PROPERTY(QVariantList tools READ toolsForViews NOTIFY toolsChanged)
    Q_PROPERTY(QVariantList path READ pathForViews WRITE setPathFromViews NOTIFY pathChanged)
    Q_PROPERTY(QVariant selected READ selectedForViews WRITE setSelectedFromViews NOTIFY selectedChanged)
    Q_PROPERTY(QVariant previousDeck READ previousDeckForViews NOTIFY previousDeckChanged)
    // The deck queries, computed once per change of the catalogue, the staged files or
    // the recent tools, however often the views read them. A deck group is a plain
    // object { files, tools }.
    Q_PROPERTY(QVariantList deckTools READ deckToolsForViews NOTIFY deckQueriesChanged)
    Q_PROPERTY(bool deckIsMixed READ deckIsMixed NOTIFY deckQueriesChanged)
    Q_PROPERTY(QVariantList picks READ picksForViews NOTIFY deckQueriesChanged)
    Q_PROPERTY(QVariantList topSuggestions READ topSuggestionsForViews NOTIFY deckQueriesChanged)
    Q_PROPERTY(QVariantList deckGroups READ deckGroupsForViews NOTIFY deckQueriesChanged)
    Q_PROPERTY(QVariantList recentToolsForDeck READ recentToolsForDeckForViews NOTIFY deckQueriesChanged)
    // The run bar's job (its id's text, empty for none), the files each bar run sent and
    // the titles of the jobs the bar started.
    Q_PROPERTY(QString barJob READ barJobText WRITE setBarJobText NOTIFY barJobChanged)
    Q_PROPERTY(QVariantMap barSent READ barSentForViews NOTIFY barSentChanged)
    Q_PROPERTY(QVariantMap jobTitles READ jobTitlesForViews NOTIFY jobTitlesChanged)
    // Written by the grids as they measure, read when an arrow key moves; nobody is told.
    Q_PROPERTY(int gridCols MEMBER gridCols)
    Q_PROPERTY(SessionView *session READ sessionView CONSTANT)
    Q_PROPERTY(Updater *updater READ updaterObject CONSTANT)
    // My Files' transfers, which outlive the page that starts them.
    Q_PROPERTY(FileTransfers *fileTransfers READ fileTransfers CONSTANT)
    // The runner's jobs, newest first, for the views' job lists.
    Q_PROPERTY(QAbstractListModel *jobs READ jobsModel CONSTANT)

public:
    enum class Section { home, recent, files, account };
    Q_ENUM(Section)

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Values = ToolPrefs::Values;

    // Reads "toolPrefs", "recentTools" and "guideDone" and installs the runner's
    // callbacks. Nothing is written and nobody notified while it is made.
    AppModel(Session &session, Runner &runner, Updater &updater, UserDefaults &defaults, QObject *parent = nullptr);
    ~AppModel() override;

    // The one model of the process, registered by main() (and by tests); views reach it
    // as the singleton `AppModel` of the module Lumaro.App, which never owns it.
    static AppModel &shared();
    static void setShared(AppModel *model);
    static AppModel *create(QQmlEngine *, QJSEngine *);

    Session &session() const { return m_session; }
    Runner &runner() const { return m_runner; }
    Updater &updater() const { return m_updater; }

    // Seams: the clock that gathers files arriving close together, bringing the
    // application to the front, and the beep for refused files.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    std::function<void()> activate;
    std::function<void()> beep;
    // Opens the main window; installed by the window's start-up.
    std::function<void()> showWindow;
    // Asks the user whether the files a link names may be added; calls `accepted` with
    // them only when the user agrees, possibly much later. Without one, such files are
    // never added.
    std::function<void(const QList<QUrl> &files, std::function<void(const QList<QUrl> &files)> accepted)>
        confirmLinkFiles;
    // Opens the editor of the tool with these files (maybe none); installed once the web
    // parts can be had.
    std::function<void(const Tool &tool, const QList<QUrl> &files)> openEditor;
    // The slugs this machine runs without the service (the engine's tools and the
    // native ones); none until the engine is there. Whoever installs it emits
    // localSlugsChanged when its answer changes.
    std::function<QSet<QString>()> localSlugs;

    // -- ways in
    enum class ServiceKind { compress, toPDF };
    static const QStringList &serviceCompressSlugs();
    static const QStringList &serviceToPDFSlugs();
    // Routes an address of this edition's own scheme; false when it is not one of ours.
    bool handleURL(const QUrl &url);
    // The files that the "path" items of a link may name: absolute paths of existing
    // regular files, in order, each as the file it finally is (a symbolic link's
    // target); anything else is dropped.
    static QList<QUrl> linkFiles(const QUrl &url);
    Q_INVOKABLE void showMainWindow();
    // The Services: the first candidate tool that takes every file runs them at once;
    // otherwise the files go to the deck.
    void runService(ServiceKind kind, const QList<QUrl> &files);
    // A quick conversion of the staged files from a chip of the home page.
    void startBarJob(const ConvertTarget &target, const Tool &tool);
    // The tool's editor with the staged files it takes, in deck order.
    void openInEditor(const Tool &tool);

    // -- observed fields
    const QList<Tool> &tools() const { return m_tools; }
    void setTools(const QList<Tool> &tools);
    const std::optional<QString> &loadError() const { return m_loadError; }
    QString loadErrorText() const { return m_loadError.value_or(QString()); }
    void setLoadError(const std::optional<QString> &error);
    std::optional<Section> section() const { return m_section; }
    void setSection(std::optional<Section> section);
    int sectionValue() const { return m_section ? int(*m_section) : -1; }
    void setSectionValue(int value);
    const QList<Tool> &path() const { return m_path; }
    void setPath(const QList<Tool> &path);
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    QString group() const { return m_group; }
    void setGroup(const QString &group);
    const std::optional<Tool> &selected() const { return m_selected; }
    void setSelected(const std::optional<Tool> &tool);
    std::optional<QUuid> barJob() const { return m_barJob; }
    void setBarJob(const std::optional<QUuid> &job);
    const QMap<QUuid, QString> &jobTitles() const { return m_jobTitles; }
    void setJobTitles(const QMap<QUuid, QString> &titles);
    bool profileOpen() const { return m_profileOpen; }
    void setProfileOpen(bool open);
    const QList<QUrl> &staged() const { return m_staged; }
    // The deck holds a file once: a list that names one twice keeps its first place.
    void setStaged(const QList<QUrl> &staged);
    const QMap<QString, qint64> &barSent() const { return m_barSent; }
    void setBarSent(const QMap<QString, qint64> &sent);
    const ToolPrefs::Table &toolPrefs() const { return m_toolPrefs; }
    void setToolPrefs(const ToolPrefs::Table &prefs);
    bool paletteShown() const { return m_paletteShown; }
    void setPaletteShown(bool shown);
    const QStringList &recentSlugs() const { return m_recentSlugs; }
    void setRecentSlugs(const QStringList &slugs);
    bool guideDone() const { return m_guideDone; }
    void setGuideDone(bool done);
    QString updateBannerHidden() const { return m_updateBannerHidden; }
    void setUpdateBannerHidden(const QString &version);
    const std::optional<QList<QUrl>> &previousDeck() const { return m_previousDeck; }
    bool hasPreviousDeck() const { return m_previousDeck.has_value(); }
    void setPreviousDeck(const std::optional<QList<QUrl>> &deck);
    bool showAllTools() const { return m_showAllTools; }
    void setShowAllTools(bool show);
    // Written by the grids as they measure; observed by nobody.
    int gridCols = 6;

    // -- catalogue and recent tools
    QCoro::Task<> loadTools();
    // Loads the catalogue again without waiting ("Try Again").
    Q_INVOKABLE void reloadTools();
    std::optional<Tool> tool(const QString &slug) const;
    void addRecent(const Tool &tool);

    // -- the deck
    QList<QUrl> deck() const;
    std::optional<Tool> openTool() const;
    Q_INVOKABLE void addFiles(const QList<QUrl> &files);
    Q_INVOKABLE void addToDeck(const QList<QUrl> &files);
    Q_INVOKABLE void removeFromDeck(const QUrl &file);
    Q_INVOKABLE void moveInDeck(int from, int to);
    void replaceDeck(const QList<QUrl> &files);
    Q_INVOKABLE void backToOriginals();
    Q_INVOKABLE void clearDeck();
    void fillInputsFromDeck(const Tool &tool);
    void autoSelect();
    // Every way to a tool's page: the path becomes the tool alone, and the tool takes
    // the staged files it takes (once, when it holds none yet).
    void openToolPage(const Tool &tool);
    // The chooser of an open tool page: only the tool's file types, several files only
    // when one run takes several; the chosen files join the tool's inputs as a drop on
    // the page would.
    void chooseForTool(const Tool &tool);

    // -- suggestions for the staged files; deckQueriesChanged tells when they change
    // Valid until the next change of the catalogue, the staged files or the recent tools.
    const Suggestions::Query &query() const;
    // How many times the queries were worked out since the model was made (a test seam).
    quint64 deckQueryRuns() const { return m_deckQueryRuns; }
    QList<Tool> suggestions(const QList<QUrl> &files) const { return Suggestions::suggestions(m_tools, files); }
    QList<Tool> topSuggestions() const { return query().topSuggestions(); }
    bool deckIsMixed() const { return query().deckIsMixed(); }
    QList<Tool> deckTools() const { return query().deckTools(); }
    QList<Tool> picks() const { return query().picks(); }
    QList<Tool> popularTools() const { return query().popularTools(); }
    QList<Tool> featuredTools() const { return query().featuredTools(); }
    QList<Tool> recentTools() const { return query().recentTools(); }
    QList<Tool> recentToolsForDeck() const { return query().recentToolsForDeck(); }
    QList<Suggestions::DeckGroup> deckGroups() const { return query().deckGroups(); }
    bool orderMatters(const std::optional<Tool> &tool) const { return Suggestions::orderMatters(tool); }

    // -- for the views
    QVariantList toolsForViews() const;
    QVariantList pathForViews() const;
    void setPathFromViews(const QVariantList &path);
    QVariant selectedForViews() const;
    void setSelectedFromViews(const QVariant &tool);
    QVariant previousDeckForViews() const;
    QVariantList deckToolsForViews() const;
    QVariantList picksForViews() const;
    QVariantList topSuggestionsForViews() const;
    QVariantList deckGroupsForViews() const;
    QVariantList recentToolsForDeckForViews() const;
    SessionView *sessionView() const { return m_sessionView; }
    Updater *updaterObject() const { return &m_updater; }
    FileTransfers *fileTransfers() const { return m_fileTransfers; }
    QAbstractListModel *jobsModel() const;
    static QVariantMap toolForViews(const Tool &tool);
    // The catalogue's tool that a plain object from a view names by its slug.
    std::optional<Tool> toolFromViews(const QVariant &tool) const;
    Q_INVOKABLE bool orderMatters(const QVariant &tool) const;
    Q_INVOKABLE void fillInputsFromDeck(const QVariant &tool);
    Q_INVOKABLE void openToolPage(const QVariant &tool);
    Q_INVOKABLE void chooseForTool(const QVariant &tool);
    // The tools of `tools` that the query finds, best first (the top bar's Return).
    Q_INVOKABLE QVariantList searchTools(const QString &query, const QVariant &tools) const;
    QString barJobText() const;
    void setBarJobText(const QString &id);
    QVariantMap barSentForViews() const;
    QVariantMap jobTitlesForViews() const;
    Q_INVOKABLE void startBarJob(const QString &target, const QVariant &tool);
    // The open panel (the registered FileChooser): files the user chooses join the deck
    // like any files from outside.
    Q_INVOKABLE void openPanel();

    // -- stored option values
    Values prefs(const Tool &tool) const;
    void setPrefs(const Tool &tool, const Values &values);
    // Sends one tool's values; true when the service took them.
    QCoro::Task<bool> pushPrefs(QString slug, Values values);
    QCoro::Task<> pullPrefs();
    // The tools whose stored values the service has not taken yet, oldest change first;
    // kept in the defaults ("toolPrefsUnsent") so that a relaunch still sends them.
    const QStringList &unsentPrefs() const { return m_unsentPrefs; }
    // Sends the values of every tool in unsentPrefs() (signed in only): run on sign-in,
    // on activation and after each successful pull.
    void sendUnsentPrefs();

signals:
    void toolsChanged();
    void localSlugsChanged();
    void loadErrorChanged();
    void sectionChanged();
    void pathChanged();
    void searchChanged();
    void groupChanged();
    void selectedChanged();
    void barJobChanged();
    void jobTitlesChanged();
    void profileOpenChanged();
    void stagedChanged();
    void barSentChanged();
    void toolPrefsChanged();
    void paletteShownChanged();
    void recentSlugsChanged();
    void guideDoneChanged();
    void updateBannerHiddenChanged();
    void previousDeckChanged();
    void showAllToolsChanged();
    void deckChanged();
    // The catalogue, the staged files or the recent tools changed, so every query
    // above may answer differently.
    void deckQueriesChanged();

private:
    void writeToolPrefs();
    // A source of the deck queries changed: forget their answers and tell the views.
    void deckQueriesStale();
    void setUnsentPrefs(const QStringList &slugs);
    QCoro::Task<> sendPrefs(QString slug);
    std::chrono::steady_clock::time_point now() const;

    Session &m_session;
    Runner &m_runner;
    Updater &m_updater;
    UserDefaults &m_defaults;
    Clock m_clock;

    QList<Tool> m_tools;
    std::optional<QString> m_loadError;
    std::optional<Section> m_section = Section::home;
    QList<Tool> m_path;
    QString m_search;
    QString m_group = QStringLiteral("all");
    std::optional<Tool> m_selected;
    std::optional<QUuid> m_barJob;
    QMap<QUuid, QString> m_jobTitles;
    bool m_profileOpen = false;
    QList<QUrl> m_staged;
    QMap<QString, qint64> m_barSent;
    ToolPrefs::Table m_toolPrefs;
    QStringList m_unsentPrefs;
    // The tools whose push is under way: one at a time per tool, so that the service
    // gets a tool's changes in the order they were made.
    QSet<QString> m_sendingPrefs;
    // When files last reached the deck; none is the distant past.
    std::optional<std::chrono::steady_clock::time_point> m_lastOpen;
    bool m_paletteShown = false;
    QStringList m_recentSlugs;
    bool m_guideDone = false;
    QString m_updateBannerHidden;
    std::optional<QList<QUrl>> m_previousDeck;
    bool m_showAllTools = false;
    SessionView *m_sessionView = nullptr;
    FileTransfers *m_fileTransfers = nullptr;
    // Only the newest catalogue load may apply its answer.
    quint64 m_loadGeneration = 0;
    // The queries for the current catalogue, staged files and recent tools, and their
    // answers in the views' form; each made on its first read after a change.
    mutable std::optional<Suggestions::Query> m_query;
    mutable quint64 m_deckQueryRuns = 0;
    struct ViewAnswers {
        std::optional<QVariantList> deckTools, picks, topSuggestions, deckGroups, recentToolsForDeck;
    };
    mutable ViewAnswers m_viewAnswers;
};
static_assert(QmlSingletonFromCreate<AppModel>);
