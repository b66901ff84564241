#include "placement.h"

#include "fileerror.h"
#include "filenames.h"
#include "files.h"
#include "temporaryfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> unnamedCopies { true };

// The permissions of a file the user makes. Results are owner-only while they wait in
// the shared temporary folder; once saved among the user's files they get these, set on
// the placed file alone: a copy onto another file system takes a while, and the file it
// is read from stays in the shared folder meanwhile.
mode_t usualFileMode()
{
    static const mode_t mode = [] {
        // Read, not set and restored: umask() would race with files made on other threads.
        mode_t mask = 022;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            while (!status.atEnd()) {
                const QByteArray line = status.readLine();
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok)
                        mask = mode_t(value);
                    break;
                }
            }
        }
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

bool exists(const QByteArray &path)
{
    struct stat info { };
    return ::lstat(path.constData(), &info) == 0;
}

bool isWritableFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info { };
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(path.constData(), W_OK) == 0;
}

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

void identify(int fd, Placement::Placed *placed)
{
    struct stat info { };
    if (::fstat(fd, &info) == 0) {
        placed->device = quint64(info.st_dev);
        placed->inode = quint64(info.st_ino);
    }
}

int writeAll(int in, int out)
{
    QByteArray buffer(4 * 1024 * 1024, Qt::Uninitialized);
    if (::lseek(in, 0, SEEK_SET) < 0 && errno != ESPIPE)
        return errno;
    for (;;) {
        const ssize_t read = ::read(in, buffer.data(), size_t(buffer.size()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return read < 0 ? errno : 0;
        ssize_t written = 0;
        while (written < read) {
            const ssize_t n = ::write(out, buffer.constData() + written, size_t(read - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            written += n;
        }
    }
}

// Copies the open file `in` to `to` on another file system. The copy is made under no
// name, or a hidden temporary one beside `to`, and takes its name only once whole
// and with its mode set: a copy cut short (a kill, a full disk) never lies under the
// result's name looking finished, and an existing file is never replaced. A hidden one
// is recorded while it exists, so that the next start removes what a kill left.
Rename copyNoReplace(int in, const QByteArray &from, const QByteArray &to, mode_t mode, Placement::Placed *placed)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(to)).absolutePath());
    Descriptor out;
    QByteArray staged;
    std::unique_ptr<PartRecord> record;
    if (unnamedCopies)
        out.fd = ::open(folder.constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (out.fd < 0) {
        for (int attempt = 0; out.fd < 0 && attempt < 100; ++attempt) {
            staged = folder + '/' + PartRecord::prefix()
                + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            record = std::make_unique<PartRecord>(staged);
            out.fd = ::open(staged.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (out.fd < 0 && errno != EEXIST)
                throw FileError::cannotWrite(QFile::decodeName(to), errno);
        }
        if (out.fd < 0)
            throw FileError::cannotWrite(QFile::decodeName(to), EEXIST);
    }
    const auto discard = [&] {
        if (!staged.isEmpty())
            ::unlink(staged.constData());
    };
    int error = writeAll(in, out.fd);
    if (!error && ::fchmod(out.fd, mode) != 0)
        error = errno;
    if (!error && ::fsync(out.fd) != 0)
        error = errno;
    if (error) {
        discard();
        throw FileError::cannotWrite(QFile::decodeName(to), error);
    }
    Rename moved = Rename::failed;
    if (staged.isEmpty()) {
        // The unnamed file gets its one name; linking never replaces what has it.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(out.fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0)
            moved = Rename::done;
        else
            error = errno;
        if (error == EEXIST)
            moved = Rename::taken;
    } else {
        moved = renameNoReplace(staged, to, &error);
        if (moved != Rename::done)
            discard();
    }
    if (moved == Rename::failed)
        throw FileError::cannotWrite(QFile::decodeName(to), error);
    if (moved == Rename::done) {
        identify(out.fd, placed);
        ::unlink(from.constData());
    }
    return moved;
}

// `in` is `from`, open.
Rename moveNoReplace(int in, const QByteArray &from, const QByteArray &to, mode_t mode, Placement::Placed *placed)
{
    int error = 0;
    const Rename moved = renameNoReplace(from, to, &error);
    if (moved == Rename::done) {
        // Set on the open file, which is the placed one now: a mode set by name would
        // follow a link that someone put there meanwhile. A mode that cannot be set
        // leaves the result owner-only, still in place and the user's.
        ::fchmod(in, mode);
        identify(in, placed);
    }
    if (moved != Rename::failed)
        return moved;
    if (error == EXDEV || error == EPERM || error == ENOTSUP) {
        // A name that is taken is found before the copy, not once it is whole.
        if (exists(to))
            return Rename::taken;
        return copyNoReplace(in, from, to, mode, placed);
    }
    throw FileError::cannotWrite(QFile::decodeName(to), error);
}

// `file` under `name` or the first free numbered name in `folder`, whose names take at
// most `maxBytes`.
Placement::Placed placeInto(const QDir &folder, qint64 maxBytes, const QUrl &file, const QString &name)
{
    const QString cleaned = FileNames::clean(name, QStringLiteral("Result"));
    const QByteArray from = QFile::encodeName(file.toLocalFile());
    Descriptor in;
    in.fd = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in.fd < 0)
        throw FileError::cannotRead(file.toLocalFile(), errno);
    for (int n = 1;; ++n) {
        const QString candidate = folder.filePath(FileNames::numbered(cleaned, n, maxBytes));
        Placement::Placed placed;
        if (moveNoReplace(in.fd, from, QFile::encodeName(candidate), usualFileMode(), &placed) == Rename::done) {
            placed.url = QUrl::fromLocalFile(candidate);
            return placed;
        }
        if (n > 100000)
            throw FileError::cannotWrite(candidate, EEXIST);
    }
}

}

QString Placement::downloadsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::home().filePath(QStringLiteral("Downloads"));
    QDir().mkpath(folder);
    return folder;
}

