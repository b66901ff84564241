#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Hands things to the desktop outside the application: a web or mail address to the
// user's browser or mail client, a saved file to the file manager. The application
// registers the desktop's opener at start-up; tests register one that records.
class ExternalOpener {
public:
    virtual ~ExternalOpener() = default;

    // Only what allows() lets through reaches the desktop; anything else is dropped.
    virtual void openURL(const QUrl &url) = 0;
    // Shows the file in the file manager, selected where the file manager can.
    virtual void revealFile(const QString &path) = 0;
    // Shows files saved together as one selection. An opener that cannot group them
    // shows each in turn.
    virtual void revealFiles(const QStringList &paths);

    // Web pages (http, https, with a host) and mail addresses: whoever asks (a service's
    // answer, a page in an editor window), nothing else is handed to the desktop, which
    // would run a program for a file, a share or a script address. Folders are shown
    // through revealFile.
    static bool allows(const QUrl &url);

    // Until one is registered, nothing leaves the application.
    static ExternalOpener &shared();
    static void setShared(ExternalOpener *opener);
};

// The desktop's own handlers: QDesktopServices for addresses, revealInFileManager for
// saved files.
// Needs a QGuiApplication.
class DesktopOpener : public ExternalOpener {
public:
    void openURL(const QUrl &url) override;
    void revealFile(const QString &path) override;
    void revealFiles(const QStringList &paths) override;
};
