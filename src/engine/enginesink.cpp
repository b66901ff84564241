#include "enginesink.h"

#include "enginepage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcEngineSink, "lumaro.engine.sink", QtWarningMsg)

struct EngineSink::Gate {
    EngineSink::Owner owner;
    EngineSink::Limits limits;
    int handshaking = 0;
    QHash<QString, int> perJob;
};

namespace {

// A request's head is a few hundred bytes; anything far longer is not a page's.
constexpr qsizetype kMaxHead = 16 * 1024;
// Bytes taken from the socket at a time.
constexpr qint64 kChunk = 1 << 20;
// The longest text message: "put ", "puts " or "copies " and its numbers.
constexpr qint64 kMaxText = 64;
// A bundle of small outputs is held whole until it has come: no more than this, of
// no more outputs than this.
constexpr quint64 kMaxBundle = 32 << 20;
constexpr qint64 kMaxBundled = 4096;
// Outputs of a bundle up to this size go straight to their place: for thousands of
// small files, staging each and moving it costs about as much again as writing it.
constexpr quint64 kWrittenInPlace = 64 << 10;
// The numbers of each record of a copy: output, local header, limit, size, CRC-32.
constexpr qint64 kCopyRecord = 5 * 8;
// The most one copy message may have read and written, all its entries together: the
// sink's thread does nothing else meanwhile, and the page sends it no more at once.
constexpr quint64 kMaxCopied = 64 << 20;

// The number of 8 bytes at `data`, least significant first, as the page writes sizes
// and records.
quint64 littleEndian64(const char *data)
{
    quint64 value = 0;
    for (int b = 7; b >= 0; --b)
        value = (value << 8) | quint8(data[b]);
    return value;
}

// Reads `length` bytes at `offset` of `fd` into `data`; false when fewer were there.
bool readAt(int fd, char *data, quint64 length, quint64 offset)
{
    while (length > 0) {
        const ssize_t got = ::pread(fd, data, size_t(length), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        length -= quint64(got);
        offset += quint64(got);
    }
    return true;
}

enum Opcode : quint8 { continuation = 0, text = 1, binary = 2, close = 8, ping = 9, pong = 10 };

// Undoes a client's masking in place; `offset` is where `data` starts in the payload.
void unmask(char *data, qint64 length, const quint8 mask[4], quint64 offset)
{
    quint8 rotated[8];
    for (int i = 0; i < 8; ++i)
        rotated[i] = mask[(offset + i) & 3];
    quint64 word;
    std::memcpy(&word, rotated, 8);
    qint64 i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 chunk;
        std::memcpy(&chunk, data + i, 8);
        chunk ^= word;
        std::memcpy(data + i, &chunk, 8);
    }
    for (; i < length; ++i)
        data[i] = char(data[i] ^ rotated[i & 7]);
}

QByteArray serverFrame(Opcode opcode, const QByteArray &payload)
{
    // Only short messages go this way: answers and control frames.
    QByteArray frame;
    frame.append(char(0x80 | opcode));
    frame.append(char(payload.size()));
    frame.append(payload);
    return frame;
}

class Connection : public QObject {
public:
    Connection(QTcpSocket *socket, EngineSink::Gate &gate)
        : QObject(socket)
        , m_socket(socket)
        , m_gate(gate)
    {
        ++m_gate.handshaking;
        connect(socket, &QTcpSocket::readyRead, this, &Connection::read);
        connect(socket, &QTcpSocket::disconnected, this, &Connection::end);
        QTimer::singleShot(m_gate.limits.handshakeMs, this, [this] {
            if (m_state == State::head)
                end();
        });
        m_idle.setSingleShot(true);
        m_idle.setInterval(m_gate.limits.idleMs);
        connect(&m_idle, &QTimer::timeout, this, &Connection::end);
    }

    ~Connection() override
    {
        leave();
        dropFile();
    }

private:
    enum class State { head, frameHead, payload, closed };

    void read()
    {
        if (m_state != State::head && m_state != State::closed)
            m_idle.start();
        while (m_state != State::closed) {
            bool progressed = false;
            switch (m_state) {
            case State::head:
                progressed = readHead();
                break;
            case State::frameHead:
                progressed = readFrameHead();
                break;
            case State::payload:
                progressed = readPayload();
                break;
            case State::closed:
                break;
            }
            if (!progressed)
                return;
        }
    }

