/*
 * Passes web and mail addresses and saved files to the desktop through one process-wide opener.
 * While none is registered, shared() answers a do-nothing opener, so callers need no null check.
 * DesktopOpener tests an address with allows() first; file paths skip that test and go to
 * revealInFileManager.
 */
#include "externalopener.h"
#include "reveal.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOpener, "lumaro.opener", QtWarningMsg)

namespace {

class NoOpener : public ExternalOpener {
public:
    void openURL(const QUrl &url) override { qCDebug(lcOpener) << "no opener for" << url.scheme(); }
    void revealFile(const QString &) override { }
};

NoOpener g_none;
ExternalOpener *g_shared = nullptr;

}

ExternalOpener &ExternalOpener::shared()
{
    return g_shared ? *g_shared : g_none;
}

void ExternalOpener::setShared(ExternalOpener *opener)
{
    // The pointer is not owned; null brings the do-nothing opener back.
    g_shared = opener;
}

void ExternalOpener::revealFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        revealFile(path);
}

bool ExternalOpener::allows(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    // QUrl keeps schemes in lower case, so "HTTPS" matches too.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    // A mail address has no host: the recipient is the path, so "mailto:?subject=x" is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return false;
}

void DesktopOpener::openURL(const QUrl &url)
{
    if (!allows(url)) {
        qCDebug(lcOpener) << "not opening a" << url.scheme() << "address";
        return;
    }
    if (!QDesktopServices::openUrl(url))
        qCDebug(lcOpener) << "the desktop did not open a" << url.scheme() << "address";
}

void DesktopOpener::revealFile(const QString &path)
{
    revealInFileManager(QUrl::fromLocalFile(path));
}

void DesktopOpener::revealFiles(const QStringList &paths)
{
    QList<QUrl> files;
    for (const QString &path : paths)
        files.append(QUrl::fromLocalFile(path));
    revealInFileManager(files);
}
