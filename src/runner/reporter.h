#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class UserDefaults;

// Tells the service about a run that failed on this machine (POST /api/errors), so
// that failures that never reach the server are seen. Fire and forget: the answer is
// not read, nothing is retried, and no account token goes with it.
class Reporter {
public:
    Reporter(QNetworkAccessManager &network, UserDefaults &defaults);

    // The local engine's version for the report's "meta"; empty until it has one.
    void setEngineVersion(std::function<QString()> version) { m_engineVersion = std::move(version); }

    // "LMSendErrors": on when absent or not a flag.
    bool enabled() const;

    void report(const std::optional<QString> &slug, const std::optional<QString> &code, const QString &message,
                const QString &step, const QList<QUrl> &files);

    // The report as sent.
    QByteArray body(const std::optional<QString> &slug, const std::optional<QString> &code, const QString &message,
                    const QString &step, const QList<QUrl> &files) const;

private:
    QNetworkAccessManager &m_network;
    UserDefaults &m_defaults;
    std::function<QString()> m_engineVersion;
};
