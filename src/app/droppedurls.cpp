/*
 * Turns each item into a URL, skips those without an absolute local path, and cleans paths before
 * comparing, so /a/../b and /b count once.
 */
#include "droppedurls.h"

#include <QDir>

QList<QUrl> droppedURLs(const QVariant &urls)
{
    QList<QUrl> files;
    for (const QVariant &item : urls.toList()) {
        const QUrl url = item.typeId() == QMetaType::QUrl ? item.toUrl() : QUrl(item.toString());
        if (!url.isLocalFile() || !QDir::isAbsolutePath(url.toLocalFile()))
            continue;
        const QUrl file = QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
        if (!files.contains(file))
            files.append(file);
    }
    return files;
}
