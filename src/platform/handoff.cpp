#include "handoff.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QTimer>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

// Arguments can hold sign-in codes: only counts are logged.
Q_LOGGING_CATEGORY(lcHandoff, "lumaro.handoff", QtWarningMsg)

namespace {

constexpr int connectTimeoutMs = 2000;
constexpr int writeTimeoutMs = 5000;
// The running app answers from its interface thread, which can be held for seconds
// while it starts up on a loaded machine; a launch that gave up sooner would report a
// failure for arguments the app then acts on anyway.
constexpr int answerTimeoutMs = 15000;
// A sender that stalls mid-message must not hold a connection slot for long.
constexpr int readTimeoutMs = 5000;
// Longer than one launch can spend handing over (two tries of connect, write, answer).
constexpr int claimLockTimeoutMs = 2 * (connectTimeoutMs + writeTimeoutMs + answerTimeoutMs) + 1000;
constexpr char taken = 1;

bool isPlainEdition(const QString &edition)
{
    if (edition.isEmpty() || edition.size() > 32)
        return false;
    for (const QChar c : edition) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

}

Handoff::Handoff(QString edition, QObject *parent)
    : QObject(parent)
    , m_edition(std::move(edition))
{
}

Handoff::~Handoff() = default;

std::optional<QString> Handoff::socketPath(const QString &edition)
{
    if (!isPlainEdition(edition))
        return std::nullopt;
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !folder.startsWith('/'))
        return std::nullopt;
    // Anyone who can write there could stand in for the running app and receive what
    // later launches hand over, sign-in codes included.
    struct stat info { };
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return std::nullopt;
    return QDir(QFile::decodeName(folder)).filePath(QStringLiteral("lumaro-handoff-") + edition);
}

std::optional<QByteArray> Handoff::encode(const Message &message)
{
    const QJsonObject object { { QStringLiteral("arguments"), QJsonArray::fromStringList(message.arguments) },
                               { QStringLiteral("workingFolder"), message.workingFolder } };
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (json.size() > maxMessageSize)
        return std::nullopt;
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(json.size()), frame.data());
    return frame + json;
}

std::optional<Handoff::Message> Handoff::decode(const QByteArray &json)
{
    if (json.size() > maxMessageSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.size() != 2)
        return std::nullopt;
    const QJsonValue arguments = object.value(QStringLiteral("arguments"));
    const QJsonValue folder = object.value(QStringLiteral("workingFolder"));
    if (!arguments.isArray() || !folder.isString())
        return std::nullopt;
    Message message;
    message.workingFolder = folder.toString();
    for (const QJsonValue &argument : arguments.toArray()) {
        if (!argument.isString())
            return std::nullopt;
        message.arguments.append(argument.toString());
    }
    return message;
}

Handoff::Outcome Handoff::claim(const Message &message)
{
    const std::optional<QString> path = socketPath(m_edition);
    if (!path) {
        qCWarning(lcHandoff) << "No private runtime folder (XDG_RUNTIME_DIR): later launches start their own app";
        return Outcome::alone;
    }
    const std::optional<QByteArray> frame = encode(message);

    // Listening takes the socket's name even from an app that listens there: two
    // launches at once would each find no app, each listen, and run two apps, the
    // first unreachable. One launch at a time, the later one finds the earlier app.
    QLockFile lock(*path + QStringLiteral(".lock"));
    if (!lock.tryLock(claimLockTimeoutMs))
        qCWarning(lcHandoff) << "Another launch holds the hand-over lock; going on without it";

    if (const auto outcome = deliver(*path, frame))
        return *outcome;
    if (listen(*path))
        return Outcome::listening;
    // Another launch may have started listening a moment ago; else the socket is left
    // over from an app that ended without removing it.
    if (const auto outcome = deliver(*path, frame))
        return *outcome;
    QLocalServer::removeServer(*path);
    if (listen(*path))
        return Outcome::listening;
    qCWarning(lcHandoff) << "Cannot listen for later launches";
    return Outcome::alone;
}

std::optional<Handoff::Outcome> Handoff::deliver(const QString &path, const std::optional<QByteArray> &frame)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(connectTimeoutMs))
        return std::nullopt;
    // A launch whose arguments are over the limit cannot hand them over.
    if (!frame)
        return Outcome::failed;
    socket.write(*frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(writeTimeoutMs))
            return Outcome::failed;
    }
    if (!socket.waitForReadyRead(answerTimeoutMs))
        return Outcome::failed;
    const QByteArray answer = socket.read(1);
    socket.disconnectFromServer();
    const bool ok = answer.size() == 1 && answer.at(0) == taken;
    qCDebug(lcHandoff) << "Handed" << frame->size() << "bytes to the running app:" << (ok ? "taken" : "refused");
    return ok ? Outcome::delivered : Outcome::failed;
}

bool Handoff::listen(const QString &path)
{
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(maxConnections);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &Handoff::accept);
    return true;
}

void Handoff::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (m_buffers.size() >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Bounds what one read can take in; anything longer than a message is dropped anyway.
        socket->setReadBufferSize(maxMessageSize + 5);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(readTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        readFrom(socket);
    }
}

void Handoff::readFrom(QLocalSocket *socket)
{
    const auto found = m_buffers.find(socket);
    if (found == m_buffers.end())
        return;
    QByteArray &buffer = *found;
    buffer += socket->readAll();
    const auto finish = [this, socket] {
        // Whatever the sender writes after this is not read.
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        m_buffers.remove(socket);
    };
    const auto drop = [socket, &finish](const char *why) {
        qCDebug(lcHandoff) << "Dropped a hand-over:" << why;
        finish();
        socket->abort();
        socket->deleteLater();
    };
    if (buffer.size() < 4)
        return;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length == 0 || length > quint32(maxMessageSize))
        return drop("size out of range");
    if (buffer.size() < qsizetype(length) + 4)
        return;
    if (buffer.size() > qsizetype(length) + 4)
        return drop("data after the message");
    const std::optional<Message> message = decode(buffer.mid(4));
    if (!message)
        return drop("not a hand-over message");

    finish();
    socket->write(QByteArray(1, taken));
    socket->flush();
    socket->disconnectFromServer();
    qCDebug(lcHandoff) << "Received" << message->arguments.size() << "arguments from a later launch";
    Q_EMIT received(message->arguments, message->workingFolder);
}
