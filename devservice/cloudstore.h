#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One account's cloud file store on disk: an index (folders and file records) and one
// blob per file, named by its generated id. Nothing a client sends ever becomes part
// of a path here; names live only in the index. The index is read on every request
// and rewritten atomically, so a failed write leaves the previous state intact.
class CloudStore {
public:
    struct Folder {
        QString id;
        QString name;
        QString parent; // empty at the top level
        QString space; // empty for the personal space
    };

    struct File {
        QString id;
        QString name;
        QString type;
        QString createdAt;
        QString folder;
        QString space;
        qint64 size = 0;
        bool trashed = false;
    };

    explicit CloudStore(const QString &root);

    // Reads the index; a store that has never been written is empty. False when the
    // index exists but cannot be read, in which case nothing may be written either.
    bool load();

    std::optional<Folder> folder(const QString &id) const;
    QList<Folder> folders(const QString &space, const QString &parent) const;
    QList<File> files(const QString &space, const QString &folder) const;
    // Folders and live files whose names contain the query (any case), anywhere below
    // the given folder (the whole space when it is empty).
    QList<Folder> searchFolders(const QString &space, const QString &under, const QString &query) const;
    QList<File> searchFiles(const QString &space, const QString &under, const QString &query) const;
    // The folders from the top of the space down to and including the given one.
    QList<Folder> crumbs(const QString &id) const;

    // Live (not trashed) files only.
    std::optional<File> file(const QString &id) const;
    qint64 used() const;

    std::optional<File> addFile(const QString &name, const QString &type, const QString &space, const QString &folder,
                                const QByteArray &bytes);
    // Adds the file at that path by moving it into the store (best on the same file
    // system); on failure the file stays where it was.
    std::optional<File> takeFile(const QString &name, const QString &type, const QString &space, const QString &folder,
                                 const QString &path);
    // Where a live file's bytes are, for reading; empty for an unknown id.
    QString blobFile(const QString &id) const;
    bool trash(const QString &id);
    std::optional<Folder> addFolder(const QString &name, const QString &space, const QString &parent);

    // Ids this store hands out: also the only shape an id from a request may have.
    static QString newId();
    static bool isWellFormedId(const QString &id);

private:
    bool save() const;
    QString blobPath(const QString &id) const;
    bool isBelow(const QString &folderId, const QString &ancestor) const;

    QString m_root;
    QList<Folder> m_folders;
    QList<File> m_files;
};
