#include "enginesink.h"
#include "engineio.h"
#include "filesizelimit.h"
#include "zipfixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A page's side of the socket, written from the protocol rather than from the sink.
class Client {
public:
    // The sink's answer to the handshake, head and all.
    QByteArray open(quint16 port, const QByteArray &path, const QByteArray &token,
                    const QByteArray &origin = "lmengine://app")
    {
        socket.connectToHost(u"127.0.0.1"_s, port);
        if (!socket.waitForConnected(5000))
            return {};
        QByteArray request = "GET " + path
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
              "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
              "Sec-WebSocket-Version: 13\r\n";
        if (!origin.isEmpty())
            request += "Origin: " + origin + "\r\n";
        if (!token.isEmpty())
            request += "Sec-WebSocket-Protocol: " + token + "\r\n";
        socket.write(request + "\r\n");
        QByteArray answer;
        while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(5000))
            answer += socket.readAll();
        return answer;
    }

    // One frame as a browser sends it: masked, the mask changing from frame to frame.
    void frame(quint8 opcode, const QByteArray &payload, bool fin = true, bool masked = true)
    {
        QByteArray frame;
        frame.append(char((fin ? 0x80 : 0) | opcode));
        const quint8 maskBit = masked ? 0x80 : 0;
        if (payload.size() < 126) {
            frame.append(char(maskBit | payload.size()));
        } else if (payload.size() < 65536) {
            frame.append(char(maskBit | 126));
            frame.append(char(payload.size() >> 8));
            frame.append(char(payload.size() & 0xff));
        } else {
            frame.append(char(maskBit | 127));
            for (int i = 7; i >= 0; --i)
                frame.append(char((quint64(payload.size()) >> (8 * i)) & 0xff));
        }
        QByteArray body = payload;
        if (masked) {
            const quint32 mask = QRandomGenerator::global()->generate();
            const char key[4] = { char(mask), char(mask >> 8), char(mask >> 16), char(mask >> 24) };
            frame.append(key, 4);
            for (qsizetype i = 0; i < body.size(); ++i)
                body[i] = char(body[i] ^ key[i & 3]);
        }
        socket.write(frame + body);
        socket.flush();
    }

    // The next message from the sink as "<opcode>:<payload>"; empty when none comes.
    QByteArray next()
    {
        while (true) {
            if (m_in.size() >= 2) {
                const int length = quint8(m_in[1]) & 0x7f;
                if (m_in.size() >= 2 + length) {
                    const QByteArray message = QByteArray::number(quint8(m_in[0]) & 0x0f) + ':' + m_in.mid(2, length);
                    m_in.remove(0, 2 + length);
                    return message;
                }
            }
            if (!socket.waitForReadyRead(5000))
                return {};
            m_in += socket.readAll();
        }
    }

    // Whether the sink ends the connection.
    bool closedBySink()
    {
        while (socket.state() == QAbstractSocket::ConnectedState)
            if (!socket.waitForReadyRead(5000) && socket.state() == QAbstractSocket::ConnectedState)
                return false;
        return true;
    }

    QTcpSocket socket;

private:
    QByteArray m_in;
};

// Descriptors this process holds.
int openDescriptors()
{
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

// The same bytes each time they are asked for, none of them a zip signature by chance.
QByteArray noise()
{
    QByteArray bytes(100 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + (i * 7919 + i / 251) % 26);
    return bytes;
}

} // namespace

class EngineSinkTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    std::unique_ptr<EngineIO> m_io;
    QString m_out;
    QString m_id;
    QByteArray m_path;
    QByteArray m_token;
    int m_jobs = 0;

    quint16 port() const { return QUrl(m_io->sinkAccess(m_id)->address).port(); }

    // A connection to the job's address with its token, answered.
    bool open(Client &client) { return client.open(port(), m_path, m_token).startsWith("HTTP/1.1 101"); }

    // The output files the sink's folder still holds.
    QStringList staged() const
    {
        const QString staging = m_io->stagingPath();
        return staging.isEmpty() ? QStringList() : QDir(staging).entryList(QDir::Files);
    }

    // Whether the folder ends up empty of staged files; the sink removes them on its
    // own thread once a connection is gone.
    bool stagingEmptied() const
    {
        for (int i = 0; i < 100; ++i) {
            if (staged().isEmpty())
                return true;
            QTest::qWait(20);
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        m_io = std::make_unique<EngineIO>(m_root.path());
        QVERIFY(m_io->startSink());
        m_id = u"job-"_s + QString::number(++m_jobs);
        m_out = m_root.filePath(m_id);
        QVERIFY(QDir().mkpath(m_out));
        QVERIFY(!m_io->sinkAccess(m_id));
        m_io->registerJob(m_id, {}, m_out);
        const auto access = m_io->sinkAccess(m_id);
        QVERIFY(access);
        const QUrl address(access->address);
        QCOMPARE(address.scheme(), u"ws"_s);
        QCOMPARE(address.host(), u"127.0.0.1"_s);
        m_path = address.path().toLatin1();
        QCOMPARE(m_path, "/" + m_id.toLatin1());
        m_token = access->token;
        QVERIFY(EngineSink::isToken(m_token));
    }

    void cleanup() { m_io.reset(); }

    // A sink of its own with `limits`, taking the job's outputs into its folder.
    std::unique_ptr<EngineSink> sinkWith(EngineSink::Limits limits)
    {
        EngineSink::Owner owner;
        const QString staging = m_root.filePath(u"own-staging"_s);
        QDir().mkpath(staging);
        owner.staging = [this, staging](const QString &id, const QByteArray &token) {
            return id == m_id && EngineSink::sameToken(token, m_token) ? staging : QString();
        };
        owner.place = [this](const QString &, const QByteArray &, qint64 index, const QString &staged) {
            return QFile::rename(staged, m_out + u"/"_s + QString::number(index));
        };
        auto sink = std::make_unique<EngineSink>(std::move(owner), limits);
        return sink->start() ? std::move(sink) : nullptr;
    }

    void eachJobHasItsOwnToken()
    {
        m_io->registerJob(u"other"_s, {}, m_out);
        const auto other = m_io->sinkAccess(u"other"_s);
        QVERIFY(other);
        QVERIFY(EngineSink::isToken(other->token));
        QVERIFY(other->token != m_token);
        // The token is never in the address.
        QVERIFY(!other->address.contains(QString::fromLatin1(other->token)));
        // One job's token does not open another's socket.
        Client client;
        QVERIFY(client.open(port(), "/other", m_token).startsWith("HTTP/1.1 403"));
        m_io->unregisterJob(u"other"_s);
        QVERIFY(!m_io->sinkAccess(u"other"_s));
    }

    // Only the job's own page, with the job's own token, is let in.
    void handshake_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("origin");
        QTest::addColumn<QByteArray>("status");
        // "%1" stands for the job, "%2" for its token.
        const QByteArray engine = "lmengine://app";
        QTest::newRow("the job's address") << QByteArray("/%1") << QByteArray("%2") << engine << QByteArray("101");
        QTest::newRow("another token") << QByteArray("/%1") << QByteArray(64, 'a') << engine << QByteArray("403");
        QTest::newRow("no token") << QByteArray("/%1") << QByteArray() << engine << QByteArray("403");
        QTest::newRow("the token in the address")
            << QByteArray("/%1/%2") << QByteArray() << engine << QByteArray("403");
        QTest::newRow("a token among others")
            << QByteArray("/%1") << QByteArray("chat, %2") << engine << QByteArray("403");
        QTest::newRow("a token in capitals") << QByteArray("/%1") << QByteArray("%U") << engine << QByteArray("403");
        QTest::newRow("a job that is not running")
            << QByteArray("/nobody") << QByteArray("%2") << engine << QByteArray("403");
        QTest::newRow("a web page's origin")
            << QByteArray("/%1") << QByteArray("%2") << QByteArray("https://example.com") << QByteArray("403");
        QTest::newRow("no origin") << QByteArray("/%1") << QByteArray("%2") << QByteArray() << QByteArray("403");
        QTest::newRow("another engine host")
            << QByteArray("/%1") << QByteArray("%2") << QByteArray("lmengine://other") << QByteArray("403");
        QTest::newRow("more path") << QByteArray("/%1/x") << QByteArray("%2") << engine << QByteArray("403");
    }
    void handshake()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, origin);
        QFETCH(QByteArray, status);
        const auto fill = [this](QByteArray text) {
            return text.replace("%1", m_id.toLatin1()).replace("%2", m_token).replace("%U", m_token.toUpper());
        };
        Client client;
        const QByteArray answer = client.open(port(), fill(path), fill(token), origin);
        QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.constData());
        if (status == "101") {
            // The key's answer as RFC 6455 gives it for this key, and the subprotocol
            // the page offered, without which its browser drops the socket.
            QVERIFY(answer.contains("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"));
            QVERIFY(answer.contains("Sec-WebSocket-Protocol: " + m_token + "\r\n"));
        } else {
            QVERIFY(client.closedBySink());
        }
    }

    // Outputs arrive whole in the job's folder, in one frame or in several with a
    // ping among them, and each is answered once it is there.
    void outputs()
    {
        Client client;
        QVERIFY(open(client));
        client.frame(1, "put 0 5");
        client.frame(2, "hello");
        QCOMPARE(client.next(), QByteArray("1:ok 0"));

        QByteArray large(3 * 1024 * 1024 + 5, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(large.data()), large.size() / 4);
        client.frame(1, "put 12 " + QByteArray::number(large.size()));
        client.frame(2, large.left(1000), false);
        client.frame(9, "are you there");
        client.frame(0, large.mid(1000, 2 * 1024 * 1024), false);
        client.frame(0, large.mid(1000 + 2 * 1024 * 1024), true);
        QCOMPARE(client.next(), QByteArray("10:are you there"));
        QCOMPARE(client.next(), QByteArray("1:ok 12"));

        QFile first(m_out + u"/0"_s);
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("hello"));
        QFile second(m_out + u"/12"_s);
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), large);
        QVERIFY(staged().isEmpty());
        QVERIFY(m_io->outputsComplete(m_id, 1));

        // A close is answered in kind.
        client.frame(8, QByteArray("\x03\xe8", 2));
        QCOMPARE(client.next(), QByteArray("8:\x03\xe8", 4));
        QVERIFY(client.closedBySink());
    }

    // Small outputs sent together arrive each in its own file, answered once for all.
    void bundledOutputs()
    {
        Client client;
        QVERIFY(open(client));
        const QList<QByteArray> outputs { "hello", QByteArray(), QByteArray(70000, 'x') };
        QByteArray bundle;
        for (const QByteArray &output : outputs)
            for (int b = 0; b < 8; ++b)
                bundle.append(char((quint64(output.size()) >> (8 * b)) & 0xff));
        for (const QByteArray &output : outputs)
            bundle += output;
        client.frame(1, "puts 4 3 " + QByteArray::number(bundle.size()));
        client.frame(2, bundle.left(100), false);
        client.frame(0, bundle.mid(100), true);
        QCOMPARE(client.next(), QByteArray("1:ok 4"));
        for (int k = 0; k < outputs.size(); ++k) {
            QFile file(m_out + u"/%1"_s.arg(4 + k));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), outputs[k]);
        }
        QVERIFY(staged().isEmpty());
    }

    // A bundle whose outputs came before: each takes the place of the one before it.
    void bundledOutputsSentAgain()
    {
        Client client;
        QVERIFY(open(client));
        for (const QByteArray &text : { QByteArray("first"), QByteArray("again!") }) {
            QByteArray bundle;
            for (int k = 0; k < 2; ++k)
                for (int b = 0; b < 8; ++b)
                    bundle.append(char((quint64(text.size()) >> (8 * b)) & 0xff));
            bundle += text + text;
            client.frame(1, "puts 4 2 " + QByteArray::number(bundle.size()));
            client.frame(2, bundle, true);
            QCOMPARE(client.next(), QByteArray("1:ok 4"));
        }
        for (int index = 4; index <= 5; ++index) {
            QFile file(m_out + u"/%1"_s.arg(index));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("again!"));
        }
        QVERIFY(staged().isEmpty());
    }

    // A bundle of a job that ended while it came is not taken, and nothing of it stays.
    void bundleOfAJobThatEnded()
    {
        Client client;
        QVERIFY(open(client));
        QByteArray bundle;
        for (int b = 0; b < 8; ++b)
            bundle.append(char((quint64(5) >> (8 * b)) & 0xff));
        bundle += "hello";
        client.frame(1, "puts 4 1 " + QByteArray::number(bundle.size()));
        client.frame(2, bundle.left(10), false);
        m_io->unregisterJob(m_id);
        client.frame(0, bundle.mid(10), true);
        QCOMPARE(client.next(), QByteArray("1:no 4"));
        QVERIFY(!QFile::exists(m_out + u"/4"_s));
        QVERIFY(staged().isEmpty());
    }

    // An output of a job that ended while it came is not taken, and nothing of it stays.
    void outputOfAJobThatEnded()
    {
        Client client;
        QVERIFY(open(client));
        client.frame(1, "put 1 8");
        client.frame(2, "part", false);
        QTRY_COMPARE(staged().size(), 1);
        m_io->unregisterJob(m_id);
        client.frame(0, "rest", true);
        QCOMPARE(client.next(), QByteArray("1:no 1"));
        QVERIFY(!QFile::exists(m_out + u"/1"_s));
        QVERIFY(staged().isEmpty());
    }

    // Stored entries of an input, copied by the sink from the archive itself: each
    // record's entry is checked against its local header and CRC-32 before it becomes
    // an output, and the first that fails is answered for all.
    void copies_data()
    {
        QTest::addColumn<QList<QList<quint64>>>("records"); // input, output, header, limit, size, CRC-32
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QList<int>>("made"); // the outputs that must be there, by record

        const quint64 small = 30 + 5; // "a.txt"'s local header and name
        const quint64 second = small + 5;
        const quint64 large = 100 * 1024;
        const quint64 end = second + 30 + 5 + large;
        const quint64 helloCrc = ZipFixture::crc32("hello");
        const quint64 noiseCrc = ZipFixture::crc32(noise());
        QTest::newRow("a small entry and a large one")
            << QList<QList<quint64>> { { 0, 3, 0, second, 5, helloCrc }, { 0, 7, second, end, large, noiseCrc } }
            << QByteArray("ok 3") << QList<int> { 0, 1 };
        QTest::newRow("a small entry's CRC-32 that is not its own")
            << QList<QList<quint64>> { { 0, 3, 0, second, 5, helloCrc ^ 1 } } << QByteArray("bad 3") << QList<int> {};
        QTest::newRow("a large entry's CRC-32 that is not its own, after a good one")
            << QList<QList<quint64>> { { 0, 3, 0, second, 5, helloCrc }, { 0, 7, second, end, large, noiseCrc ^ 1 } }
            << QByteArray("bad 3") << QList<int> { 0 };
        QTest::newRow("no local header where it is said to be")
            << QList<QList<quint64>> { { 0, 7, second + 1, end, large - 1, noiseCrc } } << QByteArray("bad 7")
            << QList<int> {};
        QTest::newRow("data past where it must end")
            << QList<QList<quint64>> { { 0, 7, second, end - 1, large, noiseCrc } } << QByteArray("bad 7")
            << QList<int> {};
        QTest::newRow("a local header past where its data must end")
            << QList<QList<quint64>> { { 0, 3, 0, 29, 0, 0 } } << QByteArray("bad 3") << QList<int> {};
        // The archive's directory, after the data, is far shorter than that.
        QTest::newRow("data past the end of the file")
            << QList<QList<quint64>> { { 0, 7, second, end + 10000, large + 10000, noiseCrc } }
            << QByteArray("unread 7") << QList<int> {};
        QTest::newRow("an input gone") << QList<QList<quint64>> { { 1, 3, 0, second, 5, helloCrc } }
                                       << QByteArray("unread 3") << QList<int> {};
        QTest::newRow("an input the job does not have")
            << QList<QList<quint64>> { { 2, 3, 0, second, 5, helloCrc } } << QByteArray("no 3") << QList<int> {};
    }
    void copies()
    {
        QFETCH(QList<QList<quint64>>, records);
        QFETCH(QByteArray, answer);
        QFETCH(QList<int>, made);
        const QString archive = m_root.filePath(u"archive.zip"_s);
        {
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ZipFixture::archive({ { "a.txt", "hello" }, { "b.bin", noise() } }));
        }
        // The job again, now with its inputs: the archive, and a file no longer there.
        m_io->registerJob(m_id, { QUrl::fromLocalFile(archive), QUrl::fromLocalFile(m_root.filePath(u"gone.zip"_s)) },
                          m_out);
        m_token = m_io->sinkAccess(m_id)->token;
        Client client;
        QVERIFY(open(client));
        QByteArray message;
        for (const QList<quint64> &record : records)
            for (const quint64 value : record.mid(1))
                for (int b = 0; b < 8; ++b)
                    message.append(char((value >> (8 * b)) & 0xff));
        client.frame(1,
                     "copies " + QByteArray::number(records[0][0]) + ' ' + QByteArray::number(records.size()) + ' '
                         + QByteArray::number(message.size()));
        client.frame(2, message);
        QCOMPARE(client.next(), "1:" + answer);
        const QList<QByteArray> contents { "hello", noise() };
        for (qsizetype k = 0; k < records.size(); ++k) {
            QFile output(m_out + u"/"_s + QString::number(records[k][1]));
            QCOMPARE(output.exists(), made.contains(int(k)));
            if (made.contains(int(k))) {
                QVERIFY(output.open(QIODevice::ReadOnly));
                QCOMPARE(output.readAll(), contents[records[k][2] == 0 ? 0 : 1]);
            }
        }
        QVERIFY(staged().isEmpty());
    }

    // Anything but a page's messages ends the connection with nothing kept.
    void faults_data()
    {
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<bool>("masked");
        // Each frame: its opcode and fin in the first byte, then its payload.
        QTest::newRow("bytes never announced") << QList<QByteArray> { QByteArray("\x82") + "data" } << true;
        QTest::newRow("announced twice") << QList<QByteArray> { QByteArray("\x81put 1 4"), QByteArray("\x81put 2 4") }
                                         << true;
        QTest::newRow("not a number") << QList<QByteArray> { QByteArray("\x81put one 4"), QByteArray("\x82") + "data" }
                                      << true;
        QTest::newRow("no size") << QList<QByteArray> { QByteArray("\x81put 1"), QByteArray("\x82") + "data" } << true;
        QTest::newRow("more than announced")
            << QList<QByteArray> { QByteArray("\x81put 1 3"), QByteArray("\x82") + "data" } << true;
        QTest::newRow("more than announced, in pieces")
            << QList<QByteArray> { QByteArray("\x81put 1 3"), QByteArray("\x02") + "da", QByteArray("\x80") + "ta" }
            << true;
        QTest::newRow("less than announced")
            << QList<QByteArray> { QByteArray("\x81put 1 10"), QByteArray("\x82") + "data" } << true;
        QTest::newRow("a long text") << QList<QByteArray> { QByteArray("\x81put ") + QByteArray(100, '1') } << true;
        QTest::newRow("unmasked") << QList<QByteArray> { QByteArray("\x81put 1 4"), QByteArray("\x82") + "data" }
                                  << false;
        QTest::newRow("a continuation of nothing") << QList<QByteArray> { QByteArray("\x80") + "data" } << true;
        QTest::newRow("reserved bits") << QList<QByteArray> { QByteArray("\xc1put 1 4") } << true;
        QTest::newRow("an unknown code") << QList<QByteArray> { QByteArray("\x83") + "data" } << true;
        QTest::newRow("a new message inside one")
            << QList<QByteArray> { QByteArray("\x81put 1 4"), QByteArray("\x02") + "da", QByteArray("\x82") + "ta" }
            << true;
        QTest::newRow("a ping in pieces") << QList<QByteArray> { QByteArray("\x09") + "ping" } << true;
        // Two outputs of 5 bytes said to take 20 bytes with their sizes, which take 16.
        QTest::newRow("a bundle whose sizes do not add up") << QList<QByteArray> {
            QByteArray("\x81puts 1 2 20"),
            QByteArray("\x82") + QByteArray("\x05\0\0\0\0\0\0\0\x05\0\0\0\0\0\0\0", 16) + "data"
        } << true;
        QTest::newRow("a bundle of nothing") << QList<QByteArray> { QByteArray("\x81puts 1 0 0") } << true;
        QTest::newRow("a copy whose records are cut short")
            << QList<QByteArray> { QByteArray("\x81"
                                              "copies 0 2 79"),
                                   QByteArray("\x82") + QByteArray(79, '\0') }
            << true;
        QTest::newRow("a copy of nothing") << QList<QByteArray> { QByteArray("\x81"
                                                                             "copies 0 0 0") }
                                           << true;
        // A record's output index past what an index may be.
        QTest::newRow("a copy to no output")
            << QList<QByteArray> { QByteArray("\x81"
                                              "copies 0 1 40"),
                                   QByteArray("\x82") + QByteArray(8, '\xff') + QByteArray(32, '\0') }
            << true;
        QTest::newRow("a bundle larger than any") << QList<QByteArray> { QByteArray("\x81puts 1 2 999999999") } << true;
    }
    void faults()
    {
        QFETCH(QList<QByteArray>, frames);
        QFETCH(bool, masked);
        Client client;
        QVERIFY(open(client));
        for (const QByteArray &frame : frames) {
            const quint8 head = quint8(frame[0]);
            client.frame(head & 0x7f, frame.mid(1), (head & 0x80) != 0, masked);
        }
        QVERIFY(client.closedBySink());
        QVERIFY(QDir(m_out).entryList(QDir::Files).isEmpty());
        QVERIFY(stagingEmptied());
    }

    // A page that goes away part way through an output leaves nothing of it.
    void cutShort()
    {
        Client client;
        QVERIFY(open(client));
        client.frame(1, "put 0 200000");
        client.frame(2, QByteArray(100000, 'x'), false);
        QTRY_COMPARE(staged().size(), 1);
        client.socket.abort();
        QVERIFY(stagingEmptied());
        QVERIFY(!QFile::exists(m_out + u"/0"_s));
        QVERIFY(!m_io->outputsComplete(m_id, 1));
    }

    // A request head that never ends is not kept for ever.
    void endlessHead()
    {
        QTcpSocket socket;
        socket.connectToHost(u"127.0.0.1"_s, port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET " + m_path + " HTTP/1.1\r\nX: " + QByteArray(20000, 'y'));
        QByteArray answer;
        while (socket.waitForReadyRead(5000))
            answer += socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 431"), answer.constData());
    }

    // Connections that never ask for a job, far more than a page makes, hold a few of
    // the app's descriptors and for a short while; the job's page gets in after.
    void aFloodHoldsFewDescriptors()
    {
        constexpr int flood = 300;
        const int before = openDescriptors();
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < flood; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(u"127.0.0.1"_s, port());
            QVERIFY(sockets.back()->waitForConnected(5000));
        }
        // Time for the sink to take every one of them.
        QTest::qWait(500);
        const int held = openDescriptors() - before - flood;
        QVERIFY2(held <= EngineSink::Limits {}.handshaking + 8, qPrintable(QString::number(held)));
        QTest::qWait(EngineSink::Limits {}.handshakeMs + 500);
        Client client;
        QVERIFY(open(client));
        client.frame(1, "put 0 2");
        client.frame(2, "ok");
        QCOMPARE(client.next(), QByteArray("1:ok 0"));
    }

    // One job gets as many connections as its page and workers use, and no more
    // until one of them ends.
    void connectionsOfOneJob()
    {
        const int limit = EngineSink::Limits {}.perJob;
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < limit; ++i) {
            clients.push_back(std::make_unique<Client>());
            QVERIFY(open(*clients.back()));
        }
        Client extra;
        const QByteArray answer = extra.open(port(), m_path, m_token);
        QVERIFY2(answer.startsWith("HTTP/1.1 429"), answer.constData());
        clients.front()->socket.abort();
        QTRY_VERIFY(Client().open(port(), m_path, m_token).startsWith("HTTP/1.1 101"));
    }

    // A connection that asked for its job and then says nothing is let go.
    void anIdleConnectionIsClosed()
    {
        const auto sink = sinkWith({ .idleMs = 300 });
        QVERIFY(sink);
        Client client;
        QVERIFY(client.open(sink->port(), m_path, m_token).startsWith("HTTP/1.1 101"));
        QVERIFY(client.closedBySink());
    }

    // A frame that says it is longer than its output was announced to be is refused
    // at once, without waiting for bytes that never come.
    void aFrameLongerThanItsOutput()
    {
        Client client;
        QVERIFY(open(client));
        client.frame(1, "put 0 4");
        QByteArray head("\x82\xff", 2);
        for (int i = 7; i >= 0; --i)
            head.append(char((quint64(1) << 40) >> (8 * i)));
        head.append("mask", 4);
        client.socket.write(head);
        QVERIFY(client.socket.waitForBytesWritten(5000));
        QVERIFY(client.closedBySink());
    }

    // A peer that sends and never reads what it is answered is not answered for ever.
    void answersNobodyReads()
    {
        const auto sink = sinkWith({ .unreadReplies = 4096 });
        QVERIFY(sink);
        Client client;
        QVERIFY(client.open(sink->port(), m_path, m_token).startsWith("HTTP/1.1 101"));
        client.socket.setReadBufferSize(1);
        QByteArray pings;
        for (int i = 0; i < 1000; ++i) {
            QByteArray ping("\x89\xfd"
                            "abcd",
                            6);
            ping.append(QByteArray(125, 'p'));
            pings.append(ping);
        }
        // Far more than the system buffers between the two, unless the sink lets go.
        for (int round = 0; round < 400 && client.socket.state() == QAbstractSocket::ConnectedState; ++round) {
            client.socket.write(pings);
            client.socket.waitForBytesWritten(100);
        }
        QTRY_VERIFY(client.socket.state() != QAbstractSocket::ConnectedState);
    }

    // An output that the disk cannot take goes at once, while its bytes still come,
    // and is answered "no" once they have.
    void aFullDisk()
    {
        Client client;
        QVERIFY(open(client));
        auto limit = std::make_unique<FileSizeLimit>(1 << 20);
        QVERIFY(limit->isSet());
        const QByteArray bytes(3 << 20, 'f');
        client.frame(1, "put 0 " + QByteArray::number(bytes.size()));
        client.frame(2, bytes.left(512 << 10), false);
        const bool staging = QTest::qWaitFor([this] { return staged().size() == 1; });
        client.frame(0, bytes.mid(512 << 10, 2 << 20), false);
        const bool dropped = staging && stagingEmptied();
        client.frame(0, bytes.mid((512 << 10) + (2 << 20)), true);
        const QByteArray answer = client.next();
        limit.reset();
        QVERIFY(dropped);
        QCOMPARE(answer, QByteArray("1:no 0"));
        QVERIFY(!QFile::exists(m_out + u"/0"_s));
    }
};

QTEST_GUILESS_MAIN(EngineSinkTest)
#include "enginesinktest.moc"
