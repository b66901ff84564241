/*
 * Keeps folder and file records in two lists that mirror a JSON index, with the bytes of each file
 * in a separate blob under its id. load() has to succeed before anything is changed, because
 * save() writes both lists in full and replaces the index with whatever they hold. A change edits
 * the lists, saves, and undoes the edit in memory when saving fails. Lookups are linear scans that
 * return copies, so a result stays valid after later changes.
 */
#include "cloudstore.h"

#include "privatefiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>

namespace {

const QString indexName = QStringLiteral("index.json");
const QString blobFolder = QStringLiteral("blobs");

// Orders names without regard to case and falls back to the exact value when they differ only in
// case, so "A.txt" comes before "a.txt" each time. Without the second step the two would be equal
// to std::sort, which doesn't keep the order of equals.
bool byName(const QString &a, const QString &b)
{
    const int order = QString::compare(a, b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

// The keys in both toJson() overloads are the ones load() reads back. A key changed on one side
// only would load as an empty or zero value, or fail the whole load in the case of "id".
QJsonObject toJson(const CloudStore::Folder &folder)
{
    return { { QStringLiteral("id"), folder.id },
             { QStringLiteral("name"), folder.name },
             { QStringLiteral("parent"), folder.parent },
             { QStringLiteral("space"), folder.space } };
}

QJsonObject toJson(const CloudStore::File &file)
{
    return { { QStringLiteral("id"), file.id },         { QStringLiteral("name"), file.name },
             { QStringLiteral("type"), file.type },     { QStringLiteral("createdAt"), file.createdAt },
             { QStringLiteral("folder"), file.folder }, { QStringLiteral("space"), file.space },
             { QStringLiteral("size"), file.size },     { QStringLiteral("trashed"), file.trashed } };
}

}

CloudStore::CloudStore(const QString &root)
    : m_root(root)
{
}

// Clears the lists first, so a second call rereads the index instead of adding to it. A failure
// midway leaves the records read so far in the lists, so a caller gives the store up on false.
bool CloudStore::load()
{
    m_folders.clear();
    m_files.clear();
    QFile index(QDir(m_root).filePath(indexName));
    if (!index.exists())
        return true;
    if (!index.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(index.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (const QJsonValue &value : object.value(QStringLiteral("folders")).toArray()) {
        const QJsonObject folder = value.toObject();
        const QString id = folder.value(QStringLiteral("id")).toString();
        if (!isWellFormedId(id))
            return false;
        m_folders.append({ id, folder.value(QStringLiteral("name")).toString(),
                           folder.value(QStringLiteral("parent")).toString(),
                           folder.value(QStringLiteral("space")).toString() });
    }
    for (const QJsonValue &value : object.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const QString id = file.value(QStringLiteral("id")).toString();
        // A file id becomes a file name in blobPath(). A badly shaped one fails the whole load
        // rather than being skipped, because a skipped record would vanish from the index at the
        // next save().
        if (!isWellFormedId(id))
            return false;
        m_files.append(
            { id, file.value(QStringLiteral("name")).toString(), file.value(QStringLiteral("type")).toString(),
              file.value(QStringLiteral("createdAt")).toString(), file.value(QStringLiteral("folder")).toString(),
              file.value(QStringLiteral("space")).toString(), file.value(QStringLiteral("size")).toInteger(),
              file.value(QStringLiteral("trashed")).toBool() });
    }
    return true;
}

bool CloudStore::save() const
{
    if (!PrivateFiles::makeFolder(m_root))
        return false;
    QJsonArray folders;
    for (const Folder &folder : m_folders)
        folders.append(toJson(folder));
    QJsonArray files;
    for (const File &file : m_files)
        files.append(toJson(file));
    const QJsonObject object { { QStringLiteral("folders"), folders }, { QStringLiteral("files"), files } };
    QSaveFile index(QDir(m_root).filePath(indexName));
    if (!index.open(QIODevice::WriteOnly))
        return false;
    // The result of write() needs no test of its own: QSaveFile remembers a write error and
    // commit() then fails, leaving the old index. restrict() comes after commit(), which puts a
    // new file in the place of the index.
    index.write(QJsonDocument(object).toJson());
    return index.commit() && PrivateFiles::restrict(index.fileName());
}

QString CloudStore::blobPath(const QString &id) const
{
    // The callers pass a fresh newId() or an id found among the loaded records, so this states a
    // precondition and is not a check of input.
    Q_ASSERT(isWellFormedId(id));
    return QDir(m_root).filePath(blobFolder + QLatin1Char('/') + id);
}

std::optional<CloudStore::Folder> CloudStore::folder(const QString &id) const
{
    for (const Folder &folder : m_folders) {
        if (folder.id == id)
            return folder;
    }
    return std::nullopt;
}

// Gives direct children only. Top-level folders store an empty parent, so an empty parent here
// lists the top of the space.
QList<CloudStore::Folder> CloudStore::folders(const QString &space, const QString &parent) const
{
    QList<Folder> result;
    for (const Folder &folder : m_folders) {
        if (folder.space == space && folder.parent == parent)
            result.append(folder);
    }
    std::sort(result.begin(), result.end(), [](const Folder &a, const Folder &b) { return byName(a.name, b.name); });
    return result;
}

QList<CloudStore::File> CloudStore::files(const QString &space, const QString &folder) const
{
    QList<File> result;
    for (const File &file : m_files) {
        // Trashed files keep their record in the index, so each read has to filter them out.
        if (!file.trashed && file.space == space && file.folder == folder)
            result.append(file);
    }
    std::sort(result.begin(), result.end(), [](const File &a, const File &b) { return byName(a.name, b.name); });
    return result;
}

// A folder counts as below itself, which lets searchFiles() find files directly in the starting
// folder; searchFolders() leaves that folder out with its own test. With c inside b inside a,
// isBelow(c, a) compares c, b and then a, and answers on the third step.
bool CloudStore::isBelow(const QString &folderId, const QString &ancestor) const
{
    if (ancestor.isEmpty())
        return true;
    // Walks up at most once per folder, so a damaged index with a parent loop ends.
    QString current = folderId;
    for (qsizetype step = 0; step <= m_folders.size() && !current.isEmpty(); ++step) {
        if (current == ancestor)
            return true;
        const auto found = folder(current);
        if (!found)
            return false;
        current = found->parent;
    }
    return false;
}

// An empty query is contained in every name, so it lists all folders below the given one.
QList<CloudStore::Folder> CloudStore::searchFolders(const QString &space, const QString &under,
                                                    const QString &query) const
{
    QList<Folder> result;
    for (const Folder &folder : m_folders) {
        if (folder.space == space && folder.id != under && isBelow(folder.id, under)
            && folder.name.contains(query, Qt::CaseInsensitive))
            result.append(folder);
    }
    std::sort(result.begin(), result.end(), [](const Folder &a, const Folder &b) { return byName(a.name, b.name); });
    return result;
}

QList<CloudStore::File> CloudStore::searchFiles(const QString &space, const QString &under, const QString &query) const
{
    QList<File> result;
    for (const File &file : m_files) {
        // The test is on the file's folder. A file at the top level has an empty folder, so it
        // matches only when "under" is empty as well.
        if (!file.trashed && file.space == space && isBelow(file.folder, under)
            && file.name.contains(query, Qt::CaseInsensitive))
            result.append(file);
    }
    std::sort(result.begin(), result.end(), [](const File &a, const File &b) { return byName(a.name, b.name); });
    return result;
}

QList<CloudStore::Folder> CloudStore::crumbs(const QString &id) const
{
    QList<Folder> result;
    QString current = id;
    // The size test ends the walk if parents form a loop. prepend() turns the upward walk into
    // top-down order: starting at c inside b inside a, the list grows from c to b, c and then a,
    // b, c.
    while (!current.isEmpty() && result.size() <= m_folders.size()) {
        const auto found = folder(current);
        if (!found)
            break;
        result.prepend(*found);
        current = found->parent;
    }
    return result;
}

std::optional<CloudStore::File> CloudStore::file(const QString &id) const
{
    for (const File &file : m_files) {
        if (file.id == id && !file.trashed)
            return file;
    }
    return std::nullopt;
}

// Adds up the sizes in the records and not those on disk, across all spaces, so a file stops
// counting as soon as it is trashed although its blob remains.
qint64 CloudStore::used() const
{
    qint64 total = 0;
    for (const File &file : m_files) {
        if (!file.trashed)
            total += file.size;
    }
    return total;
}

// The blob is stored before the record, so a saved index doesn't name a file whose bytes were
// never written. If the index can't be saved, the record and the blob are both taken back.
std::optional<CloudStore::File> CloudStore::addFile(const QString &name, const QString &type, const QString &space,
                                                    const QString &folder, const QByteArray &bytes)
{
    File file { newId(), name,  type,         QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
                folder,  space, bytes.size(), false };
    const QString path = blobPath(file.id);
    if (!PrivateFiles::makeFolder(QFileInfo(path).path()))
        return std::nullopt;
    QSaveFile blob(path);
    // The count is compared because write() can report fewer bytes than it was given; the chain
    // then stops before commit(), so a cut-off blob is not put in place.
    if (!blob.open(QIODevice::WriteOnly) || blob.write(bytes) != bytes.size() || !blob.commit()
        || !PrivateFiles::restrict(path))
        return std::nullopt;
    m_files.append(file);
    if (!save()) {
        m_files.removeLast();
        QFile::remove(path);
        return std::nullopt;
    }
    return file;
}

std::optional<CloudStore::File> CloudStore::takeFile(const QString &name, const QString &type, const QString &space,
                                                     const QString &folder, const QString &path)
{
    // The size has to be read here, while the file is still at its old path; the rename below
    // moves it away.
    File file { newId(),
                name,
                type,
                QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
                folder,
                space,
                QFileInfo(path).size(),
                false };
    const QString blob = blobPath(file.id);
    // QFile::rename() refuses to overwrite, so even a repeated id could not replace an existing
    // blob.
    if (!PrivateFiles::makeFolder(QFileInfo(blob).path()) || !QFile::rename(path, blob))
        return std::nullopt;
    m_files.append(file);
    if (!save()) {
        m_files.removeLast();
        QFile::rename(blob, path);
        return std::nullopt;
    }
    return file;
}

// Asks file() first, so a trashed id gives an empty path too and blobPath() sees only ids from the
// index.
QString CloudStore::blobFile(const QString &id) const
{
    return file(id) ? blobPath(id) : QString();
}

// Marks the record and leaves the blob on disk. False can mean an unknown id, a file already
// trashed or a failed save; a caller that must tell these apart looks the file up first, as
// DevService::fileById() does.
bool CloudStore::trash(const QString &id)
{
    for (File &file : m_files) {
        if (file.id == id && !file.trashed) {
            file.trashed = true;
            if (save())
                return true;
            file.trashed = false;
            return false;
        }
    }
    return false;
}

// Neither the name nor the parent is checked here; DevService::addFolder() does that before it
// calls.
std::optional<CloudStore::Folder> CloudStore::addFolder(const QString &name, const QString &space,
                                                        const QString &parent)
{
    Folder folder { newId(), name, parent, space };
    m_folders.append(folder);
    if (!save()) {
        m_folders.removeLast();
        return std::nullopt;
    }
    return folder;
}

// A UUID without braces is 36 hex digits and hyphens, so it passes isWellFormedId().
QString CloudStore::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The allowed set has no dot, slash or backslash, so an id is a single path segment and can't be
// "..". For example "a-1" passes, while "a.b" and an empty id fail.
bool CloudStore::isWellFormedId(const QString &id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    return std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'_';
    });
}
