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
    void setBeta(bool on);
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

private:
    QString m_available;
    bool m_required = false;
    QUrl m_downloadURL;
    // The reader is declared before the checker, which holds on to it.
    std::unique_ptr<UpdateFeedReader> m_reader;
    std::unique_ptr<UpdateChecker> m_checker;
};
