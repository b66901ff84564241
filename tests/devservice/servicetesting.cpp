/*
 * Gives the service tests two blocking HTTP clients, a small catalogue and a way to compare folder
 * contents. send() goes through QNetworkAccessManager, while sendRaw() writes given bytes to a
 * socket, which rawRequest() can build and whose answer parseAnswer() reads. Both clients wait in
 * a local event loop with a time limit and return a default Reply when no answer came, so callers
 * notice a failure by the status.
 */
#include "servicetesting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

namespace ServiceTesting {

namespace {

// Upper limit in milliseconds for one whole exchange, used by send() and sendRaw().
constexpr int waitMs = 15000;

// Parses one HTTP/1.1 answer with a Content-Length body; false while incomplete.
bool parseAnswer(const QByteArray &data, Reply *reply)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Splitting at the newline leaves a carriage return on each line, which the trimmed() calls
    // remove.
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.constFirst().trimmed().split(' ');
    if (statusLine.size() < 2)
        return false;
    // Filled apart from *reply, so the caller's object stays untouched until the answer is
    // complete.
    Reply parsed;
    parsed.status = statusLine.at(1).toInt();
    // An answer without Content-Length counts as having no body and is complete at the blank line.
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        parsed.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
        if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // The 4 is the blank-line separator. With the headers ending at byte 100 and a length of 20,
    // at least 124 bytes must have arrived.
    if (data.size() < end + 4 + length)
        return false;
    parsed.body = data.mid(end + 4, length);
    *reply = parsed;
    return true;
}

}

// Ignores case and returns the first match. A missing header and an empty one look the same to the
// caller.
QByteArray Reply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// A body that is not a JSON object gives an empty object, so lookups return default values and the
// comparisons in the tests fail normally.
QJsonObject Reply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// Deliberately untidy data: "count" disagrees with the two listed tools, and keys with a leading
// underscore appear at the top, inside tools and among the error texts. Tests depend on the number
// of tools.
QByteArray placeholderCatalogue()
{
    return R"({
  "_about": "placeholder catalogue of the stand-in's tests",
  "count": 99,
  "tools": [
    {"slug": "compress-pdf", "_source": "editor note", "name": "Compress PDF", "nameFr": "Compresser un PDF",
     "desc": "Make PDFs smaller", "descFr": "Rendre les PDF plus légers", "family": "pdf",
     "categories": ["compress"], "mode": "server", "accept": [".pdf"], "minFiles": 1, "maxFiles": 10,
     "output": "PDF", "options": [{"key": "level", "type": "select", "choices": ["low", "high"], "default": "low"}]},
    {"slug": "resize-image", "_todo": "check presets", "_seen": 3, "name": "Resize image", "nameFr": "Redimensionner",
     "desc": "Change the size", "descFr": "Changer la taille", "family": "image", "categories": ["edit"],
     "mode": "mac", "accept": [".jpg", ".png"], "minFiles": 1, "maxFiles": 30, "output": "image", "options": []}
  ],
  "errors": {
    "en": {"tooBig": "That file is too big.", "_note": "kept short"},
    "fr": {"tooBig": "Ce fichier est trop gros."}
  }
})";
}

// The folder must already exist. Returns an empty path when the file can't be opened or written.
QString writePlaceholderCatalogue(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("catalogue.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(placeholderCatalogue()) < 0)
        return {};
    return path;
}

Reply send(QNetworkAccessManager &network, const QByteArray &method, const QUrl &url, const Headers &headers,
           const QByteArray &body)
{
    // Keeps a system proxy from catching requests to the local service. The setting stays on the
    // caller's manager.
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *networkReply = network.sendCustomRequest(request, method, body);
    // Events keep running during the wait, so a service living in this same thread can still
    // answer.
    QEventLoop loop;
    QObject::connect(networkReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer that is still pending when this function
    // returns is dropped with it.
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();

    Reply reply;
    // Error statuses such as 404 arrive here too, with their body. If the connection failed, there
    // is no status attribute and the status becomes 0.
    if (networkReply->isFinished()) {
        reply.status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply.headers = networkReply->rawHeaderPairs();
        reply.body = networkReply->readAll();
    } else {
        networkReply->abort();
    }
    networkReply->deleteLater();
    return reply;
}

QByteArray rawRequest(const QByteArray &method, const QByteArray &target, const Headers &headers,
                      const QByteArray &body)
{
    // The target goes in exactly as given, without the normalising a QUrl would do. "Connection:
    // close" asks the server to hang up after its answer.
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto &[name, value] : headers)
        request += name + ": " + value + "\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return request;
}

Reply sendRaw(quint16 port, const QByteArray &request)
{
    // Declared first and so destroyed last. By then the loop, which is the context of all
    // connections, is gone, and a late signal from the socket can't reach the destroyed locals.
    QTcpSocket socket;
    QByteArray received;
    Reply reply;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        // An answer may come in several pieces, so everything received so far is parsed again each
        // time.
        received += socket.readAll();
        if (parseAnswer(received, &reply))
            loop.quit();
    });
    // If the connection ends or fails before the answer is complete, the reply stays at its
    // defaults.
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, port);
    loop.exec();
    return reply;
}

// Maps each path relative to the folder to a content hash, so comparing two snapshots shows added,
// removed and changed files. Folders are entries too, which makes empty ones count, and hidden
// names are included.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QByteArray hash = "folder";
        if (it.fileInfo().isFile()) {
            hash = file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                                  : QByteArray("unreadable");
        }
        files.insert(root.relativeFilePath(path), hash);
    }
    return files;
}

}
