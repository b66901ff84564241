#pragma once

#include "appconfig.h"
#include "devservice.h"
#include "userdefaults.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <optional>

// The client pointed at an in-process stand-in of the service: its own settings file
// with "LMBaseURL" set to the stand-in, the given bundle values, and a network access
// registered for the test's thread.
class ServiceFixture {
public:
    explicit ServiceFixture(const QVariantMap &info = {});

    // False, with the reason in `error`, when the stand-in could not start.
    bool start(QString *error);

    DevService &service() { return *m_service; }
    UserDefaults &defaults() { return *m_defaults; }
    QString folder(const QString &name) const { return m_dir.filePath(name); }

    // Plays the user's browser on the stand-in's authorize page that a session opened:
    // presses "Allow" and returns where the page sends the browser (the sign-in's
    // callback), or nothing when the page refused.
    std::optional<QString> allowSignIn(const QUrl &authorizePage);

private:
    QTemporaryDir m_dir;
    QVariantMap m_info;
    QNetworkAccessManager m_network;
    std::optional<AppConfig> m_config;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<DevService> m_service;
};
