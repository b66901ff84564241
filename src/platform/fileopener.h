#pragma once

#include <QList>
#include <QUrl>

#include <functional>

// Opens saved results with the desktop's default application, the way a file manager's
// double click would, except for anything that would run: a desktop entry, a script,
// an executable or library, an AppImage, a Windows program or installer is shown in the
// file manager instead, and so is anything that is not a regular file. A result comes
// from a service or a tool, so its name alone does not decide: its content must not
// look runnable either.
class FileOpener {
public:
    enum class Action { open, reveal };
    using Handler = std::function<void(const QUrl &file)>;
    using ListHandler = std::function<void(const QList<QUrl> &files)>;

    // The desktop's handlers: QDesktopServices for opening, revealInFileManager for
    // showing. Needs a QGuiApplication.
    FileOpener();
    // Tests record what would be opened and shown. Without a handler for several files
    // at once, each is shown in turn.
    FileOpener(Handler open, Handler reveal, ListHandler revealAll = {});

    static Action actionFor(const QUrl &file);
    // Each file in order.
    void open(const QList<QUrl> &files) const;
    void open(const QUrl &file) const;
    // Shows the file in the file manager, selected.
    void reveal(const QUrl &file) const;
    // Shows files saved together as one selection, so that a run's results are all
    // picked out at once rather than only its first; files not on this machine are
    // left out.
    void reveal(const QList<QUrl> &files) const;

    // The desktop's one until another is registered.
    static FileOpener &shared();
    static void setShared(FileOpener *opener);

private:
    Handler m_open;
    Handler m_reveal;
    ListHandler m_revealAll;
};
