/*
 * Collects the bytes of each connection until the headers and the announced body are in, then
 * records the request and writes the preset answer. start() has to succeed before baseUrl() names
 * a usable port. The work happens in socket signals, so the thread that owns the server must run
 * its event loop.
 */
#include "rawhttpserver.h"

#include <QTcpSocket>

QByteArray RawHttpServer::Request::header(const QByteArray &name) const
{
    const QList<QByteArray> lines = head.split('\n');
    // Index 0 is the request line, so the search starts at 1; trimmed() drops the \r that
    // splitting at \n leaves.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

RawHttpServer::RawHttpServer(QByteArray answer, QObject *parent)
    : QObject(parent)
    , m_answer(std::move(answer))
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool RawHttpServer::start()
{
    // No port is given, so the system picks a free one.
    return m_server.listen(QHostAddress::LocalHost);
}

QUrl RawHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QByteArray RawHttpServer::answer(int status, qint64 announced, const QByteArray &sent, const QByteArray &headers)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" + headers
        + "Content-Length: " + QByteArray::number(announced) + "\r\n\r\n" + sent;
}

void RawHttpServer::readFrom(QTcpSocket *socket)
{
    // What has arrived so far lives on the socket until the request is whole.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    Request request { buffer.left(end), buffer.mid(end + 4) };
    // A missing or unreadable length reads as 0, so such a request is whole once its headers end.
    const qint64 length = request.header("Content-Length").toLongLong();
    if (request.body.size() < length)
        return;
    socket->setProperty("buffer", QByteArray());
    m_requests.append(request);
    socket->write(m_answer);
    if (!m_stall)
        socket->disconnectFromHost();
}
