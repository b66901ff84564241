#include "temporaryfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record holds the part's path and a line end, which tells a whole record from one
// cut short.
constexpr qint64 recordMaxBytes = 8192;

// Whether `path` is a part file that an earlier process of ours left: named as parts
// are, a file of this user's (never a link) and older than this process.
bool isLeftoverPart(const QByteArray &path, const QDateTime &started)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (!path.startsWith('/') || path.contains('\0') || slash < 0)
        return false;
    const QByteArray name = path.mid(slash + 1);
    if (!name.startsWith(PartRecord::prefix()) || name.size() == PartRecord::prefix().size())
        return false;
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
        return false;
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return modified < started.toMSecsSinceEpoch();
}

}

const QStringList &TemporaryFiles::prefixes()
{
    static const QStringList list { QStringLiteral("lm-upload-"), QStringLiteral("lm-result-"),
                                    QStringLiteral("lm-cloud-"),  QStringLiteral("lm-native-"),
                                    QStringLiteral("lm-out-"),    QStringLiteral("lm-saving-") };
    return list;
}

TemporaryFiles::TemporaryFiles(const QDateTime &started, const QString &lockFolder)
{
    QString folder = lockFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("lumaro-instances.lock")));
    m_lock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock < 0)
        return;
    // Alone only when no other instance holds its shared lock.
    if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
        QStringList patterns;
        for (const QString &prefix : prefixes())
            patterns.append(prefix + QLatin1Char('*'));
        const QDir temp = QDir::temp();
        const QFileInfoList items = temp.entryInfoList(
            patterns, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo &item : items) {
            // Only what an earlier process made; a link is removed, never followed.
            if (item.lastModified() >= started || item.ownerId() != ::getuid())
                continue;
            const bool gone = item.isDir() && !item.isSymLink() ? QDir(item.absoluteFilePath()).removeRecursively()
                                                                : QFile::remove(item.absoluteFilePath());
            if (gone)
                m_removed.append(item.fileName());
        }
        removeLeftoverParts(started);
    }
    ::flock(m_lock, LOCK_SH);
}

QString TemporaryFiles::partRecordsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Lumaro/parts"));
}

void TemporaryFiles::removeLeftoverParts(const QDateTime &started)
{
    const QDir records(partRecordsFolder());
    const QFileInfoList entries = records.entryInfoList({ QStringLiteral("*.part") }, QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || entry.lastModified() >= started)
            continue;
        QFile record(entry.absoluteFilePath());
        if (!record.open(QIODevice::ReadOnly))
            continue;
        QByteArray path = record.read(recordMaxBytes);
        record.close();
        if (path.endsWith('\n')) {
            path.chop(1);
            // A folder that is not there (a disk not plugged in now) may be back for a
            // later start, with the part still on it.
            const QByteArray folder = path.left(path.lastIndexOf('/'));
            struct stat info { };
            if (!folder.isEmpty() && ::stat(folder.constData(), &info) != 0 && errno == ENOENT)
                continue;
            if (isLeftoverPart(path, started) && ::unlink(path.constData()) == 0)
                m_removedParts.append(QFile::decodeName(path));
        }
        record.remove();
    }
}

PartRecord::PartRecord(const QByteArray &path)
{
    const QString folder = TemporaryFiles::partRecordsFolder();
    if (!QDir().mkpath(folder))
        return;
    // Without a record the copy still goes on; only a kill would leave its part behind.
    const QByteArray record = QFile::encodeName(
        QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part")));
    const int fd = ::open(record.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray line = path + '\n';
    const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size();
    ::close(fd);
    if (written)
        m_record = record;
    else
        ::unlink(record.constData());
}

PartRecord::~PartRecord()
{
    if (!m_record.isEmpty())
        ::unlink(m_record.constData());
}

TemporaryFiles::~TemporaryFiles()
{
    if (m_lock >= 0)
        ::close(m_lock);
}
