#include "files.h"

#include <QFileInfo>

qint64 fileSize(const QUrl &url)
{
    if (!url.isLocalFile())
        return 0;
    const QFileInfo info(url.toLocalFile());
    if (!info.exists() || !info.isFile())
        return 0;
    return info.size();
}
