/*
 * Works out what a deck's cards show from the values passed in: the size line, the extension
 * badge, the order badges and the total size. The functions keep no state.
 */
#include "deckcards.h"

#include "files.h"
#include "texts.h"
#include "toolgroups.h"

#include <QFileInfo>
#include <QLocale>

namespace DeckCards {

QString subtitle(const QString &sizeText, std::optional<int> pages)
{
    if (!pages || *pages < 1)
        return sizeText;
    if (*pages == 1)
        return Texts::tr("%1 · 1 page").arg(sizeText);
    return Texts::tr("%1 · %2 pages").arg(sizeText, QLocale().toString(*pages));
}

QString badgeText(const QUrl &url)
{
    // Only the part after the last dot counts: "a.tar.gz" gives "GZ".
    return QFileInfo(url.path()).suffix().left(4).toUpper();
}

QString badgeFamily(const QUrl &url)
{
    return ToolLooks::extensionFamily(QFileInfo(url.path()).suffix());
}

bool showsOrder(qsizetype deckCount, const std::optional<Tool> &tool,
                const std::function<bool(const Tool &)> &orderMatters)
{
    if (deckCount < 2 || !tool)
        return false;
    // Calling an empty std::function throws, so it is tested first.
    return orderMatters && orderMatters(*tool);
}

qint64 deckBytes(const QList<QUrl> &deck)
{
    qint64 total = 0;
    for (const QUrl &url : deck)
        total += fileSize(url);
    return total;
}

}
