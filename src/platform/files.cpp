#include "files.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

qint64 fileSize(const QUrl &url)
{
    if (!url.isLocalFile())
        return 0;
    const QFileInfo info(url.toLocalFile());
    if (!info.exists() || !info.isFile())
        return 0;
    return info.size();
}

qint64 fileNameMaxBytes(const QString &folder)
{
    constexpr qint64 fallback = 255;
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? qint64(limit) : fallback;
}
