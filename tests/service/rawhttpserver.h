#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A bare HTTP server on 127.0.0.1 for faults that the stand-in never makes: it reads
// each request whole, then writes the same raw bytes back, whatever they say, and
// closes the connection (or keeps it open, when told to stall). A status line with
// "Content-Length: 100" followed by 10 bytes is a transfer cut after the headers.
// It records every request it received, so a test can show that nothing reached it.
class RawHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray head; // request line and headers
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
    };

    explicit RawHttpServer(QByteArray answer = {}, QObject *parent = nullptr);

    bool start();
    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;

    void setAnswer(const QByteArray &answer) { m_answer = answer; }
    // Keep the connection open after answering, so the client waits for the rest.
    void setStall(bool stall) { m_stall = stall; }

    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // "HTTP/1.1 <status> X", the given headers, "Content-Length: <announced>" and then
    // only `sent`.
    static QByteArray answer(int status, qint64 announced, const QByteArray &sent, const QByteArray &headers = {});

private:
    void readFrom(QTcpSocket *socket);

    QTcpServer m_server;
    QByteArray m_answer;
    bool m_stall = false;
    QList<Request> m_requests;
};