    bool readHead()
    {
        m_head.append(m_socket->read(kMaxHead + 1 - m_head.size()));
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_head.size() > kMaxHead)
                refuse("431 Request Header Fields Too Large");
            return false;
        }
        // A page sends nothing after its request before the answer.
        if (end + 4 != m_head.size()) {
            refuse("400 Bad Request");
            return false;
        }
        const QList<QByteArray> lines = m_head.left(end).split('\n');
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        if (request.size() != 3 || request[0] != "GET" || !request[2].startsWith("HTTP/1.1")) {
            refuse("400 Bad Request");
            return false;
        }
        QByteArray key;
        QByteArray origin;
        QByteArray version;
        QByteArray token;
        bool upgrade = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray &line = lines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "sec-websocket-key")
                key = value;
            else if (name == "origin")
                origin = value;
            else if (name == "sec-websocket-version")
                version = value;
            else if (name == "upgrade")
                upgrade = value.toLower() == "websocket";
            else if (name == "sec-websocket-protocol")
                token = value;
        }
        if (!upgrade || key.isEmpty() || version != "13") {
            refuse("400 Bad Request");
            return false;
        }
        // Only the engine's own pages; a web page elsewhere on this machine could
        // otherwise try its luck with the port.
        if (!EnginePage::isEngineAddress(QUrl(QString::fromLatin1(origin)))) {
            refuse("403 Forbidden");
            return false;
        }
        const auto id = EngineSink::jobOf(request[1]);
        const QString staging = id && EngineSink::isToken(token) ? m_gate.owner.staging(*id, token) : QString();
        if (staging.isEmpty()) {
            refuse("403 Forbidden");
            return false;
        }
        if (m_gate.perJob.value(*id) >= m_gate.limits.perJob) {
            refuse("429 Too Many Requests");
            return false;
        }
        leave();
        m_id = *id;
        ++m_gate.perJob[m_id];
        m_counted = Counted::job;
        m_token = token;
        m_staging = staging;
        m_head.clear();
        // The page's browser takes the socket only with the subprotocol it offered.
        m_socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Accept: "
                        + EngineSink::acceptKey(key) + "\r\nSec-WebSocket-Protocol: " + token + "\r\n\r\n");
        m_state = State::frameHead;
        m_idle.start();
        return true;
    }

    bool readFrameHead()
    {
        char head[14];
        const qint64 available = m_socket->peek(head, sizeof head);
        if (available < 2)
            return false;
        const bool fin = (quint8(head[0]) & 0x80) != 0;
        const quint8 opcode = quint8(head[0]) & 0x0f;
        const bool masked = (quint8(head[1]) & 0x80) != 0;
        quint64 length = quint8(head[1]) & 0x7f;
        qint64 size = 2;
        if (length == 126)
            size += 2;
        else if (length == 127)
            size += 8;
        size += 4;
        if (available < size)
            return false;
        if (length == 126) {
            length = (quint64(quint8(head[2])) << 8) | quint8(head[3]);
        } else if (length == 127) {
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | quint8(head[2 + i]);
        }
        std::memcpy(m_mask, head + size - 4, 4);
        m_socket->skip(size);
        // Pages always mask; reserved bits, unknown codes and oversized numbers
        // mean something else is talking.
        if (!masked || (quint8(head[0]) & 0x70) != 0 || length > (quint64(1) << 62)) {
            fault();
            return false;
        }
        const bool control = opcode >= close;
        if (control && (!fin || length > 125)) {
            fault();
            return false;
        }
        // No frame may hold more than its message has room for: an output no more
        // than was announced, a text no more than an announcement takes.
        const quint8 kind = opcode == continuation ? quint8(m_message) : opcode;
        if (!control && kind == text && length > quint64(kMaxText - m_text.size())) {
            fault();
            return false;
        }
        if (!control && kind == binary && m_announced && length > m_announced->size - m_received) {
            fault();
            return false;
        }
        if (!control) {
            if (opcode == continuation) {
                if (m_message == continuation) {
                    fault();
                    return false;
                }
            } else if (opcode == text || opcode == binary) {
                if (m_message != continuation || !startMessage(Opcode(opcode))) {
                    fault();
                    return false;
                }
            } else {
                fault();
                return false;
            }
        } else if (opcode != close && opcode != ping && opcode != pong) {
            fault();
            return false;
        }
        m_frame = Opcode(opcode);
        m_fin = fin;
        m_left = length;
        m_offset = 0;
        m_control.clear();
        m_state = State::payload;
        if (m_left == 0)
            return frameEnded();
        return true;
    }

    // Opens a new file in the staging folder for an output's bytes, as m_fd and m_file.
    bool stageFile()
    {
        const QString path = m_staging + QStringLiteral("/sink-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A name of its own, made here; never a file that was there.
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        m_file = path;
        if (m_fd < 0) {
            qCWarning(lcEngineSink) << "cannot stage an output:" << std::strerror(errno);
            return false;
        }
        return true;
    }

    bool startMessage(Opcode opcode)
    {
        if (opcode == binary) {
            if (!m_announced)
                return false;
            if (m_announced->count > 0)
                m_bundle.reserve(qsizetype(m_announced->size));
            else if (!stageFile())
                m_writeFailed = true;
        }
        m_message = opcode;
        m_text.clear();
        m_received = 0;
        return true;
    }

    bool readPayload()
    {
        const qint64 want = qMin<qint64>(qint64(qMin<quint64>(m_left, quint64(kChunk))), m_socket->bytesAvailable());
        if (want <= 0)
            return false;
        if (m_buffer.size() < want)
            m_buffer.resize(kChunk);
        const qint64 got = m_socket->read(m_buffer.data(), want);
        if (got <= 0)
            return false;
        unmask(m_buffer.data(), got, m_mask, m_offset);
        m_offset += quint64(got);
        m_left -= quint64(got);
        if (m_frame >= close) {
            m_control.append(m_buffer.constData(), got);
        } else if (m_message == text) {
            if (m_text.size() + got > kMaxText) {
                fault();
                return false;
            }
            m_text.append(m_buffer.constData(), got);
        } else if (m_announced->count > 0) {
            m_received += quint64(got);
            m_bundle.append(m_buffer.constData(), got);
        } else {
            m_received += quint64(got);
            if (!m_writeFailed && !writeAll(m_buffer.constData(), got)) {
                // A full disk: what was written goes at once, not once the rest has
                // come to nothing.
                m_writeFailed = true;
                dropFile();
            }
        }
        if (m_left == 0)
            return frameEnded();
        return true;
    }

    bool writeAll(const char *data, qint64 length)
    {
        while (length > 0) {
            const ssize_t written = ::write(m_fd, data, size_t(length));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                qCWarning(lcEngineSink) << "cannot write an output:" << std::strerror(errno);
                return false;
            }
            data += written;
            length -= written;
        }
        return true;
    }

    bool frameEnded()
    {
        m_state = State::frameHead;
        switch (m_frame) {
        case close:
            m_socket->write(serverFrame(close, m_control.left(2)));
            end();
            return false;
        case ping:
            return reply(serverFrame(pong, m_control));
        case pong:
            return true;
        default:
            break;
        }
        if (!m_fin)
            return true;
        const Opcode message = m_message;
        m_message = continuation;
        if (message == text)
            return announced();
        return outputEnded();
    }

    bool announced()
    {
        static const QRegularExpression put(QStringLiteral("^put ([0-9]{1,15}) ([0-9]{1,15})$"));
        static const QRegularExpression puts(QStringLiteral("^puts ([0-9]{1,15}) ([0-9]{1,4}) ([0-9]{1,15})$"));
        static const QRegularExpression copies(QStringLiteral("^copies ([0-9]{1,6}) ([0-9]{1,4}) ([0-9]{1,15})$"));
        if (m_announced) {
            fault();
            return false;
        }
        const QString text = QString::fromLatin1(m_text);
        if (const auto match = put.match(text); match.hasMatch()) {
            m_announced = Announced { match.captured(1).toLongLong(), match.captured(2).toULongLong(), 0 };
            return true;
        }
        // Entries of an input to be copied: a record of each, their bytes read here.
        if (const auto match = copies.match(text); match.hasMatch()) {
            const qint64 count = match.captured(2).toLongLong();
            const quint64 size = match.captured(3).toULongLong();
            if (!m_gate.owner.input || count < 1 || count > kMaxBundled || size != quint64(kCopyRecord * count)) {
                fault();
                return false;
            }
            m_announced = Announced { -1, size, count, match.captured(1).toLongLong() };
            return true;
        }
        // Several small outputs in one message: their sizes, then their bytes.
        const auto match = puts.match(text);
        const qint64 count = match.captured(2).toLongLong();
        const quint64 size = match.captured(3).toULongLong();
        if (!match.hasMatch() || count < 1 || count > kMaxBundled || size > kMaxBundle || size < quint64(8 * count)) {
            fault();
            return false;
        }
        m_announced = Announced { match.captured(1).toLongLong(), size, count };
        return true;
    }

    bool outputEnded()
    {
        if (m_received != m_announced->size) {
            fault();
            return false;
        }
        if (m_announced->count > 0)
            return m_announced->input >= 0 ? copiesEnded() : bundleEnded();
        const qint64 index = m_announced->index;
        m_announced.reset();
        bool ok = !m_writeFailed && m_fd >= 0;
        if (m_fd >= 0 && ::close(m_fd) != 0)
            ok = false;
        m_fd = -1;
        m_writeFailed = false;
        ok = ok && m_gate.owner.place(m_id, m_token, index, m_file);
        if (!ok && !m_file.isEmpty())
            QFile::remove(m_file);
        m_file.clear();
        return reply(serverFrame(text, (ok ? "ok " : "no ") + QByteArray::number(index)));
    }

    // Writes each output of the bundle that has come to a file of its own and makes it
    // its output; answered as one, "ok" when every one was taken.
    bool bundleEnded()
    {
        const qint64 first = m_announced->index;
        const qint64 count = m_announced->count;
        m_announced.reset();
        const QByteArray bundle = std::exchange(m_bundle, {});
        // The sizes, least significant byte first, must account for the bytes exactly.
        QList<quint64> sizes;
        quint64 total = 8 * quint64(count);
        for (qint64 k = 0; k < count; ++k) {
            const quint64 size = littleEndian64(bundle.constData() + 8 * k);
            if (size > quint64(bundle.size())) {
                fault();
                return false;
            }
            total += size;
            sizes.append(size);
        }
        if (total != quint64(bundle.size())) {
            fault();
            return false;
        }
        bool ok = true;
        qsizetype at = 8 * count;
        for (qint64 k = 0; k < count && ok; ++k) {
            const char *data = bundle.constData() + at;
            at += qsizetype(sizes[k]);
            using Written = EngineSink::Owner::Written;
            const Written written = m_gate.owner.write && sizes[k] <= kWrittenInPlace
                ? m_gate.owner.write(m_id, m_token, first + k, data, qint64(sizes[k]))
                : Written::staged;
            if (written != Written::staged) {
                ok = written == Written::done;
                continue;
            }
            ok = stageFile() && writeAll(data, qint64(sizes[k]));
            if (m_fd >= 0 && ::close(m_fd) != 0)
                ok = false;
            m_fd = -1;
            ok = ok && m_gate.owner.place(m_id, m_token, first + k, m_file);
            if (!ok)
                QFile::remove(m_file);
            m_file.clear();
        }
        return reply(serverFrame(text, (ok ? "ok " : "no ") + QByteArray::number(first)));
    }

    struct Copy {
        qint64 index;
        quint64 header;
        quint64 limit;
        quint64 size;
        quint32 crc;
    };
    enum class Copied { done, refused, damaged, unreadable };

    // Makes each entry that the records name its output, read straight from the job's
    // input; answered as one, under the first record's output. The first that fails
    // ends the copy: the page fails its run then, and what came before goes with it.
    bool copiesEnded()
    {
        const qint64 count = m_announced->count;
        const qint64 input = m_announced->input;
        m_announced.reset();
        const QByteArray records = std::exchange(m_bundle, {});
        const auto number = [&records](qint64 at) {
            return littleEndian64(records.constData() + at);
        };
        QList<Copy> copies;
        quint64 total = 0;
        for (qint64 k = 0; k < count; ++k) {
            const qint64 at = kCopyRecord * k;
            const Copy copy { qint64(number(at)), number(at + 8), number(at + 16), number(at + 24),
                              quint32(number(at + 32)) };
            if (number(at) > quint64(std::numeric_limits<qint64>::max()) || number(at + 32) > 0xffffffffu
                || copy.size > kMaxCopied - total) {
                fault();
                return false;
            }
            total += copy.size;
            copies.append(copy);
        }
        const QString path = m_gate.owner.input(m_id, m_token, input);
        const int fd = path.isEmpty() ? -1 : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        Copied copied = path.isEmpty() ? Copied::refused : fd < 0 ? Copied::unreadable : Copied::done;
        for (qsizetype k = 0; k < copies.size() && copied == Copied::done; ++k)
            copied = copyEntry(fd, copies[k]);
        if (fd >= 0)
            ::close(fd);
        static const char *const words[] = { "ok ", "no ", "bad ", "unread " };
        return reply(serverFrame(text, words[int(copied)] + QByteArray::number(copies.first().index)));
    }

    // One entry of the input open as `fd`: its local header read, then its data, whose
    // CRC-32 must be the one the archive's directory gives before it becomes an output.
    Copied copyEntry(int fd, const Copy &copy)
    {
        char head[30];
        if (copy.header > copy.limit || copy.limit - copy.header < sizeof head)
            return Copied::damaged;
        if (!readAt(fd, head, sizeof head, copy.header))
            return Copied::unreadable;
        const auto field = [&head](int at) {
            return quint64(quint8(head[at])) | quint64(quint8(head[at + 1])) << 8;
        };
        if (std::memcmp(head, "PK\x03\x04", 4) != 0)
            return Copied::damaged;
        const quint64 start = copy.header + sizeof head + field(26) + field(28);
        if (start > copy.limit || copy.size > copy.limit - start)
            return Copied::damaged;
        if (m_buffer.size() < kChunk)
            m_buffer.resize(kChunk);
        using Written = EngineSink::Owner::Written;
        // A small entry is read whole and checked before it goes straight to its place.
        if (copy.size <= kWrittenInPlace && m_gate.owner.write) {
            if (!readAt(fd, m_buffer.data(), copy.size, start))
                return Copied::unreadable;
            if (::crc32(0, reinterpret_cast<const Bytef *>(m_buffer.constData()), uInt(copy.size)) != copy.crc)
                return Copied::damaged;
            const Written written
                = m_gate.owner.write(m_id, m_token, copy.index, m_buffer.constData(), qint64(copy.size));
            if (written != Written::staged)
                return written == Written::done ? Copied::done : Copied::refused;
        }
        if (!stageFile()) {
            dropFile();
            return Copied::refused;
        }
        Copied copied = Copied::done;
        uLong crc = ::crc32(0, nullptr, 0);
        for (quint64 done = 0; done < copy.size && copied == Copied::done;) {
            const quint64 piece = qMin<quint64>(copy.size - done, quint64(kChunk));
            if (!readAt(fd, m_buffer.data(), piece, start + done))
                copied = Copied::unreadable;
            else if (crc = ::crc32(crc, reinterpret_cast<const Bytef *>(m_buffer.constData()), uInt(piece));
                     !writeAll(m_buffer.constData(), qint64(piece)))
                copied = Copied::refused;
            done += piece;
        }
        if (copied == Copied::done && crc != copy.crc)
            copied = Copied::damaged;
        if (::close(std::exchange(m_fd, -1)) != 0 && copied == Copied::done)
            copied = Copied::refused;
        if (copied == Copied::done && !m_gate.owner.place(m_id, m_token, copy.index, m_file))
            copied = Copied::refused;
        if (copied != Copied::done)
            QFile::remove(m_file);
        m_file.clear();
        return copied;
    }

    // Answers are small, but a peer that never reads them would have them pile up.
    bool reply(const QByteArray &frame)
    {
        m_socket->write(frame);
        if (m_socket->bytesToWrite() <= m_gate.limits.unreadReplies)
            return true;
        m_state = State::closed;
        dropFile();
        leave();
        m_socket->abort();
        m_socket->deleteLater();
        return false;
    }

    void refuse(const QByteArray &status)
    {
        m_socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        end();
    }

    // Something other than a page's messages: the connection ends, with nothing
    // kept of what it was sending.
    void fault()
    {
        if (m_state != State::head && m_state != State::closed)
            m_socket->write(serverFrame(close, QByteArray("\x03\xea", 2)));
        end();
    }

    void end()
    {
        if (m_state == State::closed)
            return;
        m_state = State::closed;
        m_idle.stop();
        dropFile();
        leave();
        // What was written still goes out before the socket closes and is let go of.
        connect(m_socket, &QTcpSocket::disconnected, m_socket, &QObject::deleteLater);
        m_socket->disconnectFromHost();
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            m_socket->deleteLater();
    }

    // Gives back the connection's place among the handshaking or its job's.
    void leave()
    {
        if (m_counted == Counted::handshaking) {
            --m_gate.handshaking;
        } else if (m_counted == Counted::job) {
            auto it = m_gate.perJob.find(m_id);
            if (it != m_gate.perJob.end() && --*it <= 0)
                m_gate.perJob.erase(it);
        }
        m_counted = Counted::none;
    }

    void dropFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (!m_file.isEmpty()) {
            QFile::remove(m_file);
            m_file.clear();
        }
    }

    QTcpSocket *m_socket;
    EngineSink::Gate &m_gate;
    enum class Counted { handshaking, job, none } m_counted = Counted::handshaking;
    QTimer m_idle;
    State m_state = State::head;
    QByteArray m_head;
    QString m_id;
    QByteArray m_token;
    QString m_staging;

    // The frame under way: its kind, whether it ends its message, the payload bytes
    // still to come and where the next one falls in its mask.
    Opcode m_frame = continuation;
    bool m_fin = false;
    quint64 m_left = 0;
    quint64 m_offset = 0;
    quint8 m_mask[4] = {};
    QByteArray m_control;
    QByteArray m_buffer;

    // The message under way (continuation: none), the output it was announced as and
    // where its bytes go.
    Opcode m_message = continuation;
    QByteArray m_text;
    struct Announced {
        qint64 index; // of the output, or of a bundle's first; none for a copy
        quint64 size;
        qint64 count; // outputs in a bundle or a copy; 0 for a single output
        qint64 input = -1; // the input a copy reads
    };
    std::optional<Announced> m_announced;
    quint64 m_received = 0;
    int m_fd = -1;
    QString m_file;
    bool m_writeFailed = false;
    QByteArray m_bundle;
};

} // namespace

