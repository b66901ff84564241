/*
 * Carries one client connection through a state machine: a request head is gathered and parsed,
 * its body collected in memory or a file, the service asked for an answer, and that answer written
 * as fast as the client takes it. The phase decides what socket signals and the one timer mean:
 * Head, Body, sometimes Waiting, Answering, then Head again or Closing. Bytes read beyond a head
 * stay in m_pending, which is used up before the socket is read again, so pipelined requests keep
 * their order. Refusals go out the same way as answers but close the connection.
 */
#include "httpconnection.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcDevService)

namespace {

// The largest piece moved in one step, whether read from the socket or from a file being sent, so
// a transfer's size does not decide how much is held at once.
constexpr qint64 chunkBytes = 64 * 1024;
// What may wait in the socket's buffers on each side: enough to keep loopback busy,
// small enough that a client that stops reading or writing costs little.
constexpr qint64 socketBufferBytes = 256 * 1024;
// How long a closing connection keeps reading (and dropping) what the client still
// sends, so that closing on unread data does not reset the connection before the
// client has read the answer.
constexpr int lingerMs = 2000;

using Answer = DevService::Answer;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 415:
        return "Unsupported Media Type";
    case 417:
        return "Expectation Failed";
    case 422:
        return "Unprocessable Content";
    case 426:
        return "Upgrade Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    case 507:
        return "Insufficient Storage";
    // An unlisted status gets an empty phrase; the status line keeps the space before it and so
    // stays well formed.
    default:
        return {};
    }
}

