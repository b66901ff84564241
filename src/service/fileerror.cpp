/*
 * Builds file failures whose sentence names the file without its folders and whose UTF-8 text is
 * encoded once, at construction.
 */
#include "fileerror.h"

#include "texts.h"

#include <QFileInfo>

// m_what reads the member, not the moved-from parameter, so m_description must stay declared
// before it.
FileError::FileError(QString description, int code)
    : m_description(std::move(description))
    , m_code(code)
    , m_what(m_description.toUtf8())
{
}

FileError FileError::cannotRead(const QString &path, int code)
{
    return FileError(Texts::tr("“%1” couldn't be read.").arg(QFileInfo(path).fileName()), code);
}

FileError FileError::cannotWrite(const QString &path, int code)
{
    return FileError(Texts::tr("“%1” couldn't be saved.").arg(QFileInfo(path).fileName()), code);
}

const char *FileError::what() const noexcept
{
    return m_what.constData();
}
