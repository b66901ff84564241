// How much memory the stand-in service needs for large transfers. Uploads stream to
// disk and downloads stream from it, so a 400 MB transfer must not cost more than a
// few chunks of buffer: the goal is a peak under 64 MB above the memory at rest.
//
// The stand-in runs in this process on the main thread; a client on a second thread
// speaks raw HTTP over loopback, so that nothing but buffers of a fixed size is
// added on its side. Three transfers are measured one by one:
//   1. an upload of 400 MB to the cloud store (accepted, 201),
//   2. the download of that file, its bytes checked,
//   3. an upload of 400 MB over the account's cap (413, answered before the body).
// Before each, the peak resident size is reset (/proc/self/clear_refs) and the resident
// size noted; after it, the peak (VmHWM) is read. Prints the figures and PASS or FAIL,
// and exits 1 on FAIL.
//
// Usage: bench_devservice_memory [megabytes] (default 400); the data goes to a
// temporary folder under TMPDIR, removed at the end.

#include "devservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr qint64 mebibyte = 1024 * 1024;
constexpr qint64 goalBytes = 64 * mebibyte;
constexpr qint64 chunkBytes = mebibyte;

// The byte at an offset of the test file: varied, and cheap to check on the way back.
char patternAt(qint64 offset)
{
    return char((offset * 131) ^ (offset >> 11));
}

void fillPattern(char *buffer, qint64 offset, qint64 size)
{
    for (qint64 i = 0; i < size; ++i)
        buffer[i] = patternAt(offset + i);
}

// A figure of /proc/self/status in bytes, or -1.
qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').constFirst().toLongLong() * 1024;
    }
    return -1;
}

// Resets VmHWM to the current resident size; false when the kernel does not let us.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

struct Outcome {
    int status = 0;
    qint64 bodySent = 0;
    qint64 bodyReceived = 0;
    bool bodyMatches = true; // for checked downloads: every byte as the pattern says
    QByteArray smallBody; // the answer's body when it is small (JSON)
    QString error;
};

// One request on a fresh connection: the head, then `bodyBytes` of the pattern, while
// the answer is read as it comes. Sending stops as soon as the answer is complete, as a
// client does when the server refuses early.
Outcome exchange(quint16 port, const QByteArray &head, qint64 bodyBytes, bool checkPattern)
{
    Outcome outcome;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        outcome.error = QStringLiteral("cannot connect: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return outcome;
    }

    std::vector<char> out(chunkBytes);
    qint64 outOffset = 0; // of the body, of what is in `out`
    qint64 outFilled = 0;
    qint64 outSent = 0;
    qint64 headSent = 0;
    bool sending = true;

    std::vector<char> in(chunkBytes);
    QByteArray answerHead;
    qint64 contentLength = -1;
    bool eof = false;

    while (!eof && (contentLength < 0 || outcome.bodyReceived < contentLength)) {
        const bool wantWrite = sending && (headSent < head.size() || outcome.bodySent < bodyBytes);
        pollfd poller { fd, short(POLLIN | (wantWrite ? POLLOUT : 0)), 0 };
        if (::poll(&poller, 1, 60000) <= 0) {
            outcome.error = QStringLiteral("no progress for a minute");
            break;
        }
        if (poller.revents & POLLOUT) {
            const char *data = nullptr;
            qint64 size = 0;
            if (headSent < head.size()) {
                data = head.constData() + headSent;
                size = head.size() - headSent;
            } else {
                if (outSent == outFilled) {
                    outOffset = outcome.bodySent;
                    outFilled = std::min(chunkBytes, bodyBytes - outcome.bodySent);
                    fillPattern(out.data(), outOffset, outFilled);
                    outSent = 0;
                }
                data = out.data() + outSent;
                size = outFilled - outSent;
            }
            const ssize_t written = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (written < 0 && errno != EAGAIN && errno != EINTR) {
                sending = false; // the server closed its reading side; its answer may still be there
            } else if (written > 0) {
                if (headSent < head.size()) {
                    headSent += written;
                } else {
                    outSent += written;
                    outcome.bodySent += written;
                }
            }
        }
        if (poller.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(fd, in.data(), in.size(), 0);
            if (got <= 0) {
                eof = true;
                break;
            }
            qint64 used = 0;
            if (contentLength < 0) {
                answerHead.append(in.data(), got);
                const qsizetype end = answerHead.indexOf("\r\n\r\n");
                if (end < 0)
                    continue;
                const QList<QByteArray> lines = answerHead.left(end).split('\n');
                outcome.status = lines.constFirst().split(' ').value(1).toInt();
                contentLength = 0;
                for (const QByteArray &line : lines) {
                    if (line.toLower().startsWith("content-length:"))
                        contentLength = line.mid(15).trimmed().toLongLong();
                }
                used = got - (answerHead.size() - (end + 4));
                answerHead.clear();
            }
            const char *body = in.data() + used;
            const qint64 size = got - used;
            if (checkPattern) {
                for (qint64 i = 0; i < size && outcome.bodyMatches; ++i)
                    outcome.bodyMatches = body[i] == patternAt(outcome.bodyReceived + i);
            }
            if (outcome.smallBody.size() + size <= 64 * 1024)
                outcome.smallBody.append(body, size);
            outcome.bodyReceived += size;
        }
    }
    if (contentLength < 0 && outcome.error.isEmpty())
        outcome.error = QStringLiteral("the connection ended without an answer");
    else if (contentLength >= 0 && outcome.bodyReceived < contentLength && outcome.error.isEmpty())
        outcome.error = QStringLiteral("the answer was cut short");
    ::close(fd);
    return outcome;
}

