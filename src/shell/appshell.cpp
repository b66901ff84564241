#include "appshell.h"

#include "appmodel.h"
#include "attention.h"
#include "config.h"
#include "session.h"
#include "tasks.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <utility>

AppShell::AppShell(AppModel &model, Attention *attention, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_attention(attention)
{
}

void AppShell::catalogueSettled()
{
    if (m_catalogueSettled)
        return;
    m_catalogueSettled = true;
    const QList<Request> waiting = std::exchange(m_waiting, {});
    for (const Request &request : waiting)
        carryOut(request);
}

QCoro::Task<> AppShell::startUp()
{
    QPointer<AppShell> self(this);
    if (beforeLoad)
        beforeLoad();
    // loadTools records its own failure, so the option values are pulled either way.
    co_await m_model.loadTools();
    if (!self)
        co_return;
    qCInfo(lcShell, "catalogue: %d tools", int(m_model.tools().size()));
    // The first load has ended, loaded or failed: what waited for it goes first.
    catalogueSettled();
    co_await m_model.pullPrefs();
}

void AppShell::activated()
{
    if (m_attention)
        m_attention->setBadge(QString());
    m_model.sendUnsentPrefs();
    Tasks::start(refreshAccount(), "refresh the account on activation");
}

QCoro::Task<> AppShell::refreshAccount()
{
    QPointer<AppShell> self(this);
    co_await m_model.session().refresh();
    if (!self)
        co_return;
    co_await m_model.pullPrefs();
}

namespace {

// An address rather than a path: "scheme:" with a scheme of two letters or more (so
// that nothing is taken for a drive letter), compared on the text as given.
bool isAddress(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = text.at(i);
        const bool ok = c.isLetter() || (i > 0 && (c.isDigit() || c == '+' || c == '-' || c == '.'));
        if (!ok || c.unicode() > 127)
            return false;
    }
    return true;
}

// Whether the host as written equals the parsed (lower-cased) one: "lumaro://TOOL/…"
// is not our "tool" link.
bool rawHostMatches(const QString &link)
{
    const qsizetype start = link.indexOf(QLatin1String("://"));
    if (start < 0)
        return true;
    qsizetype end = start + 3;
    while (end < link.size() && !QStringLiteral("/?#").contains(link.at(end)))
        ++end;
    return link.mid(start + 3, end - start - 3) == QUrl(link).host();
}

}

AppShell::Request AppShell::parse(const QStringList &arguments, const QString &workingFolder)
{
    Request request;
    bool itemsOnly = false;
    const QDir folder(workingFolder);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!itemsOnly && argument == QLatin1String("--")) {
            itemsOnly = true;
            continue;
        }
        if (!itemsOnly && argument.startsWith(QLatin1String("--service="))) {
            const QString kind = argument.mid(10);
            if (kind == QLatin1String("compress"))
                request.kind = Request::Kind::compress;
            else if (kind == QLatin1String("topdf"))
                request.kind = Request::Kind::toPDF;
            else
                request.kind = Request::Kind::open;
            continue;
        }
        // "-Key value" sets a default for this launch only; the value is no item.
        if (!itemsOnly && argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1String("--"))) {
            ++i;
            continue;
        }
        if (!itemsOnly && argument.startsWith(QLatin1Char('-')))
            continue;
        if (argument.isEmpty())
            continue;
        if (argument.startsWith(QLatin1String("file:"))) {
            const QUrl url(argument);
            if (url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile()))
                request.files.append(QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile())));
            continue;
        }
        if (isAddress(argument)) {
            request.links.append(argument);
            continue;
        }
        request.files.append(QUrl::fromLocalFile(QDir::cleanPath(folder.absoluteFilePath(argument))));
    }
    return request;
}

void AppShell::open(const QStringList &arguments, const QString &workingFolder)
{
    const Request request = parse(arguments, workingFolder);
    if (request.bare()) {
        // A launch with nothing to open asks for the window again.
        qCInfo(lcShell, "reopen");
        m_model.showMainWindow();
        return;
    }
    // A catalogue or a load's failure that is already there counts as the load's end.
    if (!m_catalogueSettled && m_model.tools().isEmpty() && !m_model.loadError()) {
        qCInfo(lcShell, "request waits for the catalogue");
        m_waiting.append(request);
        return;
    }
    carryOut(request);
}

void AppShell::carryOut(const Request &request)
{
    switch (request.kind) {
    case Request::Kind::compress:
    case Request::Kind::toPDF:
        m_model.runService(request.kind == Request::Kind::compress ? AppModel::ServiceKind::compress
                                                                   : AppModel::ServiceKind::toPDF,
                           request.files);
        break;
    case Request::Kind::open:
        openURLs(request.files, request.links);
        break;
    }
    const std::optional<Tool> page = m_model.openTool();
    const std::optional<Tool> selected = m_model.selected();
    qCInfo(lcShell, "opened: page %s, deck %d files, selected %s", page ? qPrintable(page->slug) : "none",
           int(m_model.deck().size()), selected ? qPrintable(selected->slug) : "none");
}

void AppShell::openURLs(const QList<QUrl> &files, const QStringList &links)
{
    QPointer<AppModel> model(&m_model);
    QTimer::singleShot(showDelayMs, &m_model, [model] {
        if (model)
            model->showMainWindow();
    });

    if (!files.isEmpty())
        m_model.addFiles(files);
    // Our scheme is compared on the text as given: a parsed URL has it lower-cased.
    const QString ownPrefix = appURLScheme() + QLatin1Char(':');
    for (const QString &link : links) {
        if (link.startsWith(ownPrefix) && rawHostMatches(link) && m_model.handleURL(QUrl(link)))
            continue;
        // Only the sign-in's own addresses and the site's "authorized" pages go on.
        if (Session::callbackURL(link))
            Tasks::start(m_model.session().handleCallback(link), "finish the sign-in");
    }
}
