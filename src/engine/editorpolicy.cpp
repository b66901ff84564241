#include "editorpolicy.h"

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
    QString name = suggested;
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(cut + 1);
    QString kept;
    for (const QChar c : name) {
        if (c.category() != QChar::Other_Control)
            kept.append(c);
    }
    if (kept.isEmpty() || kept == QLatin1String(".") || kept == QLatin1String(".."))
        return QStringLiteral("download");
    return kept;
}

QString uniqueDownloadPath(const QString &folder, const QString &name,
                           const std::function<bool(const QString &)> &taken)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(name);
    // A leading dot starts a hidden file's name, not an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2; taken(candidate); ++n)
        // One pass over the pattern: a name may itself hold "%1".
        candidate = dir.filePath(QStringLiteral("%1 %2%3").arg(stem, QString::number(n), extension));
    return candidate;
}

HandOver handOver(qint64 totalBytes)
{
    if (totalBytes <= 0)
        return HandOver::Nothing;
    return totalBytes > handOverLimit ? HandOver::TooLarge : HandOver::Send;
}

}
