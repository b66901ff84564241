#pragma once

#include "devservice.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The stand-in's answers about the application itself: the version check
// (`GET /api/app/version`), the update feed (`GET /api/app/appcast`) and the plain web
// pages the application opens in the browser (download page, help, contact).
//
// The version check and the feed are answered whatever the caller's build: an
// application that is too old must still learn that it is, and where to get a new one.
class DevUpdates {
public:
    // One published release of an edition ("mac" or "pdf"); an empty channel is the
    // stable one.
    struct Release {
        QString app;
        QString version;
        qint64 build = 0;
        QString channel;
    };

    // Each edition has a stable release and a newer beta.
    static QList<Release> defaultReleases();

    void setReleases(const QList<Release> &releases) { m_releases = releases; }
    QList<Release> releases() const { return m_releases; }

    // The answer for one of these routes, or nothing when the request is for another.
    // `minimumBuild` is the server's oldest supported build (0: none); `base` its origin.
    std::optional<DevService::Answer> answer(const DevService::Request &request, qint64 minimumBuild,
                                             const QUrl &base) const;

private:
    DevService::Answer version(const DevService::Request &request, qint64 minimumBuild, const QUrl &base) const;
    DevService::Answer appcast(const DevService::Request &request, const QUrl &base) const;

    QList<Release> m_releases = defaultReleases();
};
