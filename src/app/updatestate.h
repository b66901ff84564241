#pragma once

#include <QString>
#include <QUrl>

// The three observed values of the update state, as the update checks read and write
// them. The application's updater implements this; each setter notifies its observers
// only when the value changes. An empty `available` means no newer version is known.
class UpdateState {
public:
    virtual ~UpdateState() = default;

    virtual QString available() const = 0;
    virtual void setAvailable(const QString &version) = 0;
    virtual bool required() const = 0;
    virtual void setRequired(bool required) = 0;
    virtual QUrl downloadURL() const = 0;
    virtual void setDownloadURL(const QUrl &url) = 0;
};
