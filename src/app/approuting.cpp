/*
 * Brings outside requests and quick conversions into the model: links in the application's own
 * scheme, the Services and the home page's chips. Links only navigate and offer files, which reach
 * the deck or a tool's inputs once `confirmLinkFiles` calls back. Services and chips can start a
 * job at once through the runner, and fall back to the deck or the tool's page when they can't.
 * `tool()` resolves slugs against the loaded catalogue, so a link or Service that comes before the
 * catalogue finds no tool.
 */
#include "appmodel.h"

#include "config.h"
#include "runner.h"
#include "session.h"
#include "sharedinstance.h"
#include "texts.h"

#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>

// The shell logs its requests here too; the routing below is the model's half of them.
Q_LOGGING_CATEGORY(lcShell, "lumaro.shell", QtWarningMsg)

AppModel &AppModel::shared()
{
    return SharedInstance<AppModel>::get("AppModel");
}

void AppModel::setShared(AppModel *model)
{
    SharedInstance<AppModel>::set(model);
}

AppModel *AppModel::create(QQmlEngine *, QJSEngine *)
{
    AppModel *model = &shared();
    // The process owns the model; the engine must never delete it.
    QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    return model;
}

QAbstractListModel *AppModel::jobsModel() const
{
    // The runner is the process's too; QML reads it and never owns it.
    QJSEngine::setObjectOwnership(&m_runner, QJSEngine::CppOwnership);
    return &m_runner;
}

// Order is preference: `runService` stops at the first slug whose tool is in the catalogue and
// takes the whole selection.
const QStringList &AppModel::serviceCompressSlugs()
{
    static const QStringList slugs { "compress-pdf", "compress-image", "compress-video", "compress-audio",
                                     "compress-office" };
    return slugs;
}

const QStringList &AppModel::serviceToPDFSlugs()
{
    static const QStringList slugs { "jpg-to-pdf",      "heic-to-pdf",       "tiff-to-pdf",  "word-to-pdf",
                                     "excel-to-pdf",    "powerpoint-to-pdf", "iwork-to-pdf", "odt-to-pdf",
                                     "markdown-to-pdf", "html-to-pdf",       "epub-to-pdf",  "email-to-pdf",
                                     "cad-to-pdf",      "code-to-pdf" };
    return slugs;
}

QList<QUrl> AppModel::linkFiles(const QUrl &url)
{
    // A link can come from any web page, so it may only name files that exist as they
    // are: no folders, no relative paths that would resolve against our own folder.
    QList<QUrl> files;
    const QUrlQuery query(url);
    for (const QString &path : query.allQueryItemValues(QStringLiteral("path"), QUrl::FullyDecoded)) {
        if (path.isEmpty() || !QDir::isAbsolutePath(path))
            continue;
        // The file checked, shown to the user and added is the one the path finally
        // leads to: a symbolic link named "report.pdf" may point anywhere.
        const QFileInfo info(QDir::cleanPath(path));
        // The canonical path is empty when the file doesn't exist or a link dangles, so the check
        // below drops both; `isFile()` then drops folders.
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty() && QFileInfo(resolved).isFile())
            files.append(QUrl::fromLocalFile(resolved));
    }
    return files;
}

// True means the address was recognised, not that something opened: an unknown tool slug still
// gives true. False is for another scheme, an empty host or a host not handled below.
bool AppModel::handleURL(const QUrl &url)
{
    if (url.scheme().isEmpty() || url.scheme() != appURLScheme())
        return false;
    const QString host = url.host();
    if (host.isEmpty())
        return false;

    if (host == QLatin1String("tool")) {
        // The slug is the first path part, else the "slug" item: with host "tool", both the path
        // "/compress-pdf" and the query "slug=compress-pdf" give "compress-pdf".
        const QStringList components = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString slug = !components.isEmpty()
            ? components.first()
            : QUrlQuery(url).queryItemValue(QStringLiteral("slug"), QUrl::FullyDecoded);
        const std::optional<Tool> found = tool(slug);
        if (!found)
            return true;
        showMainWindow();
        // Assigning a section has side effects even when the value stays the same, hence the test
        // first.
        if (m_section != Section::home)
            setSection(Section::home);
        openToolPage(*found);
        QList<QUrl> taken;
        for (const QUrl &file : linkFiles(url)) {
            if (Suggestions::takes(*found, file))
                taken.append(file);
        }
        // The answer may come long after this returns, so the callback holds a guarded pointer to
        // the model and its own copy of the tool, which a catalogue reload can't change.
        if (!taken.isEmpty() && confirmLinkFiles) {
            QPointer<AppModel> self(this);
            const Tool target = *found;
            confirmLinkFiles(taken, [self, target](const QList<QUrl> &files) {
                if (self)
                    self->m_runner.addInputs(files, target);
            });
        }
        return true;
    }
    if (host == QLatin1String("files") || host == QLatin1String("recent")) {
        showMainWindow();
        setPath({});
        setSection(host == QLatin1String("files") ? Section::files : Section::recent);
        return true;
    }
    if (host == QLatin1String("open")) {
        const QList<QUrl> files = linkFiles(url);
        showMainWindow();
        if (!files.isEmpty() && confirmLinkFiles) {
            QPointer<AppModel> self(this);
            confirmLinkFiles(files, [self](const QList<QUrl> &accepted) {
                if (self)
                    self->addFiles(accepted);
            });
        }
        return true;
    }
    return false;
}

