#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> g_home;

void removeHome()
{
    g_home.reset();
}
}

void TestEnv::isolate(const char *testName)
{
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                             + QStringLiteral("/lumaro-%1-XXXXXX").arg(QLatin1String(testName)));
    const QString home = g_home->path();
    const auto setFolder = [&home](const char *variable, const char *sub) {
        const QString path = home + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    };
    qputenv("HOME", QFile::encodeName(home));
    setFolder("XDG_CONFIG_HOME", ".config");
    setFolder("XDG_DATA_HOME", ".local/share");
    setFolder("XDG_CACHE_HOME", ".cache");
    setFolder("XDG_STATE_HOME", ".local/state");
    // Temporary files of the code under test stay inside the home folder, so they go
    // when it goes and a test can search them too.
    setFolder("TMPDIR", "tmp");
    QStandardPaths::setTestModeEnabled(true);
    std::atexit(removeHome);
}

QStringList TestEnv::filesHolding(const QByteArray &bytes)
{
    QStringList found;
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file that cannot be read could hold anything.
        if (!file.open(QIODevice::ReadOnly) || file.readAll().contains(bytes))
            found.append(file.fileName());
    }
    return found;
}
