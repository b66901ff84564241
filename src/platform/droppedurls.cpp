/*
 * Filters by scheme and path text alone, without looking at the disk.
 */
#include "droppedurls.h"

QList<QUrl> droppedURLs(const QList<QUrl> &urls)
{
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url);
    }
    return files;
}
