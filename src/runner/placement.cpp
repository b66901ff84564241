#include "placement.h"

#include "fileerror.h"
#include "filenames.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Move { done, taken };

// The permissions of a file the user makes. Results are owner-only while they wait in
// the shared temporary folder; once saved among the user's files they get these.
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

// Copies into a file that this call creates; an existing one is never opened.
Move copyNoReplace(const QByteArray &from, const QByteArray &to)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw FileError::cannotRead(QFile::decodeName(from), errno);
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        if (error == EEXIST)
            return Move::taken;
        throw FileError::cannotWrite(QFile::decodeName(to), error);
    }
    int error = 0;
    QByteArray buffer(4 * 1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t read = ::read(in, buffer.data(), size_t(buffer.size()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            error = read < 0 ? errno : 0;
            break;
        }
        ssize_t written = 0;
        while (written < read) {
            const ssize_t n = ::write(out, buffer.constData() + written, size_t(read - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            written += n;
        }
        if (error)
            break;
    }
    ::close(in);
    if (::close(out) != 0 && !error)
        error = errno;
    if (error) {
        ::unlink(to.constData());
        throw FileError::cannotWrite(QFile::decodeName(to), error);
    }
    ::unlink(from.constData());
    return Move::done;
}

Move moveNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Move::done;
    int error = errno;
    if (error == EEXIST)
        return Move::taken;
    if (error == EXDEV)
        return copyNoReplace(from, to);
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        // File systems without the no-replace rename: a hard link fails when the name is taken.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return Move::done;
        }
        error = errno;
        if (error == EEXIST)
            return Move::taken;
        if (error == EXDEV || error == EPERM || error == ENOTSUP)
            return copyNoReplace(from, to);
    }
    throw FileError::cannotWrite(QFile::decodeName(to), error);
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

QUrl Placement::place(const QUrl &file, const QString &name, const std::optional<QUrl> &near)
{
    QString folder = near ? QFileInfo(near->toLocalFile()).absolutePath() : downloadsFolder();
    if (!isWritableFolder(folder))
        folder = downloadsFolder();

    const QString cleaned = FileNames::clean(name, QStringLiteral("Result"));
    const qint64 maxBytes = fileNameMaxBytes(folder);
    const QByteArray from = QFile::encodeName(file.toLocalFile());
    for (int n = 1;; ++n) {
        const QString candidate = QDir(folder).filePath(FileNames::numbered(cleaned, n, maxBytes));
        const QByteArray to = QFile::encodeName(candidate);
        if (!exists(to) && moveNoReplace(from, to) == Move::done) {
            ::chmod(to.constData(), usualFileMode());
            return QUrl::fromLocalFile(candidate);
        }
        if (n > 100000)
            throw FileError::cannotWrite(candidate, EEXIST);
    }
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
