#include "temporaryfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
    }
    ::flock(m_lock, LOCK_SH);
}

TemporaryFiles::~TemporaryFiles()
{
    if (m_lock >= 0)
        ::close(m_lock);
}