Placement::Placed Placement::placeFile(const QUrl &file, const QString &name, const std::optional<QUrl> &near)
{
    const Batch batch = placeFiles({ { file, name } }, near);
    if (batch.error)
        throw *batch.error;
    return batch.placed.constFirst();
}

Placement::Batch Placement::placeFiles(const QList<std::pair<QUrl, QString>> &files, const std::optional<QUrl> &near)
{
    Batch batch;
    if (files.isEmpty())
        return batch;
    QString folder = near ? QFileInfo(near->toLocalFile()).absolutePath() : downloadsFolder();
    if (!isWritableFolder(folder))
        folder = downloadsFolder();
    const qint64 maxBytes = fileNameMaxBytes(folder);
    const QDir into(folder);
    try {
        for (const auto &[file, name] : files)
            batch.placed.append(placeInto(into, maxBytes, file, name));
    } catch (const FileError &error) {
        batch.error = error;
    }
    return batch;
}

QUrl Placement::place(const QUrl &file, const QString &name, const std::optional<QUrl> &near)
{
    return placeFile(file, name, near).url;
}

bool Placement::takeBack(const Placed &placed)
{
    const QByteArray path = QFile::encodeName(placed.url.toLocalFile());
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0 || quint64(info.st_dev) != placed.device
        || quint64(info.st_ino) != placed.inode)
        return false;
    return ::unlink(path.constData()) == 0;
}

void Placement::setUnnamedCopies(bool allowed)
{
    unnamedCopies = allowed;
}

Placement::Kept Placement::keepSmaller(const Tool &tool, const QList<QUrl> &inputs, const QList<QUrl> &outputs)
{
    if (!tool.slug.startsWith(QLatin1String("compress")) || inputs.size() != outputs.size())
        return { outputs, 0 };
    Kept result;
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const QFileInfo input(inputs.at(i).toLocalFile());
        const QFileInfo output(outputs.at(i).toLocalFile());
        const qint64 before = input.isFile() ? input.size() : 0;
        const qint64 after = output.isFile() ? output.size() : 0;
        if (before > 0 && after > 0 && after * 100 >= before * 98) {
            ++result.kept;
            result.keptInputs.append(inputs.at(i));
        } else
            result.outputs.append(outputs.at(i));
    }
    return result;
}
