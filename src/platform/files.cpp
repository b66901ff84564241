#include "files.h"

#include "systemlocale.h"
#include "texts.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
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

Rename renameNoReplace(const QByteArray &from, const QByteArray &to, int *error)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Rename::done;
    *error = errno;
    if (*error == EEXIST)
        return Rename::taken;
    if (*error != EINVAL && *error != ENOSYS && *error != ENOTSUP)
        return Rename::failed;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return Rename::done;
    }
    *error = errno;
    return *error == EEXIST ? Rename::taken : Rename::failed;
}

namespace {

// One sentence per unit, so each language writes its own ("Ko" in French).
const char *const unitSentences[] = {
    QT_TRANSLATE_NOOP("Lumaro", "%1 KB"), QT_TRANSLATE_NOOP("Lumaro", "%1 MB"), QT_TRANSLATE_NOOP("Lumaro", "%1 GB"),
    QT_TRANSLATE_NOOP("Lumaro", "%1 TB"), QT_TRANSLATE_NOOP("Lumaro", "%1 PB"), QT_TRANSLATE_NOOP("Lumaro", "%1 EB"),
};

QString byteCountIn(qint64 bytes, double base)
{
    if (bytes == 0)
        return Texts::tr("Zero KB");
    // Digits, decimal mark and minus sign follow the interface's language, not the
    // formatting locale: "2,6 Mo" sits in a French sentence, "2.6 MB" in an English one.
    const QLocale locale(SystemLocale::interfaceLanguage());
    const double size = std::abs(double(bytes));
    // The one count that is singular in both languages; zero reads "Zero KB" above.
    if (size == 1)
        return Texts::tr("%1 byte").arg(locale.toString(bytes));
    if (size < 1000)
        return Texts::tr("%1 bytes").arg(locale.toString(bytes));
    // Kilobytes are whole, megabytes have one decimal, larger units two, without
    // trailing zeros; a unit whose rounded figure reaches 1000 gives way to the next one.
    double value = size / base;
    for (int unit = 0;; ++unit) {
        int decimals = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
        qint64 scaled = std::llround(value * std::pow(10.0, decimals));
        if (scaled < 1000 * std::llround(std::pow(10.0, decimals)) || unit == 5) {
            while (decimals > 0 && scaled % 10 == 0) {
                scaled /= 10;
                --decimals;
            }
            const double figure = double(scaled) / std::pow(10.0, decimals) * (bytes < 0 ? -1 : 1);
            return Texts::tr(unitSentences[unit]).arg(locale.toString(figure, 'f', decimals));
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