// Statuses whose answers never have a body, nor a length for one.
bool isBodiless(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// The characters HTTP allows in a method or header name. Space and colon are not among them, which
// is what makes "Name : value" fail in parseHead.
bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Printable ASCII without the space. Bytes from 0x80 up fail whether char is signed (they are
// negative) or unsigned (they exceed 0x7e).
bool isVisible(char c)
{
    return c > 0x20 && c < 0x7f;
}

bool isFieldValue(QByteArrayView value)
{
    return std::none_of(value.begin(), value.end(), [](char c) {
        // As a signed char, a byte such as 0xE9 would be negative and count as a control
        // character; converted first, it passes. Tab is the one control character let through.
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7f;
    });
}

// Strips only spaces and tabs, the optional whitespace around a header value, so other control
// characters remain for isFieldValue to refuse.
QByteArray trimmedOws(QByteArray value)
{
    while (!value.isEmpty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove(0, 1);
    while (!value.isEmpty() && (value.back() == ' ' || value.back() == '\t'))
        value.chop(1);
    return value;
}

// The result of parseHead. When status is not 0 only why goes with it and the other fields keep
// their defaults, so callers must test status first.
struct ParsedHead {
    int status = 0; // 0 when the head is sound, else the status that refuses it
    QString why;
    DevService::Request request;
    // Stays 0 when the header is absent, so such a request counts as having no body.
    qint64 contentLength = 0;
    bool http10 = false;
    bool close = false;
    bool expectContinue = false;
};

ParsedHead refusal(int status, const QString &why)
{
    ParsedHead head;
    head.status = status;
    head.why = why;
    return head;
}

// The head without its closing empty line.
ParsedHead parseHead(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // The comparison includes the end of the text, so even an empty text gives one line and
    // constFirst() below has something to return. For "GET / HTTP/1.1" (14 bytes) end becomes 14
    // and start 16, which ends the loop after one line.
    while (start <= text.size()) {
        qsizetype end = text.indexOf("\r\n", start);
        if (end < 0)
            end = text.size();
        lines.append(text.mid(start, end - start));
        start = end + 2;
    }
    for (const QByteArray &line : std::as_const(lines)) {
        // The split used up each CRLF pair, so a CR or LF still inside a line stood alone.
        // Accepting it would leave open where a header ends.
        if (line.contains('\r') || line.contains('\n'))
            return refusal(400, QStringLiteral("Lines end with CRLF."));
    }

    const QList<QByteArray> requestLine = lines.constFirst().split(' ');
    // Exactly two single spaces are required: a doubled space yields an empty fourth part and is
    // refused.
    if (requestLine.size() != 3)
        return refusal(400, QStringLiteral("The request line is malformed."));
    const QByteArray &method = requestLine.at(0);
    const QByteArray &target = requestLine.at(1);
    const QByteArray &version = requestLine.at(2);
    if (!isToken(method))
        return refusal(400, QStringLiteral("The method is malformed."));
    if (!target.startsWith('/') || !std::all_of(target.begin(), target.end(), isVisible))
        return refusal(400, QStringLiteral("The target is not a path."));
    ParsedHead head;
    if (version == "HTTP/1.0")
        head.http10 = true;
    else if (version.startsWith("HTTP/") && version != "HTTP/1.1")
        return refusal(505, QStringLiteral("Only HTTP/1.1 is served."));
    else if (version != "HTTP/1.1")
        return refusal(400, QStringLiteral("The version is malformed."));

    DevService::Request &request = head.request;
    request.method = method;
    request.target = QString::fromLatin1(target);
    const qsizetype question = target.indexOf('?');
    // The query is cut off before decoding, so an encoded "%3F" in the path becomes a question
    // mark there without starting a query.
    const QByteArray encodedPath = question < 0 ? target : target.left(question);
    request.path = QUrl::fromPercentEncoding(encodedPath);
    if (question >= 0)
        request.query = QUrlQuery(QString::fromLatin1(target.mid(question + 1)));

    // Kept as text rather than as a number, to tell an absent header from "0" and to compare
    // repeated ones exactly.
    std::optional<QByteArray> contentLength;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // A name runs up to its colon; whitespace there, or a folded line, is refused.
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)))
            return refusal(400, QStringLiteral("A header line is malformed."));
        const QByteArray name = line.left(colon);
        const QByteArray value = trimmedOws(line.mid(colon + 1));
        if (!isFieldValue(value))
            return refusal(400, QStringLiteral("A header value holds control characters."));
        request.headers.append({ name, value });

        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            // Eighteen digits at most stay below the largest qint64 (about 9.22e18), so
            // toLongLong() cannot overflow. Requiring digits also rules out a sign.
            const bool digits = !value.isEmpty() && value.size() <= 18
                && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            // A repeated header passes only with identical text: "5" twice is accepted, "5" and
            // "05" are refused. Two different lengths would leave it unclear where the next
            // request begins.
            if (!digits || (contentLength && *contentLength != value))
                return refusal(400, QStringLiteral("The Content-Length is malformed."));
            contentLength = value;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            // Only the length tells where a body ends here; a chunked one taken as having no
            // length would have its bytes parsed as the next request.
            return refusal(411, QStringLiteral("Bodies are taken with a Content-Length only."));
        } else if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            for (const QByteArray &option : value.split(',')) {
                if (trimmedOws(option).compare("close", Qt::CaseInsensitive) == 0)
                    head.close = true;
            }
        } else if (name.compare("Expect", Qt::CaseInsensitive) == 0) {
            if (value.compare("100-continue", Qt::CaseInsensitive) != 0)
                return refusal(417, QStringLiteral("Only 100-continue is understood."));
            head.expectContinue = true;
        }
    }
    head.contentLength = contentLength ? contentLength->toLongLong() : 0;
    // Keeping an HTTP/1.0 connection open would need its keep-alive dialect; one request
    // per connection serves those clients just as well.
    if (head.http10) {
        head.close = true;
        head.expectContinue = false;
    }
    return head;
}

}

// The service becomes the parent of the connection and the connection that of the socket, so
// deleting the service takes both along. The signals are connected before the first phase starts.
HttpConnection::HttpConnection(QTcpSocket *socket, DevService *service, const DevService::Options &options)
    : QObject(service)
    , m_service(service)
    , m_socket(socket)
    , m_maxHeaderBytes(options.maxHeaderBytes)
    , m_idleTimeoutMs(options.idleTimeoutMs)
{
    m_socket->setParent(this);
    // With a bounded buffer Qt stops reading from the system once it is full, so TCP slows the
    // client down while an answer is being made or sent.
    m_socket->setReadBufferSize(socketBufferBytes);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::timedOut);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readSome);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        // Other writes must not count as answer progress: the interim 100 Continue goes out during
        // Body, and writeMore() would take its drained buffer for a finished answer.
        if (m_phase != Phase::Answering)
            return;
        m_timer.start(m_idleTimeoutMs);
        writeMore();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::end);
    enterHead();
    // A socket that was already disconnected gives no further signal, so the connection would
    // otherwise linger until its timer fired.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        end();
}

