#pragma once

#include "updatestate.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <QtQml/qqmlregistration.h>
#include <memory>

// What is known about newer versions of the application: a newer release, whether the
// service refuses this build, and where the application can be downloaded.
class UpdateChecker;
class UpdateFeedReader;
class UpdatePrompt;

class Updater
    : public QObject
    , public UpdateState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the one updater")
    // Empty when no newer release is known.
    Q_PROPERTY(QString available READ available WRITE setAvailable NOTIFY availableChanged)
    Q_PROPERTY(bool required READ required WRITE setRequired NOTIFY requiredChanged)
    // Only the service's version answer sets it (see setDownloadURL); the views read it.
    Q_PROPERTY(QUrl downloadURL READ downloadURL NOTIFY downloadURLChanged)
    // The settings of the Updates switches: "Install updates automatically" (kept for
    // the settings only: nothing downloads or installs itself) and the beta channel.
    Q_PROPERTY(
        bool automaticDownloads READ automaticDownloads WRITE setAutomaticDownloads NOTIFY automaticDownloadsChanged)
    Q_PROPERTY(bool beta READ beta NOTIFY betaChanged)

public:
    explicit Updater(QObject *parent = nullptr);
    ~Updater() override;

    // The application's update checks: the feed reader and the version check, made and
    // started here once (main() calls it; tests of the state alone never do).
    void startChecks();
    // What a user check shows; null before startChecks().
    UpdatePrompt *prompt() const;
    // The menu's "Check for Updates…", the beta choice and the service's answer about
    // this build; each does nothing before startChecks().
    Q_INVOKABLE void checkForUpdates();
    // Stores the beta choice; once the checks run, a background check follows unless
    // one is under way.
    Q_INVOKABLE void setBeta(bool on);
    bool beta() const;
    bool automaticDownloads() const;
    void setAutomaticDownloads(bool on);
    QCoro::Task<> checkVersion();

    QString available() const override { return m_available; }
    void setAvailable(const QString &version) override;
    bool required() const override { return m_required; }
    void setRequired(bool required) override;
    QUrl downloadURL() const override { return m_downloadURL; }
    // The page is opened in the browser when an update is required, so only a usable
    // download address is taken (UpdateChecker::isUsableDownload); anything else is ignored.
    void setDownloadURL(const QUrl &url) override;

signals:
    void availableChanged();
    void requiredChanged();
    void downloadURLChanged();
    void automaticDownloadsChanged();
    void betaChanged();

private:
    QString m_available;
    bool m_required = false;
    QUrl m_downloadURL;
    // The reader is declared before the checker, which holds on to it.
    std::unique_ptr<UpdateFeedReader> m_reader;
    std::unique_ptr<UpdateChecker> m_checker;
};
