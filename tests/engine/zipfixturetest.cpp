// Asserts on in every build: the fixture must hold in a Debug build too.
#define QT_FORCE_ASSERTS
#include "zipfixture.h"
#include "testenv.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The zip archives the engine's tests make are archives that unzip itself reads.
class ZipFixtureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // `listed` is one name that unzip's output must contain, not a list of all entries. The zip64
    // row makes unzip take sizes and offsets from the zip64 fields, as the ordinary ones hold only
    // 0xffffffff.
    void unzipReadsWhatItMakes_data()
    {
        QTest::addColumn<QList<ZipFixture::Entry>>("entries");
        QTest::addColumn<QByteArray>("listed");
        QTest::addColumn<bool>("zip64");
        QTest::newRow("empty entry, deflated")
            << QList<ZipFixture::Entry> { { "empty.txt", {}, 8 } } << QByteArray("empty.txt") << false;
        QTest::newRow("empty entry, stored")
            << QList<ZipFixture::Entry> { { "empty.txt", {}, 0 } } << QByteArray("empty.txt") << false;
        QTest::newRow("text, deflated and stored")
            << QList<ZipFixture::Entry> { { "a.txt", "hello hello hello", 8 }, { "b.txt", "plain", 0 } }
            << QByteArray("a.txt") << false;
        // The trailing slash is what marks an entry as a folder; it has no data and is stored.
        QTest::newRow("a folder and text, zip64") << QList<ZipFixture::Entry> {
            { "dir/", {} }, { "dir/a.txt", "hello hello hello", 8 }, { "b.txt", "plain", 0 }
        } << QByteArray("dir/a.txt") << true;
    }

    void unzipReadsWhatItMakes()
    {
        QFETCH(QList<ZipFixture::Entry>, entries);
        QFETCH(QByteArray, listed);
        QFETCH(bool, zip64);
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        if (unzip.isEmpty())
            QSKIP("unzip is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fixture.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ZipFixture::archive(entries, zip64));
        // Closed before unzip starts, so that no bytes are still waiting in the file's buffer.
        file.close();
        QProcess process;
        // With -t unzip expands each entry in memory and checks it against its CRC, writing no
        // files.
        process.start(unzip, { QStringLiteral("-t"), path });
        QVERIFY(process.waitForFinished(30000));
        const QByteArray out = process.readAll();
        QVERIFY2(process.exitCode() == 0, out.constData());
        // The exit code and the message are both checked, and the output is given as the failure
        // text.
        QVERIFY2(out.contains("No errors detected"), out.constData());
        QVERIFY(out.contains(listed));
    }

    // The dates read back from an archive are those zip gives an entry: its DOS time
    // rounded up to an even second, and the exact second in its extended field unless
    // told to leave extra fields out.
    void stampsOfWhatZipMakes_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("exact");
        QTest::newRow("with its extended field") << QStringList {} << true;
        QTest::newRow("without extra fields") << QStringList { QStringLiteral("-X") } << false;
    }
    void stampsOfWhatZipMakes()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, exact);
        const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
        if (zip.isEmpty())
            QSKIP("zip is not installed");
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a.txt")));
        // Flushed before the time is set, since a write reaching the disk later, at close, would
        // change the modification time again.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("dated") == 5 && file.flush());
        // An odd second, so that the rounding shows: 5:06:07 becomes 5:06:08 in the DOS time,
        // while the extended field keeps the 7.
        const QDateTime changed(QDate(2019, 3, 4), QTime(5, 6, 7), Qt::UTC);
        QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
        file.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DOS times are local times with no zone. Without this, zip would write the hour of the
        // machine's own zone and the comparison would hold only where that is UTC.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        process.setProcessEnvironment(environment);
        // Lets the file be named without a path, so the entry is called just "a.txt".
        process.setWorkingDirectory(dir.path());
        process.start(zip,
                      QStringList { QStringLiteral("-q") } + options
                          + QStringList { QStringLiteral("dated.zip"), QStringLiteral("a.txt") });
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QFile archive(dir.filePath(QStringLiteral("dated.zip")));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QList<ZipFixture::Stamps> stamps = ZipFixture::stamps(archive.readAll());
        QCOMPARE(stamps.size(), 1);
        QCOMPARE(stamps[0].name, QByteArray("a.txt"));
        // dosTime uses only the date and clock fields, so this QDateTime's zone does not matter.
        // The date gives 39 << 9 | 3 << 5 | 4 = 0x4e64 and the time 5 << 11 | 6 << 5 | 4 = 0x28c4,
        // together 0x4e6428c4.
        const ZipFixture::Stamp expected { ZipFixture::dosTime(QDateTime(QDate(2019, 3, 4), QTime(5, 6, 8))),
                                           exact ? std::optional<quint32>(quint32(changed.toSecsSinceEpoch()))
                                                 : std::nullopt };
        // The local header and the directory entry are read separately and must agree, in the -X
        // row also in having no extended field.
        QCOMPARE(stamps[0].local, expected);
        QCOMPARE(stamps[0].central, expected);
    }

    // Entries that point at another's bytes are made without packing any of their own.
    void sharedEntriesPackNothing()
    {
        const QByteArray zeros(1024, '\0');
        // The second entry has no data of its own, so its CRC and size are given outright;
        // archive() would otherwise work them out from the empty data. The last 0 is the index of
        // the entry it shares, which must come earlier in the list because its offset and packed
        // size are looked up there.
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