HttpConnection::~HttpConnection()
{
    // The child socket is destroyed after this body has run, and a signal from it must not reach
    // end() on a half-destroyed object.
    disconnect(m_socket, nullptr, this, nullptr);
    dropBodyFile();
}

// Resets what belongs to one request. m_pending is left alone because it may already hold the
// start of the next one.
void HttpConnection::enterHead()
{
    m_phase = Phase::Head;
    m_request = {};
    m_bodyLeft = 0;
    m_headOnly = false;
    m_closeAfterAnswer = false;
    // The whole head must arrive within the limit, however slowly it trickles in.
    m_timer.start(m_idleTimeoutMs);
}

// Moves the state machine on for as long as there is input to use. While an answer is awaited or
// written it leaves the bytes in the socket, and answerWritten() calls it again later.
void HttpConnection::readSome()
{
    while (!m_ended) {
        if (m_phase == Phase::Closing) {
            const qint64 skipped = m_socket->skip(m_socket->bytesAvailable());
            // A client that is still sending the body we refused reads our answer only
            // once it has sent it: while that body keeps coming, the linger goes on.
            if (skipped > 0 && m_bodyLeft > 0) {
                // Only the announced remainder of the refused body extends the linger. Once it is
                // used up, further bytes are dropped without restarting the timer, so a client
                // cannot hold the connection open by sending on.
                m_bodyLeft -= std::min(m_bodyLeft, skipped);
                m_timer.start(std::min(lingerMs, m_idleTimeoutMs));
            }
            return;
        }
        if (m_phase == Phase::Answering || m_phase == Phase::Waiting)
            return;
        if (m_phase == Phase::Body) {
            takeBody();
            // Still in Body means the input ran dry, and the next readyRead resumes it. Otherwise
            // the request was finished or refused, and the loop looks at the new phase.
            if (m_phase == Phase::Body)
                return;
            continue;
        }
        // Head: what is already pending may hold a whole head (pipelined requests).
        if (takeHead())
            continue;
        if (m_phase != Phase::Head || m_socket->bytesAvailable() == 0)
            return;
        // Leaves room for the largest head plus its four closing bytes. With a limit of 65536 at
        // most 65540 bytes gather: the first read may bring 65536, the next only 4, and then
        // takeHead() either finds the end or refuses.
        const qint64 room = m_maxHeaderBytes + 4 - m_pending.size();
        m_pending += m_socket->read(std::clamp(room, qint64(1), chunkBytes));
    }
}

// Returns true when a head was accepted and its body begun, false when more bytes are needed or
// the request was refused; the caller tells these two apart by the phase.
bool HttpConnection::takeHead()
{
    // An empty line before a request is tolerated.
    while (m_pending.startsWith("\r\n")) {
        m_pending.remove(0, 2);
        m_scanned = 0;
    }
    // Only what is new is searched, so a head that trickles in is not scanned over and
    // over.
    const qsizetype end = m_pending.indexOf("\r\n\r\n", std::max<qsizetype>(0, m_scanned - 3));
    // The next search goes back three bytes because the four-byte ending may be split. If 100
    // bytes were scanned and ended in CR LF CR, the missing LF gives a match at 97.
    m_scanned = m_pending.size();
    if (end < 0 || end > m_maxHeaderBytes) {
        if (end > m_maxHeaderBytes || m_pending.size() > m_maxHeaderBytes + 3)
            refuse(431, QStringLiteral("headersTooLarge"), QStringLiteral("The request head is too large."));
        return false;
    }
    const QByteArray text = m_pending.left(end);
    // What follows the head is the start of its body or the next request, and stays for takeBody()
    // or a later takeHead().
    m_pending.remove(0, end + 4);
    m_scanned = 0;

    const ParsedHead head = parseHead(text);
    if (head.status != 0) {
        refuse(head.status, QStringLiteral("badRequest"), head.why);
        return false;
    }
    m_request = head.request;
    m_closeAfterAnswer = head.close;
    m_headOnly = m_request.method == "HEAD";
    qCDebug(lcDevService) << m_request.method << m_request.path;

    // The service decides before any body byte is taken, so an oversized or unwanted upload is
    // turned away without being stored.
    const DevService::BodyPlan plan = m_service->planBody(m_request, head.contentLength);
    if (plan.refusal) {
        startAnswer(*plan.refusal, true);
        // Answered before the body; what of it still comes is read and dropped.
        m_bodyLeft = head.contentLength;
        return false;
    }
    if (!plan.file.isEmpty()) {
        auto file = std::make_unique<QFile>(plan.file);
        // NewOnly makes the open fail if the file exists, so nothing is overwritten. The name goes
        // into m_request only after success; dropBodyFile() therefore never removes a file this
        // connection did not create.
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
            refuse(500, QStringLiteral("storageFailed"), QStringLiteral("The upload could not be stored."));
            return false;
        }
        m_bodyFile = std::move(file);
        m_request.bodyFile = plan.file;
    }
    m_bodyLeft = head.contentLength;
    m_phase = Phase::Body;
    m_timer.start(m_idleTimeoutMs);
    // Sent only once the plan has accepted the body, since a client that asks first may wait for
    // this before sending it.
    if (head.expectContinue && m_bodyLeft > 0)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    // Called even for a length of 0, where it goes straight to finishRequest(). It also takes body
    // bytes that arrived together with the head.
    takeBody();
    return true;
}

