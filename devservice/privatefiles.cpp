/*
 * Creates folders and restricts files so that only their owner can use them, reporting failure
 * through the return value.
 */
#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

constexpr QFile::Permissions ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

}

bool PrivateFiles::makeFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    // Walks up to the nearest existing folder, prepending each missing level so that parents are
    // made first. A non-folder in the way ends the walk.
    for (QString at = folder; !QFileInfo(at).isDir();) {
        if (QFileInfo::exists(at))
            return false;
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            return false;
        at = parent;
    }
    // Made owner-only from the start, so that nothing is ever readable to others.
    for (const QString &level : std::as_const(missing)) {
        // A failed mkdir is accepted if the folder exists by now, for example because another
        // process made it.
        if (!QDir().mkdir(level, ownerOnlyFolder) && !QFileInfo(level).isDir())
            return false;
    }
    return QFile::setPermissions(folder, ownerOnlyFolder);
}

bool PrivateFiles::restrict(const QString &file)
{
    return QFile::setPermissions(file, ownerOnlyFile);
}
