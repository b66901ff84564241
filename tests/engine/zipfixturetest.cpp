// Asserts on in every build: the fixture must hold in a Debug build too.
#define QT_FORCE_ASSERTS
#include "zipfixture.h"
#include "testenv.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The zip archives the engine's tests make are archives that unzip itself reads.
class ZipFixtureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unzipReadsWhatItMakes_data()
    {
        QTest::addColumn<QList<ZipFixture::Entry>>("entries");
        QTest::addColumn<QByteArray>("listed");
        QTest::newRow("empty entry, deflated")
            << QList<ZipFixture::Entry> { { "empty.txt", {}, 8 } } << QByteArray("empty.txt");
        QTest::newRow("empty entry, stored")
            << QList<ZipFixture::Entry> { { "empty.txt", {}, 0 } } << QByteArray("empty.txt");
        QTest::newRow("text, deflated and stored")
            << QList<ZipFixture::Entry> { { "a.txt", "hello hello hello", 8 }, { "b.txt", "plain", 0 } }
            << QByteArray("a.txt");
    }

    void unzipReadsWhatItMakes()
    {
        QFETCH(QList<ZipFixture::Entry>, entries);
        QFETCH(QByteArray, listed);
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        if (unzip.isEmpty())
            QSKIP("unzip is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fixture.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ZipFixture::archive(entries));
        file.close();
        QProcess process;
        process.start(unzip, { QStringLiteral("-t"), path });
        QVERIFY(process.waitForFinished(30000));
        const QByteArray out = process.readAll();
        QVERIFY2(process.exitCode() == 0, out.constData());
        QVERIFY2(out.contains("No errors detected"), out.constData());
        QVERIFY(out.contains(listed));
    }

    // Entries that point at another's bytes are made without packing any of their own.
    void sharedEntriesPackNothing()
    {
        const QByteArray zeros(1024, '\0');
        const QList<ZipFixture::Entry> entries {
            { "0.bin", zeros, 8 },
            { "1.bin", {}, 8, 0x800, ZipFixture::crc32(zeros), quint64(zeros.size()), std::nullopt, 0 }
        };
        const QByteArray archive = ZipFixture::archive(entries);
        // One local header and its bytes, then two directory entries.
        QCOMPARE(archive.count(QByteArray("PK\x03\x04", 4)), 1);
        QCOMPARE(archive.count(QByteArray("PK\x01\x02", 4)), 2);
    }
};

LUMARO_TEST_MAIN(ZipFixtureTest)
#include "zipfixturetest.moc"
