#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

// Takes whole outputs from the engine's pages and workers over WebSockets on this
// machine's loopback, on a thread of its own. The web engine saves a download at a
// fraction of the speed at which it sends on a socket, and a worker can send on one
// itself, so an output never has to pass through its page.
//
// A page connects to "ws://127.0.0.1:<port>/<job id>" and offers, as its one
// subprotocol, the token the app gave that job alone: a header, so the token never
// shows in an address that a message or a log may quote. Any other address, a token
// that is not the job's, or an origin other than the engine's own is refused before a
// byte is taken. On the socket, each output is a text message "put <index> <size>"
// followed by one binary message of exactly that many bytes. Those bytes go to a file
// of their own in the job's staging folder as they come and, once whole, become the
// output through `place`; the socket then answers with the text message
// "ok <index>", or "no <index>" when the output was not taken. Small outputs may go
// several at once: "puts <first> <count> <size>", then one binary message of that
// many bytes, the size of each output in 8 bytes (least significant first) followed
// by the outputs in turn, which become outputs <first> onwards; the answer is
// "ok <first>" once all are in place, or "no <first>"; the small ones among them may
// be written straight to their place through `write`. Entries an archive holds as they
// are (stored) need no bytes from the page: "copies <input> <count> <size>", then one
// binary message of `size` bytes, `count` records of five numbers of 8 bytes each
// (least significant first): an output's index, where its entry's local header starts
// in input <input> of the job, where its data must end, its size and its CRC-32. The
// app reads each entry's data after its local header and makes it that output; the
// answer, under the first record's output, is "ok", "no" when an output was not
// taken, or "bad" when an entry is not what its record says (a local header that is
// none, data past its end, another CRC-32), which leaves that output unmade. Anything
// else closes the socket and leaves nothing behind.
//
// Any program on this machine can connect, so what a connection may hold is bounded:
// connections still in their handshake, connections of one job, time to finish the
// handshake, time a connection may stay idle, and answers queued for a peer that does
// not read them. Connections past a bound are closed at once.
class EngineSink : public QObject {
    Q_OBJECT
public:
    struct Owner {
        // The folder in which the job's outputs are written until they are whole, when
        // `token` is the job's; empty otherwise. Called on the sink's thread.
        std::function<QString(const QString &id, const QByteArray &token)> staging;
        // Makes the file `staged` output `index` of the job; false when the job no
        // longer takes it, and the file is then removed. Called on the sink's thread.
        std::function<bool(const QString &id, const QByteArray &token, qint64 index, const QString &staged)> place;
        // How an output written straight to its place went: it is there whole, it is
        // to be staged and placed instead, or the job does not take it (nothing of it
        // is left).
        enum class Written { done, staged, refused };
        // Writes the `size` bytes at `data` as output `index` of the job without
        // staging them first; optional. Called on the sink's thread, for small outputs
        // of a bundle.
        std::function<Written(const QString &id, const QByteArray &token, qint64 index, const char *data, qint64 size)>
            write;
        // The file of the job's input `input`, when `token` is the job's; empty
        // otherwise, and when there is no such input. Optional: without it, copies are
        // refused. Called on the sink's thread.
        std::function<QString(const QString &id, const QByteArray &token, qint64 input)> input;
    };

    struct Limits {
        // Connections that have not yet asked for their job; more are closed as
        // they come, so a flood holds a few descriptors, not thousands.
        int handshaking = 16;
        // Connections of one job: its page and each of the page's workers.
        int perJob = 8;
        // Time to ask for a job once connected; a page asks at once.
        int handshakeMs = 3000;
        // Time a connection may stay silent once it has its job.
        int idleMs = 30000;
        // Answers a peer leaves unread; one that reads none is not waited for.
        qint64 unreadReplies = 64 * 1024;
    };

    explicit EngineSink(Owner owner, QObject *parent = nullptr);
    EngineSink(Owner owner, Limits limits, QObject *parent = nullptr);
    ~EngineSink() override;

    // Starts listening on the loopback; false when no port could be had.
    bool start();
    // The port listened on; 0 before a successful start.
    quint16 port() const { return m_port; }

    // The address a page connects to for the job; empty before a successful start.
    QString address(const QString &id) const;

    // The job a connection asks for, from the request's path; empty unless the path
    // has that form.
    static std::optional<QString> jobOf(const QByteArray &path);
    // Whether `token` has the form of a job's token.
    static bool isToken(const QByteArray &token);
    // Whether `a` is the token `b`.
    static bool sameToken(const QByteArray &a, const QByteArray &b);
    // A token for one job: 32 random bytes in hexadecimal.
    static QByteArray newToken();
    // The answer to a WebSocket handshake's key.
    static QByteArray acceptKey(const QByteArray &key);

    // What the connections hold between them, on the sink's thread.
    struct Gate;

private:
    std::unique_ptr<Gate> m_gate;
    QThread m_thread;
    quint16 m_port = 0;
};
