#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What is known about newer versions of the application: a newer release, whether the
// service refuses this build, and where the application can be downloaded.
class Updater : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the one updater")
    // Empty when no newer release is known.
    Q_PROPERTY(QString available READ available WRITE setAvailable NOTIFY availableChanged)
    Q_PROPERTY(bool required READ required WRITE setRequired NOTIFY requiredChanged)
    Q_PROPERTY(QUrl downloadURL READ downloadURL WRITE setDownloadURL NOTIFY downloadURLChanged)

public:
    explicit Updater(QObject *parent = nullptr);

    QString available() const { return m_available; }
    void setAvailable(const QString &version);
    bool required() const { return m_required; }
    void setRequired(bool required);
    QUrl downloadURL() const { return m_downloadURL; }
    void setDownloadURL(const QUrl &url);

signals:
    void availableChanged();
    void requiredChanged();
    void downloadURLChanged();

private:
    QString m_available;
    bool m_required = false;
    QUrl m_downloadURL;
};
