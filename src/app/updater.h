#pragma once

#include "updatestate.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What is known about newer versions of the application: a newer release, whether the
// service refuses this build, and where the application can be downloaded.
class Updater
    : public QObject
    , public UpdateState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the one updater")
    // Empty when no newer release is known.
    Q_PROPERTY(QString available READ available WRITE setAvailable NOTIFY availableChanged)
    Q_PROPERTY(bool required READ required WRITE setRequired NOTIFY requiredChanged)
    Q_PROPERTY(QUrl downloadURL READ downloadURL WRITE setDownloadURL NOTIFY downloadURLChanged)

public:
    explicit Updater(QObject *parent = nullptr);

    QString available() const override { return m_available; }
    void setAvailable(const QString &version) override;
    bool required() const override { return m_required; }
    void setRequired(bool required) override;
    QUrl downloadURL() const override { return m_downloadURL; }
    void setDownloadURL(const QUrl &url) override;

signals:
    void availableChanged();
    void requiredChanged();
    void downloadURLChanged();

private:
    QString m_available;
    bool m_required = false;
    QUrl m_downloadURL;
};
