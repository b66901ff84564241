#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

// The values that the application bundle carries about itself: its edition
// ("LMURLScheme"), its default service address ("LMDefaultBaseURL"), version and
// build. They are compiled into each executable; tests build their own.
class AppConfig {
public:
    AppConfig(QVariantMap info, QUrl builtInOrigin);
    AppConfig(const AppConfig &) = default;
    AppConfig &operator=(const AppConfig &) = default;
    ~AppConfig();

    // The values this build was compiled with, for the given URL scheme (edition).
    static AppConfig compiled(const QString &urlScheme);

    // The process's configuration, registered by main() (see sharedinstance.h); the
    // caller keeps it alive.
    static const AppConfig &shared();
    static void setShared(const AppConfig *config);

    // An info value, invalid when the bundle does not carry it.
    QVariant infoValue(const QString &key) const;
    QVariantMap info() const { return m_info; }

    // Both are fixed for the life of this configuration.
    QString appURLScheme() const { return m_scheme; }
    QString keychainService() const { return m_keychainService; }
    bool isPdfEdition() const { return m_scheme == QLatin1String("lumaropdf"); }

    QUrl builtInOrigin() const { return m_builtInOrigin; }

private:
    QVariantMap m_info;
    QUrl m_builtInOrigin;
    QString m_scheme;
    QString m_keychainService;
};
