/*
 * Holds EngineIO to its rules for three jobs: finding engine files and their types, opening inputs
 * as devices, and reading meaning from input addresses and download names. Slots ending in _data
 * fill tables, and Qt Test runs the slot of the same name without the ending once for each row. In
 * the address and name tables an empty string or -1 means refused or absent, so every refusal row
 * repeats those values. Only the engine file lookups use the shared folder tree from initTestCase;
 * tests that read inputs make a temporary folder of their own, so they don't depend on each
 * other's order.
 */
#include "enginetestapp.h"

#include "engineio.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The folder tree lasts as long as the test object: QTemporaryDir removes it when it is destroyed.
class EngineIOTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

private Q_SLOTS:
    // Qt Test calls this once before the other slots, and a failure here keeps them from running.
    // The folders come first because QFile does not create missing ones.
    void initTestCase()
    {
        QVERIFY(QDir(m_root.path()).mkpath(u"Engine/sub"_s));
        // A sibling whose name starts with "Engine": a check that only compared the path's
        // beginning with the folder's name, without a separator, would let it through.
        QVERIFY(QDir(m_root.path()).mkpath(u"EngineX"_s));
        // The files stay empty, since the lookups compare paths and not contents.
        for (const QString &name : { u"Engine/index.html"_s, u"Engine/sub/app.js"_s, u"EngineX/secret.txt"_s }) {
            QFile file(m_root.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    // Expected paths are relative to m_root; an empty one means that the lookup must give no file.
    void engineFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << u"/"_s << u"Engine/index.html"_s;
        QTest::newRow("index") << u"/index.html"_s << u"Engine/index.html"_s;
        QTest::newRow("nested") << u"/sub/app.js"_s << u"Engine/sub/app.js"_s;
        // Two dots are not refused as such: this path folds to /index.html, which is still inside
        // the folder.
        QTest::newRow("dot dot inside") << u"/sub/../index.html"_s << u"Engine/index.html"_s;
        // The file exists, so the empty answer has to come from the path leaving the folder and
        // not from a missing file.
        QTest::newRow("climbing out") << u"/../EngineX/secret.txt"_s << QString();
        QTest::newRow("far out") << u"/../../../../etc/passwd"_s << QString();
        QTest::newRow("missing") << u"/nothing.js"_s << QString();
        // The path exists and lies inside, but it is a folder, which cannot be served as a file.
        QTest::newRow("a folder") << u"/sub"_s << QString();
    }
    void engineFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QString folder = m_root.filePath(u"Engine"_s);
        // The empty case is mapped by hand, because filePath of an empty name gives the temporary
        // folder itself and not an empty string.
        QCOMPARE(EngineIO::resolveEngineFile(folder, path), expected.isEmpty() ? QString() : m_root.filePath(expected));
    }

    void mimeTypes_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("html") << u"html"_s << QByteArray("text/html; charset=utf-8");
        // Capital letters must give the same type as small ones would.
        QTest::newRow("JS") << u"JS"_s << QByteArray("text/javascript; charset=utf-8");
        QTest::newRow("mjs") << u"mjs"_s << QByteArray("text/javascript; charset=utf-8");
        // Browsers compile WebAssembly from a stream only when it arrives with exactly this type.
        QTest::newRow("wasm") << u"wasm"_s << QByteArray("application/wasm");
        QTest::newRow("json") << u"json"_s << QByteArray("application/json");
        QTest::newRow("css") << u"css"_s << QByteArray("text/css");
        QTest::newRow("png") << u"png"_s << QByteArray("image/png");
        // An extension that nothing knows falls back to plain bytes instead of an empty type.
        QTest::newRow("unknown") << u"zzqq"_s << QByteArray("application/octet-stream");
    }
    void mimeTypes()
    {
        QFETCH(QString, extension);
        QFETCH(QByteArray, expected);
        QCOMPARE(EngineIO::mimeType(extension), expected);
    }

    // An input that gets shorter while it is being read gives a read error; the bytes
    // that came before it must not pass for the whole input.
    void anInputThatShrinksWhileReadIsAnError_data()
    {
        // readFirst is how many bytes are taken before the file is cut, and shortenTo the length
        // it is cut to.
        QTest::addColumn<qint64>("readFirst");
        QTest::addColumn<qint64>("shortenTo");
        QTest::newRow("emptied before the first piece") << qint64(0) << qint64(0);
        QTest::newRow("cut after the first piece") << qint64(1 << 16) << qint64(1 << 16);
        // 3 << 15 is 98304, one and a half pieces of 65536. After the first piece 32768 bytes are
        // left, so the total must reach 98304 before the error comes.
        QTest::newRow("cut inside the second piece") << qint64(1 << 16) << qint64(3 << 15);
    }
    void anInputThatShrinksWhileReadIsAnError()
    {
        QFETCH(qint64, readFirst);
        QFETCH(qint64, shortenTo);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"input.bin"_s);
        const qint64 size = 1 << 18;
        {
            // The inner scope closes the file, so all its bytes are written out before it is
            // opened for reading.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(QByteArray(size, 'x')), size);
        }
        const auto device = EngineIO::openFile(path);
        QVERIFY(device);
        QCOMPARE(device->size(), size);
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        qint64 total = 0;
        // A read may give less than was asked for, hence the loop; asking for no more than the
        // rest keeps it from passing readFirst. With readFirst at 0 nothing is read before the
        // cut.
        while (total < readFirst) {
            const qint64 got = device->read(buffer.data(), qMin<qint64>(buffer.size(), readFirst - total));
            QVERIFY(got > 0);
            total += got;
        }
        // The file is cut through its path while the device stays open, as another program could
        // do it.
        QVERIFY(QFile::resize(path, shortenTo));
        qint64 got = 0;
        // The loop ends on 0 (the end) as well as on -1 (an error), and `got` keeps the value that
        // ended it, so the check below can tell the two apart.
        while ((got = device->read(buffer.data(), buffer.size())) > 0)
            total += got;
        QCOMPARE(got, qint64(-1));
        // The bytes that were still there are handed out in full before the error is reported.
        QCOMPARE(total, shortenTo);
        QVERIFY(!device->errorString().isEmpty());
    }

    void aWholeInputReadsToItsEnd()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"input.bin"_s);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(QByteArray(100000, 'y')), 100000);
        }
        // The counterpart to the shrinking input: an untouched file must give all its bytes and
        // then a normal end.
        const auto device = EngineIO::openFile(path);
        QVERIFY(device);
        QCOMPARE(device->readAll(), QByteArray(100000, 'y'));
        QVERIFY(device->atEnd());
        // A missing file gives no device at all, rather than one that fails at its first read.
        QVERIFY(!EngineIO::openFile(dir.filePath(u"missing.bin"_s)));
    }

    // A span of an input is served alone: the device holds those bytes and ends with
    // them, and a span past the end is cut at the end.
    void aSpanOfAnInputIsReadAlone_data()
    {
        // `from` is the first byte and `to` the one after the last. The expected pair is the same
        // span cut to the file's 100000 bytes.
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<qint64>("expectedFrom");
        QTest::addColumn<qint64>("expectedTo");
        QTest::newRow("the start") << qint64(0) << qint64(10) << qint64(0) << qint64(10);
        QTest::newRow("inside") << qint64(70000) << qint64(90000) << qint64(70000) << qint64(90000);
        QTest::newRow("up to the end") << qint64(99990) << qint64(100000) << qint64(99990) << qint64(100000);
        QTest::newRow("past the end") << qint64(99990) << qint64(200000) << qint64(99990) << qint64(100000);
        // Both ends are cut to 100000, which leaves an empty device and not a failure to open.
        QTest::newRow("beyond the end") << qint64(150000) << qint64(200000) << qint64(100000) << qint64(100000);
        QTest::newRow("empty") << qint64(5) << qint64(5) << qint64(5) << qint64(5);
    }
    void aSpanOfAnInputIsReadAlone()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(qint64, expectedFrom);
        QFETCH(qint64, expectedTo);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"input.bin"_s);
        QByteArray content(100000, Qt::Uninitialized);
        // The i / 251 part keeps the pattern from repeating every 256 bytes: byte 0 is 0, while
        // byte 256 is (1792 + 1) & 0xff = 1. A span read from the wrong place therefore shows up
        // in the comparison.
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char((i * 7 + i / 251) & 0xff);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }
        const auto device = EngineIO::openFile(path, EngineIO::Span { from, to });
        QVERIFY(device);
        // The size is the span's and not the file's: for "past the end" it is 100000 - 99990 = 10.
        QCOMPARE(device->size(), expectedTo - expectedFrom);
        QCOMPARE(device->readAll(), content.mid(expectedFrom, expectedTo - expectedFrom));
        QVERIFY(device->atEnd());
        // The web engine may seek in what it reads: positions are the span's own.
        QVERIFY(device->seek(0));
        // The length is limited to the span because content.mid would otherwise give bytes beyond
        // it: for the "empty" row it is 0, and the read must give nothing.
        QCOMPARE(device->read(4), content.mid(expectedFrom, qMin<qint64>(4, expectedTo - expectedFrom)));
    }

    // What a page may ask of an input in the address; anything else is refused
    // rather than read as the whole file.
    void inputReads_data()
    {
        // For rows that are not valid the last three columns are not looked at. In valid rows a
        // `from` of -1 means that no span is asked for.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("size");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        const QString base = u"lmin://job/j1/0"_s;
        QTest::newRow("whole") << base << true << false << qint64(-1) << qint64(-1);
        QTest::newRow("size") << base + u"?size"_s << true << true << qint64(-1) << qint64(-1);
        QTest::newRow("span") << base + u"?from=8&to=4096"_s << true << false << qint64(8) << qint64(4096);
        // Equal ends are a valid span of no bytes; only an end before the start is refused.
        QTest::newRow("empty span") << base + u"?from=3&to=3"_s << true << false << qint64(3) << qint64(3);
        // The start is 2 to the power of 32 and the span is 100 bytes long. Held in 32 bits, it
        // would wrongly become 0 to 100.
        QTest::newRow("large span") << base + u"?from=4294967296&to=4294967396"_s << true << false << qint64(4294967296)
                                    << qint64(4294967396);
        QTest::newRow("backwards") << base + u"?from=9&to=8"_s << false << false << qint64(-1) << qint64(-1);
        QTest::newRow("negative") << base + u"?from=-1&to=8"_s << false << false << qint64(-1) << qint64(-1);
        // %2B is an encoded plus sign. Number parsing often accepts a leading sign, so this has to
        // be refused on its own account.
        QTest::newRow("signed") << base + u"?from=%2B1&to=8"_s << false << false << qint64(-1) << qint64(-1);
        QTest::newRow("no end") << base + u"?from=1"_s << false << false << qint64(-1) << qint64(-1);
        QTest::newRow("swapped") << base + u"?to=8&from=1"_s << false << false << qint64(-1) << qint64(-1);
        QTest::newRow("more") << base + u"?from=1&to=8&x=1"_s << false << false << qint64(-1) << qint64(-1);
        QTest::newRow("size with a value") << base + u"?size=1"_s << false << false << qint64(-1) << qint64(-1);
        QTest::newRow("not a number") << base + u"?from=a&to=8"_s << false << false << qint64(-1) << qint64(-1);
        // These 19 digits would still fit in a qint64, so the refusal is for the length and not
        // for an overflow.
        QTest::newRow("too long") << base + u"?from=0&to=1234567890123456789"_s << false << false << qint64(-1)
                                  << qint64(-1);
    }
    void inputReads()
    {
        QFETCH(QString, url);
        QFETCH(bool, valid);
        QFETCH(bool, size);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        const auto read = EngineIO::inputRead(QUrl(url));
        QCOMPARE(read.has_value(), valid);
        // A refused address leaves the optional empty, and reading through it would be undefined.
        if (!valid)
            return;
        QCOMPARE(read->size, size);
        QCOMPARE(read->span.has_value(), from >= 0);
        if (read->span) {
            QCOMPARE(read->span->from, from);
            QCOMPARE(read->span->to, to);
        }
    }

    // Which downloads of a page may become outputs: a blob the engine's page made,
    // named "<job id>.<output index>" or, for a piece of one, "<job id>.<output
    // index>.<piece>" (-1 for no piece).
    void downloadTargets_data()
    {
        // An empty id marks a name or address that must give no target.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<qint64>("piece");
        const QString blob = u"blob:lmengine://app/0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"_s;
        QTest::newRow("an output") << blob << u"JOB-1_a.3"_s << u"JOB-1_a"_s << qint64(3) << qint64(-1);
        QTest::newRow("index 0") << blob << u"job.0"_s << u"job"_s << qint64(0) << qint64(-1);
        // Digits are read as decimal, so 007 is 7 and leading zeros do no harm.
        QTest::newRow("leading zeros") << blob << u"job.007"_s << u"job"_s << qint64(7) << qint64(-1);
        QTest::newRow("a letter for the index") << blob << u"job.x"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("a sign") << blob << u"job.-1"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("a plus sign") << blob << u"job.+1"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("a piece") << blob << u"job.1.5"_s << u"job"_s << qint64(1) << qint64(5);
        // Piece 0 is a real piece and must not be taken for a download without one.
        QTest::newRow("piece 0") << blob << u"job.0.0"_s << u"job"_s << qint64(0) << qint64(0);
        QTest::newRow("a piece with leading zeros") << blob << u"job.2.010"_s << u"job"_s << qint64(2) << qint64(10);
        QTest::newRow("a letter for the piece") << blob << u"job.1.x"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("a sign on the piece") << blob << u"job.1.-1"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("a plus sign on the piece") << blob << u"job.1.+1"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("a piece of a piece") << blob << u"job.1.2.3"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("an empty piece number") << blob << u"job.1."_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("a piece number too long")
            << blob << u"job.1.1234567890123456789"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("spaces") << blob << u"job. 1"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("no index") << blob << u"job"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("no id") << blob << u".1"_s << QString() << qint64(-1) << qint64(-1);
        // The part before the index has characters of a path in it, so the name is refused
        // although its index is valid.
        QTest::newRow("a path for the id") << blob << u"../job.1"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("an index too long")
            << blob << u"job.1234567890123456789"_s << QString() << qint64(-1) << qint64(-1);
        // From here on the names are valid ones, so only the address can be the reason for the
        // refusal.
        QTest::newRow("another engine host")
            << u"blob:lmengine://other/0f1e"_s << u"job.1"_s << QString() << qint64(-1) << qint64(-1);
        // Scheme and host match, but a port makes it a different origin.
        QTest::newRow("a port") << u"blob:lmengine://app:81/0f1e"_s << u"job.1"_s << QString() << qint64(-1)
                                << qint64(-1);
        QTest::newRow("a piece from a web page")
            << u"blob:https://example.com/0f1e"_s << u"job.1.0"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("a blob of a web page")
            << u"blob:https://example.com/0f1e"_s << u"job.1"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("an engine file") << u"lmengine://app/index.html"_s << u"job.1"_s << QString() << qint64(-1)
                                        << qint64(-1);
        QTest::newRow("a data address") << u"data:text/plain,x"_s << u"job.1"_s << QString() << qint64(-1)
                                        << qint64(-1);
        QTest::newRow("an input") << u"lmin://job/job/0"_s << u"job.1"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("a local file") << u"file:///etc/hostname"_s << u"job.1"_s << QString() << qint64(-1)
                                      << qint64(-1);
    }
    void downloadTargets()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(qint64, index);
        QFETCH(qint64, piece);
        const auto target = EngineIO::downloadTarget(QUrl(url), name);
        QCOMPARE(bool(target), !id.isEmpty());
        if (target) {
            QCOMPARE(target->id, id);
            QCOMPARE(target->index, index);
            // The piece is optional, and value_or turns its absence into the table's -1.
            QCOMPARE(target->piece.value_or(-1), piece);
        }
    }

    // Which downloads are bundles of outputs: "<job id>.<first index>+<count>", the
    // count from 1 to the most a bundle holds, its last index a number too (-1: not a
    // download of outputs at all).
    void bundleTargets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("count");
        QTest::newRow("a bundle") << u"JOB-1_a.3+5"_s << u"JOB-1_a"_s << qint64(3) << qint64(5);
        QTest::newRow("a bundle of one") << u"job.0+1"_s << u"job"_s << qint64(0) << qint64(1);
        // The limit comes from EngineIO itself, so this row and the one just above the limit
        // follow it when it changes.
        QTest::newRow("the most a bundle holds")
            << u"job.7+%1"_s.arg(EngineIO::kMaxBundle) << u"job"_s << qint64(7) << EngineIO::kMaxBundle;
        QTest::newRow("a bundle of none") << u"job.0+0"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("one more than a bundle holds")
            << u"job.0+%1"_s.arg(EngineIO::kMaxBundle + 1) << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("a count too long") << u"job.0+1234567890123456789"_s << QString() << qint64(-1) << qint64(-1);
        // The last index is 999999999999999999 + 2 - 1 = 1000000000000000000, which has 19 digits
        // but still fits in a qint64.
        QTest::newRow("a large first index")
            << u"job.999999999999999999+2"_s << u"job"_s << qint64(999999999999999999) << qint64(2);
        QTest::newRow("a sign on the count") << u"job.0+-1"_s << QString() << qint64(-1) << qint64(-1);
        // The first plus separates index and count, so the second one is a sign on the count.
        QTest::newRow("a plus sign on the count") << u"job.0++1"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("no count") << u"job.0+"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("no first index") << u"job.+3"_s << QString() << qint64(-1) << qint64(-1);
        // A name has either a piece or a count: neither order of the two is accepted.
        QTest::newRow("a piece of a bundle") << u"job.0.1+3"_s << QString() << qint64(-1) << qint64(-1);
        QTest::newRow("a bundle of a piece") << u"job.0+3.1"_s << QString() << qint64(-1) << qint64(-1);
    }
    void bundleTargets()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(qint64, first);
        QFETCH(qint64, count);
        // The address is a valid one for every row, which leaves the name alone to decide.
        const auto target
            = EngineIO::downloadTarget(QUrl(u"blob:lmengine://app/0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"_s), name);
        QCOMPARE(bool(target), !id.isEmpty());
        if (target) {
            QCOMPARE(target->id, id);
            // For a bundle, `index` holds the first of its outputs.
            QCOMPARE(target->index, first);
            QCOMPARE(target->count.value_or(-1), count);
            QVERIFY(!target->piece);
        }
    }

    void outputsThatWereNeverSavedAreNotComplete()
    {
        // The braces matter: with QString() in their place this line would declare a function. The
        // engine folder can stay empty because no engine file is asked for.
        EngineIO io(QString {});
        QTemporaryDir out;
        // An unknown job is not complete even when no outputs are expected, unlike the registered
        // one below.
        QVERIFY(!io.outputsComplete(u"job"_s, 0));
        io.registerJob(u"job"_s, {}, out.path());
        QVERIFY(io.outputsComplete(u"job"_s, 0));
        // An output the page lists but never saved.
        QVERIFY(!io.outputsComplete(u"job"_s, 1));
        // Forgetting the job brings back the first answer, so completeness cannot outlast the
        // registration.
        io.unregisterJob(u"job"_s);
        QVERIFY(!io.outputsComplete(u"job"_s, 0));
    }
};

LUMARO_TEST_MAIN_ON(EngineTestApp, EngineIOTest)
#include "engineiotest.moc"
