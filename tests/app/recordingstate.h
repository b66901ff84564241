#pragma once

#include "updatestate.h"

#include <QStringList>

// The update state as the updater keeps it (a value notifies only when it changes),
// with a log of the changes in their order.
class RecordingState : public UpdateState {
public:
    QStringList changes;

    QString available() const override { return m_available; }
    void setAvailable(const QString &version) override
    {
        if (version == m_available)
            return;
        m_available = version;
        changes.append(QStringLiteral("available=") + version);
    }
    bool required() const override { return m_required; }
    void setRequired(bool required) override
    {
        if (required == m_required)
            return;
        m_required = required;
        changes.append(required ? QStringLiteral("required=true") : QStringLiteral("required=false"));
    }
    QUrl downloadURL() const override { return m_downloadURL; }
    void setDownloadURL(const QUrl &url) override
    {
        if (url == m_downloadURL)
            return;
        m_downloadURL = url;
        changes.append(QStringLiteral("downloadURL=") + url.toString());
    }

    // Sets a value without logging it, to set the scene.
    void preset(const QString &available, bool required, const QUrl &url)
    {
        m_available = available;
        m_required = required;
        m_downloadURL = url;
    }

private:
    QString m_available;
    bool m_required = false;
    QUrl m_downloadURL;
};
