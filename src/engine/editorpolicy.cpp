#include "editorpolicy.h"
#include "filenames.h"

#include "externalopener.h"

#include <QDir>

namespace {

bool isWeb(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int defaultPort(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

int effectivePort(const QUrl &url)
{
    return url.port(defaultPort(url));
}

}

namespace EditorPolicy {

Navigation navigation(const QUrl &url, bool mainFrame, bool other, const QUrl &page)
{
    if (url.isEmpty() || !url.isValid())
        return Navigation::Cancel;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("blob") || scheme == QLatin1String("data") || scheme == QLatin1String("about"))
        return Navigation::Allow;
    // A frame may go anywhere on the web; an address the view cannot show itself would
    // be handed to the desktop, so it takes the main frame's road to the filter.
    if (!mainFrame && isWeb(url))
        return Navigation::Allow;
    // Missing hosts compare equal, so two host-less addresses of one path stay too.
    const bool sameHost = url.host() == page.host();
    if (sameHost && url.path() == page.path())
        return Navigation::Allow;
    if (other && sameHost)
        return Navigation::Allow;
    return Navigation::OpenOutside;
}

Popup popup(const QUrl &url, const QUrl &page)
{
    if (url.isEmpty() || !url.isValid())
        return Popup::Ignore;
    if (url.host() == page.host() || url.scheme() == QLatin1String("blob"))
        return Popup::LoadHere;
    return Popup::OpenOutside;
}

bool isOpenableOutside(const QUrl &url)
{
    // The desktop opener's own rule, so that an editor never offers what it would drop.
    return ExternalOpener::allows(url);
}

bool isSameOrigin(const QUrl &url, const QUrl &page)
{
    return isWeb(url) && url.scheme() == page.scheme() && !url.host().isEmpty() && url.host() == page.host()
        && effectivePort(url) == effectivePort(page);
}

QString originText(const QUrl &page)
{
    QUrl origin;
    origin.setScheme(page.scheme());
    origin.setHost(page.host());
    if (page.port() != -1 && page.port() != defaultPort(page))
        origin.setPort(page.port());
    return origin.toString(QUrl::FullyEncoded);
}

QString filteredToken(const std::optional<QString> &token)
{
    QString kept;
    if (!token)
        return kept;
    for (const QChar c : *token) {
        if (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')
            kept.append(c);
    }
    return kept;
}

QString safeDownloadName(const QString &suggested)
{
    const qsizetype cut = std::max(suggested.lastIndexOf(u'/'), suggested.lastIndexOf(u'\\'));
    return FileNames::clean(suggested.mid(cut + 1), QStringLiteral("download"));
}

QString uniqueDownloadPath(const QString &folder, const QString &name,
                           const std::function<bool(const QString &)> &taken)
{
    return FileNames::freePath(folder, name, taken);
}

HandOver handOver(qint64 totalBytes)
{
    if (totalBytes <= 0)
        return HandOver::Nothing;
    return totalBytes > handOverLimit ? HandOver::TooLarge : HandOver::Send;
}

}
