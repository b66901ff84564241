#include "appconfig.h"
#include "secretstore.h"
#include "userdefaults.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// Reaches one shared instance ("AppConfig", "UserDefaults" or "SecretStore") as the
// application's code would, with none registered, or with one registered and destroyed
// again when "destroyed" follows. Exits normally only when the lookup let it through.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString name = arguments.value(1);
    const bool destroyed = arguments.value(2) == QLatin1String("destroyed");

    if (name == QLatin1String("AppConfig")) {
        if (destroyed) {
            const AppConfig config({}, QUrl(QStringLiteral("https://service.example")));
            AppConfig::setShared(&config);
        }
        std::printf("%s\n", qPrintable(AppConfig::shared().appURLScheme()));
    } else if (name == QLatin1String("UserDefaults")) {
        if (destroyed) {
            UserDefaults defaults(QDir::temp().filePath(QStringLiteral("probe.json")));
            UserDefaults::setShared(&defaults);
        }
        std::printf("%d\n", UserDefaults::shared().contains(QStringLiteral("LMBaseURL")));
    } else if (name == QLatin1String("SecretStore")) {
        if (destroyed) {
            MemorySecretStore store;
            SecretStore::setShared(&store);
        }
        std::printf("%d\n", SecretStore::shared().read(QStringLiteral("s"), QStringLiteral("a")).has_value());
    } else {
        return 2;
    }
    return 0;
}