EngineSink::EngineSink(Owner owner, QObject *parent)
    : EngineSink(std::move(owner), Limits(), parent)
{
}

EngineSink::EngineSink(Owner owner, Limits limits, QObject *parent)
    : QObject(parent)
    , m_gate(std::make_unique<Gate>(Gate { std::move(owner), limits }))
{
    m_thread.setObjectName(QStringLiteral("engine sink"));
}

EngineSink::~EngineSink()
{
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    }
}

bool EngineSink::start()
{
    if (m_port)
        return true;
    auto *server = new QTcpServer;
    // Connections are handled on the sink's thread; the server and every
    // connection go when it ends.
    server->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, server, &QObject::deleteLater);
    connect(server, &QTcpServer::newConnection, server, [server, gate = m_gate.get()] {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            if (gate->handshaking >= gate->limits.handshaking) {
                socket->abort();
                delete socket;
                continue;
            }
            socket->setReadBufferSize(4 * kChunk);
            new Connection(socket, *gate);
        }
    });
    m_thread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(
        server,
        [server, &port] {
            // This machine alone, never the network.
            if (server->listen(QHostAddress::LocalHost, 0))
                port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (!port) {
        qCWarning(lcEngineSink) << "cannot listen on the loopback; outputs are saved as downloads";
        m_thread.quit();
        m_thread.wait();
        return false;
    }
    m_port = port;
    return true;
}

QString EngineSink::address(const QString &id) const
{
    if (!m_port)
        return {};
    return QStringLiteral("ws://127.0.0.1:%1/%2").arg(m_port).arg(id);
}

std::optional<QString> EngineSink::jobOf(const QByteArray &path)
{
    static const QRegularExpression pattern(QStringLiteral("^/([A-Za-z0-9_-]{1,100})$"));
    const auto match = pattern.match(QString::fromLatin1(path));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

bool EngineSink::isToken(const QByteArray &token)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(QString::fromLatin1(token)).hasMatch();
}

QByteArray EngineSink::acceptKey(const QByteArray &key)
{
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

bool EngineSink::sameToken(const QByteArray &a, const QByteArray &b)
{
    // Every byte is looked at whatever the first difference, so the time taken says
    // nothing of how much of a guess was right.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char differ = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

QByteArray EngineSink::newToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}
