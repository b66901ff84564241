/*
 * Stands in for the web engine from launch on and forwards to the real parts once their module is
 * loaded. The first start() makes the only load attempt and marks it settled even when nothing
 * came back; later calls just start the existing parts. The forwarding methods check for the parts
 * first, since there are none before loading, after a failed load or after close().
 */
#include "deferredweb.h"

#include "apierror.h"
#include "appshell.h"
#include "failuremessages.h"

#include <QDir>
#include <QLibrary>

#include <QCoroSignal>

DeferredWeb::DeferredWeb(WebParts::Setup setup, Load load, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_load(std::move(load))
{
}

DeferredWeb::~DeferredWeb()
{
    close();
}

std::unique_ptr<WebParts> DeferredWeb::loadModule(const QString &programFolder, const WebParts::Setup &setup)
{
    const QString name = QString::fromLatin1(webPartsFileName);
    QStringList places { programFolder + QLatin1Char('/') + name };
#ifdef LUMARO_WEB_MODULE_DIR
    places.append(QDir::cleanPath(programFolder + QStringLiteral("/" LUMARO_WEB_MODULE_DIR "/") + name));
#endif
    QString errors;
    for (const QString &place : places) {
        if (!QFileInfo::exists(place))
            continue;
        // Never unloaded: its objects and the web engine live as long as the process.
        QLibrary library(place);
        const auto make = reinterpret_cast<MakeWebParts>(library.resolve(makeWebPartsName));
        // A resolved maker ends the search, even if it returns null. A file that does not load or
        // lacks the symbol adds its error text, and the next place is tried.
        if (make)
            return std::unique_ptr<WebParts>(make(setup));
        errors += QLatin1Char('\n') + library.errorString();
    }
    qCWarning(lcShell, "The web engine's module could not be loaded from %s:%s", qPrintable(places.join(u", ")),
              qPrintable(errors.isEmpty() ? QStringLiteral(" no such file") : errors));
    return nullptr;
}

void DeferredWeb::start()
{
    if (!m_settled) {
        m_parts = m_load(m_setup);
        m_settled = true;
        // Emitted after both members are set, so a waitReady() that it resumes sees the final
        // result.
        emit loadSettled();
    }
    if (m_parts)
        m_parts->start();
}

void DeferredWeb::openEditor(const Tool &tool, const QList<QUrl> &files)
{
    start();
    if (m_parts)
        m_parts->openEditor(tool, files);
}

void DeferredWeb::close()
{
    // m_settled stays true, so a start() after this does not load the module again.
    m_parts.reset();
}

QCoro::Task<> DeferredWeb::waitReady()
{
    // The signal comes once, so waiting for it after loading has settled would hang.
    if (!m_settled)
        co_await qCoro(this, &DeferredWeb::loadSettled);
    if (m_parts)
        co_await m_parts->engine().waitReady();
}

QSet<QString> DeferredWeb::tools() const
{
    return m_parts ? m_parts->engine().tools() : QSet<QString>();
}

QCoro::Task<QList<QUrl>> DeferredWeb::run(Tool tool, QList<QUrl> inputs, OptionValues values, QString jobId,
                                          std::optional<QString> token, std::function<void(double)> progress)
{
    // Routing only sends runs of tools the engine lists, which it cannot without the
    // parts; should one come anyway, the engine is missing, which the server covers.
    if (!m_parts)
        throw APIError::tool(QStringLiteral("engine"), FailureMessages::message(QStringLiteral("engine"), {}));
    QCoro::Task<QList<QUrl>> running = m_parts->engine().run(tool, inputs, values, jobId, token, progress);
    co_return co_await std::move(running);
}

void DeferredWeb::cancel(QString jobId)
{
    if (m_parts)
        m_parts->engine().cancel(jobId);
}
