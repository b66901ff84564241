#include "files.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>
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

namespace {

QString byteCountIn(qint64 bytes, double base)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    const double size = std::abs(double(bytes));
    if (size == 1)
        return sign + QStringLiteral("1 byte");
    if (size < 1000)
        return sign + QString::number(qint64(size)) + QStringLiteral(" bytes");
    // Kilobytes are whole, megabytes have one decimal, larger units two; a unit whose
    // rounded figure reaches 1000 gives way to the next one.
    static const char *const units[] = { "KB", "MB", "GB", "TB", "PB", "EB" };
    double value = size / base;
    for (int unit = 0;; ++unit) {
        const int decimals = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
        const double scale = std::pow(10.0, decimals);
        const double rounded = std::round(value * scale) / scale;
        if (rounded < 1000 || unit == 5) {
            QString number = QString::number(rounded, 'f', decimals);
            if (number.contains(QLatin1Char('.'))) {
                while (number.endsWith(QLatin1Char('0')))
                    number.chop(1);
                if (number.endsWith(QLatin1Char('.')))
                    number.chop(1);
            }
            return sign + number + QLatin1Char(' ') + QLatin1String(units[unit]);
        }
        value /= base;
    }
}

}

QString byteCountText(qint64 bytes)
{
    return byteCountIn(bytes, 1000);
}

QString binaryByteCountText(qint64 bytes)
{
    return byteCountIn(bytes, 1024);
}

QList<QUrl> withoutRepeats(const QList<QUrl> &files)
{
    QSet<QUrl> seen;
    seen.reserve(files.size());
    QList<QUrl> kept;
    kept.reserve(files.size());
    for (const QUrl &file : files) {
        if (!seen.contains(file)) {
            seen.insert(file);
            kept.append(file);
        }
    }
    return kept;
}
