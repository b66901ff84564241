/*
 * Feeds the Recent page from the runner's job list and the application model. refresh works out
 * the three properties and runs once at construction, then after each change the runner or the
 * deck queries report; the other methods pass the page's actions on to the model, the runner or
 * the file opener. They do not update the properties themselves, which follow through those
 * signals.
 */
#include "recentpagemodel.h"

#include "appmodel.h"
#include "config.h"
#include "fileopener.h"
#include "runner.h"
#include "toolpagerules.h"

#include <algorithm>

RecentPageModel::RecentPageModel(QObject *parent)
    : RecentPageModel(AppModel::shared(), parent)
{
}

// The model is kept as a plain pointer and is not owned, so it must outlive this object; the job
// list is a child and is deleted with it.
RecentPageModel::RecentPageModel(AppModel &model, QObject *parent)
    : QObject(parent)
    , m_model(&model)
    , m_jobs(new JobListModel(this))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    Runner &runner = model.runner();
    m_jobs->setSource(&runner);
    connect(&runner, &QAbstractItemModel::dataChanged, this, &RecentPageModel::refresh);
    connect(&runner, &QAbstractItemModel::rowsInserted, this, &RecentPageModel::refresh);
    connect(&runner, &QAbstractItemModel::rowsRemoved, this, &RecentPageModel::refresh);
    connect(&runner, &QAbstractItemModel::modelReset, this, &RecentPageModel::refresh);
    connect(&model, &AppModel::deckQueriesChanged, this, &RecentPageModel::refresh);
    // Comes after the connections so that the properties are right before the first signal.
    refresh();
}

void RecentPageModel::refresh()
{
    const QList<Runner::Job> &jobs = m_model->runner().jobs();
    const bool empty = jobs.isEmpty();
    const bool canClear
        = std::any_of(jobs.cbegin(), jobs.cend(), [](const Runner::Job &job) { return job.state.isFinished(); });
    QVariantList tools;
    for (const Tool &tool : m_model->recentTools().mid(0, 6))
        tools.append(AppModel::toolForViews(tool));
    // The runner can report many row changes that leave these three values as they were; returning
    // here spares the page's bindings a new evaluation.
    if (empty == m_empty && canClear == m_canClear && tools == m_recentTools)
        return;
    m_empty = empty;
    m_canClear = canClear;
    m_recentTools = tools;
    Q_EMIT changed();
}

QString RecentPageModel::startTime(const QDateTime &started) const
{
    // Any interface language other than "fr" gets the United States English form.
    const QLocale locale = interfaceLanguage() == QLatin1String("fr")
        ? QLocale(QLocale::French, QLocale::France)
        : QLocale(QLocale::English, QLocale::UnitedStates);
    return ToolPageRules::startTimeText(started, m_clock(), locale);
}

void RecentPageModel::clearHistory()
{
    m_model->runner().clearFinished();
}

void RecentPageModel::openTool(const QString &slug)
{
    const std::optional<Tool> tool = m_model->tool(slug);
    // An unknown slug leaves both the path and the inputs as they are.
    if (!tool)
        return;
    m_model->setPath({ *tool });
    m_model->fillInputsFromDeck(*tool);
}

void RecentPageModel::cancelJob(const QString &id)
{
    // QUuid turns text it cannot parse into a null id, so malformed ids do not reach the runner.
    const QUuid job(id);
    if (!job.isNull())
        m_model->runner().cancel(job);
}

QVariant RecentPageModel::toolOf(const QString &slug) const
{
    const std::optional<Tool> tool = m_model->tool(slug);
    return tool ? AppModel::toolForViews(*tool) : QVariant();
}

void RecentPageModel::openResult(const QUrl &file)
{
    FileOpener::shared().open(file);
}

void RecentPageModel::revealResult(const QUrl &file)
{
    FileOpener::shared().reveal(file);
}