// Runs the client on its own thread while this thread serves; returns what it saw.
Outcome serveWhile(std::function<Outcome()> client)
{
    Outcome outcome;
    QThread *thread = QThread::create([&] { outcome = client(); });
    QObject::connect(thread, &QThread::finished, QCoreApplication::instance(), &QCoreApplication::quit);
    thread->start();
    QCoreApplication::exec();
    thread->wait();
    delete thread;
    return outcome;
}

QByteArray uploadHead(const QString &token, qint64 size)
{
    return "POST /api/files?name=large.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token.toUtf8()
        + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(size)
        + "\r\nConnection: close\r\n\r\n";
}

QByteArray downloadHead(const QString &token, const QString &id)
{
    return "GET /api/files/" + id.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token.toUtf8()
        + "\r\nConnection: close\r\n\r\n";
}

double inMb(qint64 bytes)
{
    return double(bytes) / double(mebibyte);
}

DevService::Account accountWithCap(const QString &token, const QString &user, qint64 maxMb, const QUrl &site)
{
    DevService::Account account = DevService::Account::sample(token, user, site);
    QJsonObject limits = account.me.value(QStringLiteral("limits")).toObject();
    limits.insert(QStringLiteral("maxMb"), maxMb);
    account.me.insert(QStringLiteral("limits"), limits);
    account.quotaLimit = qint64(64) << 30;
    return account;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 400;
    if (megabytes <= 0) {
        std::fprintf(stderr, "usage: bench_devservice_memory [megabytes]\n");
        return 2;
    }
    const qint64 size = megabytes * mebibyte;

    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("lumaro-bench-XXXXXX")));
    DevService::Options options;
    options.dataFolder = folder.filePath(QStringLiteral("data"));
    DevService service(options);
    if (!folder.isValid() || !service.start()) {
        std::fprintf(stderr, "cannot start the stand-in: %s\n", qPrintable(service.errorString()));
        return 2;
    }
    const QString roomy = QStringLiteral("token-roomy");
    const QString small = QStringLiteral("token-small");
    service.addAccount(accountWithCap(roomy, QStringLiteral("roomy"), megabytes + 1, service.baseUrl()));
    service.addAccount(accountWithCap(small, QStringLiteral("small"), 100, service.baseUrl()));
    const quint16 port = service.port();

    // The same three transfers at a small size first, so that what is made once
    // (catalogues, store index, socket buffers) counts as memory at rest.
    const Outcome warmUp = serveWhile([&] { return exchange(port, uploadHead(roomy, mebibyte), mebibyte, false); });
    const QString warmId = QJsonDocument::fromJson(warmUp.smallBody).object().value(QStringLiteral("id")).toString();
    serveWhile([&] { return exchange(port, downloadHead(roomy, warmId), 0, true); });
    serveWhile([&] { return exchange(port, uploadHead(small, 101 * mebibyte), mebibyte, false); });

    const bool peakResets = resetPeak();
    const qint64 idle = statusBytes("VmRSS");
    std::printf("stand-in memory for transfers of %lld MB (peak %s)\n", static_cast<long long>(megabytes),
                peakResets ? "reset before each transfer" : "since start: clear_refs is not writable");
    std::printf("  at rest: %.1f MB resident\n", inMb(idle));

    bool pass = true;
    QString uploadedId;
    struct Step {
        const char *name;
        int expected;
        std::function<Outcome()> client;
    };
    const std::vector<Step> steps {
        { "upload, accepted", 201,
          [&] {
              return exchange(port, uploadHead(roomy, size), size, false);
          } },
        { "download of it", 200,
          [&] {
              return exchange(port, downloadHead(roomy, uploadedId), 0, true);
          } },
        { "upload over the cap", 413,
          [&] {
              return exchange(port, uploadHead(small, size), size, false);
          } },
    };
    for (const Step &step : steps) {
        if (peakResets)
            resetPeak();
        const qint64 before = peakResets ? statusBytes("VmRSS") : idle;
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome = serveWhile(step.client);
        const double seconds = double(timer.elapsed()) / 1000.0;
        const qint64 peak = statusBytes("VmHWM");
        // A peak below the memory before it (pages handed back while the transfer ran)
        // is no growth at all, and well within the goal.
        const qint64 growth = peak - before;
        const bool ok
            = outcome.error.isEmpty() && outcome.status == step.expected && outcome.bodyMatches && growth < goalBytes;
        pass = pass && ok;
        std::printf("  %-20s status %d, sent %.1f MB, received %.1f MB in %.2f s; peak %.1f MB, %.1f MB above %.1f "
                    "MB: %s%s%s\n",
                    step.name, outcome.status, inMb(outcome.bodySent), inMb(outcome.bodyReceived), seconds, inMb(peak),
                    inMb(growth), inMb(before), ok ? "ok" : "FAIL", outcome.error.isEmpty() ? "" : " - ",
                    qPrintable(outcome.error));
        if (!outcome.bodyMatches)
            std::printf("    the downloaded bytes differ from the uploaded ones\n");
        if (uploadedId.isEmpty())
            uploadedId = QJsonDocument::fromJson(outcome.smallBody).object().value(QStringLiteral("id")).toString();
    }
    std::printf("goal: each peak under %.0f MB above the memory before it: %s\n", inMb(goalBytes),
                pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
