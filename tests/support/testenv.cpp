#include "testenv.h"

#include <QDir>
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
    QStandardPaths::setTestModeEnabled(true);
    std::atexit(removeHome);
}