void AppModel::showMainWindow()
{
    // The opener brings up the window there is, or makes it anew after it was closed.
    if (showWindow)
        showWindow();
    if (activate)
        activate();
}

// Folders and addresses that aren't local files are dropped first, and the choice of tool looks
// only at what remains.
void AppModel::runService(ServiceKind kind, const QList<QUrl> &given)
{
    QList<QUrl> files;
    for (const QUrl &file : given) {
        if (file.isLocalFile() && !QFileInfo(file.toLocalFile()).isDir())
            files.append(file);
    }
    if (files.isEmpty()) {
        qCInfo(lcShell, "service: nothing to do");
        return;
    }

    std::optional<Tool> chosen;
    for (const QString &slug : kind == ServiceKind::compress ? serviceCompressSlugs() : serviceToPDFSlugs()) {
        const std::optional<Tool> candidate = tool(slug);
        // One tool must take the whole selection in one run: with three files, a tool whose
        // `maxFiles` is 1 is passed over even if it takes each of them. A mixed selection that no
        // candidate takes goes to the deck.
        if (candidate && candidate->maxFiles >= files.size() && Suggestions::takesAll(*candidate, files)) {
            chosen = candidate;
            break;
        }
    }
    if (!chosen) {
        qCInfo(lcShell, "service: %d files to the deck", int(files.size()));
        showMainWindow();
        addFiles(files);
        return;
    }

    showMainWindow();
    if (m_section != Section::home)
        setSection(Section::home);
    setPath({ *chosen });
    // Inputs and waiting files left from earlier use of this tool are cleared first, otherwise
    // they would join this run.
    m_runner.setInputs(chosen->slug, {});
    m_runner.setWaiting(chosen->slug, {});
    m_runner.addInputs(files, *chosen);
    // Runs what the runner holds after `addInputs`, or the filtered files themselves if it holds
    // none for this slug.
    QList<QUrl> inputs = m_runner.inputs().value(chosen->slug);
    if (inputs.isEmpty())
        inputs = files;
    const OptionValues noValues;
    m_runner.start(*chosen, inputs, noValues, m_session.bearer(), std::nullopt);
    qCInfo(lcShell, "service: %s runs %d files with %d option values", qPrintable(chosen->slug),
           int(m_runner.jobs().constFirst().inputs.size()), int(noValues.size()));
}

void AppModel::startBarJob(const ConvertTarget &target, const Tool &tool)
{
    QList<QUrl> files;
    for (const QUrl &file : m_staged) {
        if (Suggestions::takes(tool, file))
            files.append(file);
    }
    // The limit is at least 1, so a per-run limit of 0 still sends one file. With a limit of 5 and
    // eight matching files, the first five in deck order go and the rest stay staged.
    const qint64 limit = std::max<qint64>(1, m_runner.perRunLimit(tool));
    if (files.size() > limit)
        files = files.mid(0, limit);
    if (files.isEmpty())
        return;

    // Tools with an editor skip this check. Others need a signed-in session unless `localSlugs`
    // names them; without one, the tool's page opens and no job starts.
    if (!tool.editor.value_or(false)) {
        const bool local = localSlugs && localSlugs().contains(tool.slug);
        if (!local && m_session.state() != Session::State::signedIn) {
            openToolPage(tool);
            return;
        }
    }

    setSelected(tool);
    // Replaces the whole map, so it holds just this run's count, taken after the cut to the limit.
    setBarSent({ { tool.slug, qint64(files.size()) } });
    const QString title = Texts::tr("To %1").arg(target.label);
    m_runner.start(tool, files, target.options, m_session.bearer(), title);
    if (!m_runner.jobs().isEmpty()) {
        // The runner lists its jobs newest first, so the one just started is at the front.
        const QUuid id = m_runner.jobs().constFirst().id;
        setBarJob(id);
        // Changes a copy and hands it to the setter, which notifies the views; earlier jobs keep
        // their titles.
        QMap<QUuid, QString> titles = m_jobTitles;
        titles.insert(id, title);
        setJobTitles(titles);
    }
}