void HttpConnection::takeBody()
{
    while (m_bodyLeft > 0) {
        QByteArray chunk;
        if (!m_pending.isEmpty()) {
            // Never takes more than the body still lacks: with 10 bytes left and 25 pending, 10
            // are used and 15 remain as the start of the next request.
            chunk = m_pending.left(std::min<qint64>(m_bodyLeft, chunkBytes));
            m_pending.remove(0, chunk.size());
            m_scanned = 0;
        } else {
            chunk = m_socket->read(std::min(m_bodyLeft, chunkBytes));
        }
        if (chunk.isEmpty())
            return;
        // Each piece restarts the limit, so a large upload may take long in total as long as it
        // does not stall.
        m_timer.start(m_idleTimeoutMs);
        // Counted before the write, so that if the write fails m_bodyLeft covers only bytes not
        // yet taken, which the closing phase uses to measure its linger.
        m_bodyLeft -= chunk.size();
        if (m_bodyFile) {
            if (m_bodyFile->write(chunk) != chunk.size()) {
                refuse(500, QStringLiteral("storageFailed"), QStringLiteral("The upload could not be stored."));
                return;
            }
        } else {
            m_request.body += chunk;
        }
    }
    finishRequest();
}

void HttpConnection::finishRequest()
{
    if (m_bodyFile) {
        // QFile buffers writes, so a full disk may show only here. The file must be complete and
        // closed before the service opens it by name.
        const bool flushed = m_bodyFile->flush();
        m_bodyFile->close();
        m_bodyFile.reset();
        if (!flushed) {
            refuse(500, QStringLiteral("storageFailed"), QStringLiteral("The upload could not be stored."));
            return;
        }
    }
    const Answer answer = m_service->respond(m_request);
    if (answer.later) {
        // No idle limit while the service itself holds the answer back.
        m_phase = Phase::Waiting;
        m_timer.stop();
        // The client may disconnect while the answer is pending, which deletes this object; the
        // guarded pointer turns a late call into nothing. The phase check also drops a second
        // call, and since Waiting is set beforehand, an immediate call works too.
        QPointer<HttpConnection> self(this);
        answer.later([self](Answer late) {
            if (self && !self->m_ended && self->m_phase == Phase::Waiting)
                self->startAnswer(late, self->m_closeAfterAnswer);
        });
        return;
    }
    startAnswer(answer, m_closeAfterAnswer);
}

// Always closes after the answer: the rest of the request may be unread, and on a connection kept
// open it would be parsed as a new head.
void HttpConnection::refuse(int status, const QString &code, const QString &message)
{
    m_headOnly = false;
    startAnswer(Answer::error(status, code, message), true);
}

