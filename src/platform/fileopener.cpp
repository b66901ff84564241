/*
 * Decides whether a saved file may be opened by the desktop or only shown in its folder, then
 * passes its URL to a stored handler. Single and list opening both go through actionFor, and
 * whatever it turns away goes to reveal, which ignores URLs that are not local files. The handlers
 * are set at construction, so the same decisions apply whether they reach the desktop or a
 * caller's own functions.
 */
#include "fileopener.h"
#include "reveal.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>

namespace {

// The types a desktop would run rather than show. Most scripts inherit
// application/x-executable; the rest are named here.
bool runnable(const QMimeType &type)
{
    static const QStringList kinds {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-object"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-iso9660-appimage"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("application/x-php"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("text/vbscript"),
        QStringLiteral("text/tcl"),
    };
    for (const QString &kind : kinds) {
        // Matches the kind itself as well as types derived from it, so a subtype needs no entry of
        // its own.
        if (type.inherits(kind))
            return true;
    }
    return false;
}

// "#!" starts a script whatever interpreter it names, even one the type database
// does not know.
bool startsAsScript(const QString &path)
{
    QFile file(path);
    // A file that cannot be read counts as a script, so actionFor shows it instead of opening it.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // An empty or one-byte file yields fewer than two bytes and compares unequal, so it is no
    // script.
    return file.read(2) == "#!";
}

FileOpener g_desktop;
// Not owned; while null, shared() falls back to g_desktop.
FileOpener *g_shared = nullptr;

}

FileOpener::FileOpener()
    : m_open([](const QUrl &file) { QDesktopServices::openUrl(file); })
    , m_reveal([](const QUrl &file) { revealInFileManager(file); })
    , m_revealAll([](const QList<QUrl> &files) { revealInFileManager(files); })
{
}

FileOpener::FileOpener(Handler open, Handler reveal, ListHandler revealAll)
    : m_open(std::move(open))
    , m_reveal(std::move(reveal))
    , m_revealAll(std::move(revealAll))
{
}

FileOpener::Action FileOpener::actionFor(const QUrl &file)
{
    if (!file.isLocalFile())
        return Action::reveal;
    const QString path = file.toLocalFile();
    const QFileInfo info(path);
    // The link test is needed beside isFile, which follows links and would accept one that points
    // to a regular file.
    if (info.isSymLink() || !info.isFile())
        return Action::reveal;
    const QMimeDatabase types;
    // One match is enough: a shell script named "notes.txt" is caught by its content, a plain text
    // named "run.sh" by its extension.
    if (runnable(types.mimeTypeForFile(path, QMimeDatabase::MatchExtension))
        || runnable(types.mimeTypeForFile(path, QMimeDatabase::MatchContent)) || startsAsScript(path))
        return Action::reveal;
    return Action::open;
}

void FileOpener::open(const QList<QUrl> &files) const
{
    for (const QUrl &file : files)
        open(file);
}

void FileOpener::open(const QUrl &file) const
{
    if (actionFor(file) == Action::open)
        m_open(file);
    else
        reveal(file);
}

void FileOpener::reveal(const QUrl &file) const
{
    if (file.isLocalFile())
        m_reveal(file);
}

void FileOpener::reveal(const QList<QUrl> &files) const
{
    // Each file then takes the single-file path, which makes its own local check.
    if (!m_revealAll) {
        for (const QUrl &file : files)
            reveal(file);
        return;
    }
    QList<QUrl> local = files;
    local.removeIf([](const QUrl &file) { return !file.isLocalFile(); });
    if (!local.isEmpty())
        m_revealAll(local);
}

FileOpener &FileOpener::shared()
{
    return g_shared ? *g_shared : g_desktop;
}

// The caller keeps ownership, so the opener must outlive its registration; passing null brings the
// desktop's one back.
void FileOpener::setShared(FileOpener *opener)
{
    g_shared = opener;
}
