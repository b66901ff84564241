#pragma once

#include <QDateTime>
#include <QStringList>

// This app's place among its running instances, and the clean-up of what earlier
// processes left in the shared temporary folder (a crash, a power cut, a kill).
//
// Each instance holds a shared lock for its life. At start, an instance that finds no
// other one holding it removes the app's own temporary items (by their prefixes only)
// that are older than its own start; with another instance running nothing is removed,
// since those files may be in use.
class TemporaryFiles {
public:
    // The prefixes of the app's temporary files and folders.
    static const QStringList &prefixes();

    // `started` is when this process started; `lockFolder` holds the instances' lock
    // (the user's runtime folder when empty).
    explicit TemporaryFiles(const QDateTime &started, const QString &lockFolder = QString());
    ~TemporaryFiles();
    TemporaryFiles(const TemporaryFiles &) = delete;
    TemporaryFiles &operator=(const TemporaryFiles &) = delete;

    // What the start removed, as names in the temporary folder.
    const QStringList &removed() const { return m_removed; }

private:
    int m_lock = -1;
    QStringList m_removed;
};
