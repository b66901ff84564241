#include "enginetestapp.h"

#include "engineio.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class EngineIOTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    // Collects the answers to pieces of output.
    struct Answers {
        QList<bool> values;
    };

    void write(EngineIO &io, const QString &id, qint64 index, qint64 seq, const QByteArray &data, bool last,
               Answers *answers)
    {
        io.writeChunk(id, index, seq, QString::fromLatin1(data.toBase64()), last, this,
                      [answers](bool ok) { answers->values.append(ok); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir(m_root.path()).mkpath(u"Engine/sub"_s));
        QVERIFY(QDir(m_root.path()).mkpath(u"EngineX"_s));
        for (const QString &name : { u"Engine/index.html"_s, u"Engine/sub/app.js"_s, u"EngineX/secret.txt"_s }) {
            QFile file(m_root.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void engineFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << u"/"_s << u"Engine/index.html"_s;
        QTest::newRow("index") << u"/index.html"_s << u"Engine/index.html"_s;
        QTest::newRow("nested") << u"/sub/app.js"_s << u"Engine/sub/app.js"_s;
        QTest::newRow("dot dot inside") << u"/sub/../index.html"_s << u"Engine/index.html"_s;
        QTest::newRow("climbing out") << u"/../EngineX/secret.txt"_s << QString();
        QTest::newRow("far out") << u"/../../../../etc/passwd"_s << QString();
        QTest::newRow("missing") << u"/nothing.js"_s << QString();
        QTest::newRow("a folder") << u"/sub"_s << QString();
    }
    void engineFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QString folder = m_root.filePath(u"Engine"_s);
        QCOMPARE(EngineIO::resolveEngineFile(folder, path), expected.isEmpty() ? QString() : m_root.filePath(expected));
    }

    void mimeTypes_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("html") << u"html"_s << QByteArray("text/html; charset=utf-8");
        QTest::newRow("JS") << u"JS"_s << QByteArray("text/javascript; charset=utf-8");
        QTest::newRow("mjs") << u"mjs"_s << QByteArray("text/javascript; charset=utf-8");
        QTest::newRow("wasm") << u"wasm"_s << QByteArray("application/wasm");
        QTest::newRow("json") << u"json"_s << QByteArray("application/json");
        QTest::newRow("css") << u"css"_s << QByteArray("text/css");
        QTest::newRow("png") << u"png"_s << QByteArray("image/png");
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
        QTest::addColumn<qint64>("readFirst");
        QTest::addColumn<qint64>("shortenTo");
        QTest::newRow("emptied before the first piece") << qint64(0) << qint64(0);
        QTest::newRow("cut after the first piece") << qint64(1 << 16) << qint64(1 << 16);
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
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(QByteArray(size, 'x')), size);
        }
        const auto device = EngineIO::openFile(path);
        QVERIFY(device);
        QCOMPARE(device->size(), size);
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        qint64 total = 0;
        while (total < readFirst) {
            const qint64 got = device->read(buffer.data(), qMin<qint64>(buffer.size(), readFirst - total));
            QVERIFY(got > 0);
            total += got;
        }
        QVERIFY(QFile::resize(path, shortenTo));
        qint64 got = 0;
        while ((got = device->read(buffer.data(), buffer.size())) > 0)
            total += got;
        QCOMPARE(got, qint64(-1));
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
        const auto device = EngineIO::openFile(path);
        QVERIFY(device);
        QCOMPARE(device->readAll(), QByteArray(100000, 'y'));
        QVERIFY(device->atEnd());
        QVERIFY(!EngineIO::openFile(dir.filePath(u"missing.bin"_s)));
    }

    void piecesMakeOneFile()
    {
        EngineIO io(QString {});
        QTemporaryDir out;
        io.registerJob(u"job"_s, {}, out.path());
        Answers answers;
        write(io, u"job"_s, 3, 0, "abc", false, &answers);
        write(io, u"job"_s, 3, 1, "def", false, &answers);
        QTRY_COMPARE(answers.values.size(), 2);
        // Not complete until the last piece closed it.
        QVERIFY(!io.outputsComplete(u"job"_s));
        write(io, u"job"_s, 3, 2, "", true, &answers);
        QTRY_COMPARE(answers.values, (QList<bool> { true, true, true }));
        QVERIFY(io.outputsComplete(u"job"_s));
        QFile file(out.filePath(u"3"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("abcdef"));
        file.close();
        // Writing the output again replaces it.
        write(io, u"job"_s, 3, 0, "new", true, &answers);
        QTRY_COMPARE(answers.values.size(), 4);
        QVERIFY(answers.values.last());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new"));
    }

    void piecesThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("unknown job") << u"unknown"_s;
        QTest::newRow("out of order") << u"order"_s;
        QTest::newRow("missing folder") << u"folder"_s;
        QTest::newRow("negative index") << u"index"_s;
        QTest::newRow("after unregistering") << u"gone"_s;
    }
    void piecesThatCannotBeWritten()
    {
        QFETCH(QString, why);
        EngineIO io(QString {});
        QTemporaryDir out;
        const QString folder = why == u"folder"_s ? out.filePath(u"missing"_s) : out.path();
        io.registerJob(u"job"_s, {}, folder);
        Answers answers;
        const QString id = why == u"unknown"_s ? u"other"_s : u"job"_s;
        const qint64 index = why == u"index"_s ? -1 : 0;
        if (why == u"gone"_s)
            io.unregisterJob(u"job"_s);
        if (why == u"order"_s) {
            write(io, id, index, 0, "early", false, &answers);
            write(io, id, index, 2, "late", true, &answers);
            QTRY_COMPARE(answers.values.size(), 2);
            // Each piece answers for itself, in whatever order the answers come.
            std::sort(answers.values.begin(), answers.values.end());
            QCOMPARE(answers.values, (QList<bool> { false, true }));
            QVERIFY(!io.outputsComplete(u"job"_s));
            return;
        }
        write(io, id, index, 0, "data", true, &answers);
        QTRY_COMPARE(answers.values, QList<bool> { false });
        QVERIFY(!QFile::exists(out.filePath(u"0"_s)));
        if (why == u"folder"_s)
            QVERIFY(!io.outputsComplete(u"job"_s));
    }
};

LUMARO_TEST_MAIN_ON(EngineTestApp, EngineIOTest)
#include "engineiotest.moc"
