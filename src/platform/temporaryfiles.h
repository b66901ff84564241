#pragma once

#include <QDateTime>
#include <QStringList>

// This app's place among its running instances, and the clean-up of what earlier
// processes left in the shared temporary folder (a crash, a power cut, a kill).
//
// Each instance holds a shared lock for its life. At start, an instance that finds no
// other one holding it removes the app's own temporary items (by their prefixes only)
// that are older than its own start, and the part files that killed copies left among
// the user's files (those recorded by `PartRecord` alone, and only where no copy holds the
// record: another machine sharing the data folder may be writing them); with another
// instance running nothing is removed, since those files may be in use.
class TemporaryFiles {
public:
    // The prefixes of the app's temporary files and folders.
    static const QStringList &prefixes();

    // `started` is when this process started; `lockFolder` holds the instances' lock
    // (the temporary folder when empty).
    explicit TemporaryFiles(const QDateTime &started, const QString &lockFolder = QString());
    ~TemporaryFiles();
    TemporaryFiles(const TemporaryFiles &) = delete;
    TemporaryFiles &operator=(const TemporaryFiles &) = delete;

    // What the start removed, as names in the temporary folder.
    const QStringList &removed() const { return m_removed; }
    // The part files of killed copies that the start removed, as paths.
    const QStringList &removedParts() const { return m_removedParts; }

    // Where the names of part files being written are recorded.
    static QString partRecordsFolder();

private:
    void removeLeftoverParts(const QDateTime &started);

    int m_lock = -1;
    QStringList m_removed;
    QStringList m_removedParts;
};

// A hidden part file written among the user's own files, on a file system that makes no
// unnamed files (FAT, exFAT, NFS). Its name is recorded outside the user's folders
// before the part is made, the record held while this lives and forgotten when this goes,
// after the part took its final name or was removed; a part that a killed process left is
// removed at the next start.
class PartRecord {
public:
    // `path` is the part's absolute path; its name starts with `prefix()`.
    explicit PartRecord(const QByteArray &path);
    ~PartRecord();
    PartRecord(const PartRecord &) = delete;
    PartRecord &operator=(const PartRecord &) = delete;

    // How the names of part files start; the start removes nothing else.
    static QByteArray prefix() { return QByteArrayLiteral(".lm-part-"); }

private:
    QByteArray m_record;
    // Open, and locked, while the part exists.
    int m_fd = -1;
};
