#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QFileDialog;

// Lets the user pick files to work on: one or several existing files, never a folder,
// optionally only those a tool takes. Every place that opens a file dialog goes
// through the registered chooser, so that tests can answer in the user's place.
class FileChooser {
public:
    struct Request {
        bool multiple = true;
        // A tool's `accept` list (".pdf", ".jpg"); empty, or holding "*", for any file.
        QStringList accept;
    };

    virtual ~FileChooser();

    // Runs modally; the chosen files in the dialog's order, or nothing when cancelled.
    virtual QList<QUrl> choose(const Request &request) = 0;

    // The process's chooser, registered by main() (see sharedinstance.h).
    static FileChooser &shared();
    static void setShared(FileChooser *chooser);

    // The name filters for an accept list: one filter naming every suffix in lower and
    // upper case, since file names on this system match case-sensitively. Empty (no
    // restriction) for any file, or when no entry can be written as a pattern.
    static QStringList nameFilters(const QStringList &accept);
};

// The desktop's file dialog.
class SystemFileChooser : public FileChooser {
public:
    QList<QUrl> choose(const Request &request) override;

    // Sets up a dialog for the request without showing it.
    static void configure(QFileDialog &dialog, const Request &request);
};