void HttpConnection::startAnswer(const Answer &answer, bool close)
{
    m_phase = Phase::Answering;
    m_closeAfterAnswer = close;
    m_timer.start(m_idleTimeoutMs);

    qint64 length = answer.body.size();
    if (!answer.file.isEmpty()) {
        auto file = std::make_unique<QFile>(answer.file);
        // Opened before anything is written, while the status can still become a 500.
        if (!file->open(QIODevice::ReadOnly)) {
            qCWarning(lcDevService) << "cannot open" << answer.file << "to send it";
            startAnswer(Answer::error(500, QStringLiteral("storageFailed"),
                                      QStringLiteral("The file store could not be used.")),
                        close);
            return;
        }
        length = file->size();
        m_sending = std::move(file);
    }
    const bool bodiless = isBodiless(answer.status);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    for (const auto &[name, value] : answer.headers) {
        // These three describe how the message is framed and are set below from what is really
        // sent; a scripted copy could contradict them.
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0
            && name.compare("Transfer-Encoding", Qt::CaseInsensitive) != 0
            && name.compare("Connection", Qt::CaseInsensitive) != 0)
            head += name + ": " + value + "\r\n";
    }
    // A HEAD answer still states the length its body would have, although the body is left out
    // below.
    if (!bodiless)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);

    if (bodiless || m_headOnly) {
        m_sending.reset();
        m_sendLeft = 0;
    } else if (m_sending) {
        m_sendLeft = length;
    } else {
        m_socket->write(answer.body);
    }
    writeMore();
}

// Tops up the socket's buffer from the file and returns; bytesWritten calls it again as the client
// reads. For a 1 MiB file the first call queues four 64 KiB chunks, then the buffer limit stops it
// with 768 KiB left.
void HttpConnection::writeMore()
{
    while (m_sending && m_sendLeft > 0 && m_socket->bytesToWrite() < socketBufferBytes) {
        const QByteArray chunk = m_sending->read(std::min(m_sendLeft, chunkBytes));
        if (chunk.isEmpty()) {
            // The file shrank under us: the promised length cannot be kept, so the
            // client must see a cut connection rather than a short body.
            qCWarning(lcDevService) << "file ended early while sending" << m_sending->fileName();
            m_socket->abort();
            end();
            return;
        }
        m_sendLeft -= chunk.size();
        m_socket->write(chunk);
    }
    // Both must be used up. The shutdown in answerWritten() acts on the system socket directly and
    // would cut off bytes still waiting in Qt's buffer.
    if (m_sendLeft == 0 && m_socket->bytesToWrite() == 0)
        answerWritten();
}

void HttpConnection::answerWritten()
{
    m_sending.reset();
    // Has to come before enterHead(), which clears m_request and with it the name of the file to
    // remove.
    dropBodyFile();
    if (!m_closeAfterAnswer) {
        enterHead();
        // A request that came in behind this one is taken now.
        QMetaObject::invokeMethod(this, &HttpConnection::readSome, Qt::QueuedConnection);
        return;
    }
    // Shut our side only: the client reads the answer to its end, and what it still
    // sends is read and dropped for a moment rather than answered with a reset.
    m_phase = Phase::Closing;
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_pending.clear();
    m_scanned = 0;
    m_timer.start(std::min(lingerMs, m_idleTimeoutMs));
    // Bytes that arrived during the answer have already had their readyRead, so they are dropped
    // here rather than waiting for a new signal.
    readSome();
}

// What running out of time means depends on the phase: an unfinished request can still be told
// 408, but once an answer has begun no other status can be sent and the connection is cut.
void HttpConnection::timedOut()
{
    switch (m_phase) {
    case Phase::Head:
        if (m_pending.isEmpty() && m_socket->bytesAvailable() == 0) {
            // An idle connection between requests just closes.
            m_socket->abort();
            end();
        } else {
            refuse(408, QStringLiteral("timeout"), QStringLiteral("The request did not arrive in time."));
        }
        return;
    case Phase::Body:
        // The partial upload is of no use to the refusal, so it goes now instead of after the
        // answer is written.
        dropBodyFile();
        refuse(408, QStringLiteral("timeout"), QStringLiteral("The request did not arrive in time."));
        return;
    case Phase::Waiting:
        return;
    case Phase::Answering:
    case Phase::Closing:
        m_socket->abort();
        end();
        return;
    }
}

// Tears the connection down once, however many paths lead here. The flag is set first because
// abort() can emit disconnected, which calls this again.
void HttpConnection::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_timer.stop();
    m_sending.reset();
    dropBodyFile();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    // Deferred because this often runs inside a signal of the socket this object owns, or in a
    // loop that still reads m_ended.
    deleteLater();
}

void HttpConnection::dropBodyFile()
{
    // Closes the file before it is removed. Clearing the name afterwards makes repeated calls
    // harmless, as when an answer's end, end() and the destructor all come through here.
    m_bodyFile.reset();
    if (!m_request.bodyFile.isEmpty()) {
        QFile::remove(m_request.bodyFile);
        m_request.bodyFile.clear();
    }
}
