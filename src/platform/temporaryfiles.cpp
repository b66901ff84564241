#include "temporaryfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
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

// A record is locked by the copy whose part it names for as long as that part exists,
// so that a start elsewhere can tell a part being written from one a killed copy left.
// The lock is an open file description lock: it belongs to the descriptor that took it,
// so two copies in one process exclude each other and closing another descriptor of the
// record drops nothing (a process-wide record lock would do both); on NFS the client
// takes it on the server, where a start on another machine with the same home sees it,
// while flock() stays on its own machine on some mounts and systems; and it goes with
// the process that held it (on NFS when that machine's lease runs out or it restarts),
// so a crash's record is cleaned as before. A lock file of host name and process id
// (QLockFile) would not do: another machine can only judge such a lock by its age, so a
// long copy would lose its part and a crash's part would wait.
bool lockRecord(int fd, short type)
{
    struct flock lock { };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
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
    // The lock lies beside what the start removes, so that every instance of this user
    // that shares the temporary folder shares it, whatever its runtime folder (a shell
    // with no login session, a test session with one of its own): a start that went by
    // the runtime folder could take itself to be alone and remove the folders a running
    // instance was saving a job's results into. Hidden, and named for the user, since
    // the temporary folder is everyone's.
    QString path;
    if (!lockFolder.isEmpty()) {
        QDir().mkpath(lockFolder);
        path = QDir(lockFolder).filePath(QStringLiteral("lumaro-instances.lock"));
    } else {
        path = QDir::temp().filePath(QStringLiteral(".lumaro-instances-%1.lock").arg(::getuid()));
    }
    // Never a link another user left there, nor a file of theirs.
    m_lock = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat owner { };
    if (m_lock >= 0 && (::fstat(m_lock, &owner) != 0 || owner.st_uid != ::getuid())) {
        ::close(m_lock);
        m_lock = -1;
    }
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
        const QByteArray name = QFile::encodeName(entry.absoluteFilePath());
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        const auto closeRecord = qScopeGuard([fd] { ::close(fd); });
        // Held by a copy still writing its part; a lock that cannot be asked about at
        // all is taken as held too.
        if (!lockRecord(fd, F_RDLCK))
            continue;
        QFile record;
        QByteArray path;
        if (record.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            path = record.read(recordMaxBytes);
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
        ::unlink(name.constData());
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
    // Locked before it names anything: a start that finds it unlocked finds it empty,
    // and an empty record removes no part. A record that cannot be held is not left,
    // since another start could take the part for a killed copy's.
    const QByteArray line = path + '\n';
    if (!lockRecord(fd, F_WRLCK) || ::write(fd, line.constData(), size_t(line.size())) != line.size()) {
        ::unlink(record.constData());
        ::close(fd);
        return;
    }
    m_record = record;
    m_fd = fd;
}

PartRecord::~PartRecord()
{
    if (m_fd < 0)
        return;
    ::unlink(m_record.constData());
    ::close(m_fd);
}

TemporaryFiles::~TemporaryFiles()
{
    if (m_lock >= 0)
        ::close(m_lock);
}
