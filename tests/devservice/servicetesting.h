#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

// Helpers shared by the tests of the stand-in service: plain synchronous HTTP calls
// that keep the event loop (and so the in-process server) running while they wait.
namespace ServiceTesting {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Reply {
    int status = 0; // 0 when no answer came
    Headers headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    QJsonObject json() const;
};

// A small catalogue in the stand-in's file format, with notes in the tools and in the
// message maps; written to a file in the given folder, whose path is returned.
QByteArray placeholderCatalogue();
QString writePlaceholderCatalogue(const QString &folder);

// Through Qt's network stack, with no proxy.
Reply send(QNetworkAccessManager &network, const QByteArray &method, const QUrl &url, const Headers &headers = {},
           const QByteArray &body = {});

// Exactly these bytes on a fresh connection, for requests that the network stack would
// tidy up (dot segments, odd encodings).
Reply sendRaw(quint16 port, const QByteArray &request);
QByteArray rawRequest(const QByteArray &method, const QByteArray &target, const Headers &headers = {},
                      const QByteArray &body = {});

// Every file below a folder by relative path, with its contents' hash, to show that a
// refused request left the disk alone.
QMap<QString, QByteArray> snapshot(const QString &folder);

}
