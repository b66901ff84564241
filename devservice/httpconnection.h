#pragma once

#include "devservice.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class QFile;
class QTcpSocket;

// One client connection of the stand-in, speaking a small and strict HTTP/1.1: an
// origin-form request line, headers up to a byte limit, and bodies framed by
// Content-Length only (a chunked upload is refused with 411). Requests are taken one
// at a time, and the next is read only once the previous answer is out, so a client
// that does not read cannot make the server buffer for it.
//
// The body goes where the service's plan says (memory or a file) while it arrives;
// answers are written from memory or streamed from a file as the client takes them.
// A head that has not arrived within the idle limit, and a body or answer that makes
// no progress for that long, end the connection.
class HttpConnection : public QObject {
    Q_OBJECT

public:
    // Takes over the socket, which must be connected.
    HttpConnection(QTcpSocket *socket, DevService *service, const DevService::Options &options);
    ~HttpConnection() override;

private:
    enum class Phase {
        Head, // waiting for the next request's head
        Body, // reading a body
        Answering, // writing an answer
        Closing, // answer written and our side shut; waiting for the client to let go
    };

    void readSome();
    bool takeHead();
    void takeBody();
    void finishRequest();
    void refuse(int status, const QString &code, const QString &message = {});
    void startAnswer(const DevService::Answer &answer, bool close);
    void writeMore();
    void answerWritten();
    void timedOut();
    void enterHead();
    void end();
    void dropBodyFile();

    DevService *m_service;
    QTcpSocket *m_socket;
    qint64 m_maxHeaderBytes;
    int m_idleTimeoutMs;
    QTimer m_timer;
    Phase m_phase = Phase::Head;
    QByteArray m_pending; // bytes read but not yet taken: a head in the making, or what follows it
    qsizetype m_scanned = 0; // how much of m_pending is known to hold no end of a head
    DevService::Request m_request;
    qint64 m_bodyLeft = 0;
    std::unique_ptr<QFile> m_bodyFile;
    bool m_closeAfterAnswer = false;
    bool m_headOnly = false; // a HEAD request: the answer's head without its body
    std::unique_ptr<QFile> m_sending;
    qint64 m_sendLeft = 0;
    bool m_ended = false;
};
