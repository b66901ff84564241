/*
 * Runs Media::runServerTool() on small generated media files and checks the returned result, the
 * files in the output folder and, by probing them, their codec, channels and length.
 * initTestCase() creates the shared inputs once, and each run writes to a new folder from
 * outFolder(), so whatever lies there comes from that run. Besides successful conversions it
 * covers output names, progress reports, failure codes, and that a failed or cancelled run leaves
 * no files behind.
 */
#include "servertools.h"
#include "mediafixtures.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using Fixtures::ClipSpec;
using Options = QMap<QString, QString>;

class ServerToolsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Paths of the shared inputs, set in initTestCase(). The rows of failures_data() refer to the
    // same files by bare name, so a renamed file has to be changed there too.
    QString m_clip;
    QString m_silent;
    QString m_tone;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A fresh output folder per case.
    QString outFolder()
    {
        // Counts across all tests of the run, giving out1, out2 and so on. Reusing a folder would
        // break the checks for an empty folder and change the names of outputs.
        static int n = 0;
        const QString folder = path(QStringLiteral("out%1").arg(++n));
        QDir().mkpath(folder);
        return folder;
    }

    static QStringList entries(const QString &folder) { return QDir(folder).entryList(QDir::Files); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ClipSpec spec;
        spec.seconds = 2;
        m_clip = path(QStringLiteral("clip.mov"));
        Fixtures::makeClip(m_clip, spec);
        // The rest of the spec is kept, so the silent clip also lasts 2 seconds and differs only
        // in the missing sound and the container.
        spec.audio = false;
        m_silent = path(QStringLiteral("silent.mp4"));
        Fixtures::makeClip(m_silent, spec);
        m_tone = path(QStringLiteral("voice.wav"));
        Fixtures::makeTone(m_tone, 3);
    }

    void compressAudio_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("kbps");
        QTest::newRow("voice") << Options { { "bitrate", "64" }, { "mono", "true" } } << 1 << qint64(64);
        QTest::newRow("music") << Options { { "bitrate", "160" }, { "mono", "false" } } << 2 << qint64(160);
        // Pins the defaults: without options the tool keeps two channels and encodes at 96 kbit/s.
        QTest::newRow("no options") << Options() << 2 << qint64(96);
    }
    void compressAudio()
    {
        QFETCH(Options, options);
        QFETCH(int, channels);
        QFETCH(qint64, kbps);
        const QString folder = outFolder();
        QList<double> reports;
        // The first callback is asked whether to cancel and here always says no; the second
        // receives the progress.
        const Media::ServerToolResult result = Media::runServerTool(
            QStringLiteral("compress-audio"), { m_tone }, options, folder, [] { return false; },
            [&reports](double f) { reports.append(f); });
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(result.outputs.size(), 1);
        QCOMPARE(QFileInfo(result.outputs.first()).fileName(), QStringLiteral("voice-compressed.mp3"));
        const Fixtures::Probe probe = Fixtures::probe(result.outputs.first());
        QCOMPARE(probe.audioCodec, QStringLiteral("mp3"));
        QCOMPARE(probe.audioChannels, channels);
        QVERIFY(std::abs(probe.duration - 3.0) < 0.1);
        // A constant bit rate: 3 s at the asked rate, within the frame padding.
        const double expected = 3.0 * kbps * 1000 / 8;
        const qint64 size = QFileInfo(result.outputs.first()).size();
        // At 64 kbit/s, 3 s make 3 * 64 * 1000 / 8 = 24000 bytes, with 2400 + 2000 = 4400 allowed
        // either way. At 160 kbit/s it is 60000 bytes, give or take 8000. The fixed 2000 leaves
        // room for overhead that doesn't grow with the rate.
        QVERIFY2(std::abs(size - expected) < expected * 0.1 + 2000, qPrintable(QString::number(size)));
        // Without this, a run that never reported progress would pass the loop below unnoticed.
        QVERIFY(!reports.isEmpty());
        for (double f : reports)
            QVERIFY(f >= 0 && f <= 1);
    }

    void videoToMp3()
    {
        const QString folder = outFolder();
        // Passes {} for both callbacks, so this also checks that the tool runs without a cancel
        // check or progress receiver.
        const Media::ServerToolResult result
            = Media::runServerTool(QStringLiteral("video-to-mp3"), { m_clip }, Options(), folder, {}, {});
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(QFileInfo(result.outputs.first()).fileName(), QStringLiteral("clip.mp3"));
        const Fixtures::Probe probe = Fixtures::probe(result.outputs.first());
        QCOMPARE(probe.audioCodec, QStringLiteral("mp3"));
        // The picture must be dropped, not carried along as a video stream in the MP3.
        QCOMPARE(probe.videoStreams, 0);
        QVERIFY(std::abs(probe.duration - 2.0) < 0.1);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("code");
        // The first input works, the second fails: nothing of the run may stay.
        QTest::newRow("video without sound")
            << "video-to-mp3" << QStringList { "clip.mov", "silent.mp4" } << Options() << "noAudio";
        QTest::newRow("audio without video")
            << "mute-video" << QStringList { "clip.mov", "voice.wav" } << Options() << "noVideo";
        // The clip lasts 2 seconds, so a trim from 5 to 8 lies wholly behind its end.
        QTest::newRow("trim beyond the end") << "trim-video" << QStringList { "clip.mov" }
                                             << Options { { "startSec", "5" }, { "endSec", "8" } } << "range";
        QTest::newRow("undecodable video")
            << "compress-video" << QStringList { "clip.mov", "garbage.avi" } << Options() << "unsupported";
        QTest::newRow("not a media file")
            << "compress-audio" << QStringList { "voice.wav", "notes.txt" } << Options() << "unsupported";
        QTest::newRow("unknown tool") << "merge-pdf" << QStringList { "clip.mov" } << Options() << "unsupported";
    }
    void failures()
    {
        QFETCH(QString, slug);
        QFETCH(QStringList, inputs);
        QFETCH(Options, options);
        QFETCH(QString, code);
        // Made by the first row that runs and then reused, since the folder outlives the rows. The
        // check also lets a single row be run alone.
        if (!QFileInfo::exists(path(QStringLiteral("garbage.avi")))) {
            ClipSpec garbage;
            garbage.garbageVideo = true;
            garbage.seconds = 1;
            Fixtures::makeClip(path(QStringLiteral("garbage.avi")), garbage);
            QFile notes(path(QStringLiteral("notes.txt")));
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("plain words");
        }
        QList<QString> paths;
        for (const QString &name : inputs)
            paths.append(path(name));
        const QString folder = outFolder();
        const Media::ServerToolResult result = Media::runServerTool(slug, paths, options, folder, {}, {});
        QVERIFY(!result.ok());
        QCOMPARE(result.failureCode, code);
        QVERIFY(result.outputs.isEmpty());
        // The folder itself must be empty, not just the returned list: an output already written
        // for a good first input has to be deleted when the second one fails.
        QCOMPARE(entries(folder), QStringList());
    }

    // The stand-in's compress makes the same file as the app's, and hands it back even when it
    // did not get smaller: the runner decides what to keep.
    void videoToolsShareTheEncode()
    {
        ClipSpec lean;
        lean.videoBitRate = 30000;
        lean.audio = false;
        lean.seconds = 1;
        const QString file = path(QStringLiteral("lean.mp4"));
        Fixtures::makeClip(file, lean);
        const QString folder = outFolder();
        // An empty file takes the name that the output would normally get, so the tool has to pick
        // the next one, with " 2" before the extension.
        QFile taken(QDir(folder).filePath(QStringLiteral("lean-compressed.mp4")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        const Media::ServerToolResult result
            = Media::runServerTool(QStringLiteral("compress-video"), { file },
                                   { { "vquality", "high" }, { "maxHeight", "0" } }, folder, {}, {});
        QVERIFY2(result.ok(), qPrintable(result.message));
        // A name already taken in the folder is not overwritten.
        QCOMPARE(QFileInfo(result.outputs.first()).fileName(), QStringLiteral("lean-compressed 2.mp4"));
        QCOMPARE(Fixtures::probe(result.outputs.first()).videoCodec, QStringLiteral("h264"));
        // size() asks the file system here because the file is closed, so 0 shows that the tool
        // did not write into the existing file.
        QCOMPARE(taken.size(), qint64(0));
    }

    void cancelled()
    {
        const QString folder = outFolder();
        int polls = 0;
        // Let the first file finish, then stop within the second.
        const Media::ServerToolResult result
            = Media::runServerTool(QStringLiteral("mute-video"), { m_clip, m_clip }, Options(), folder,
                                   [&polls] { return ++polls > 200; }, {});
        QCOMPARE(result.failureCode, QStringLiteral("cancelled"));
        QVERIFY(polls > 200);
        // The finished output of the first file must be gone as well, not only the partial second
        // one.
        QCOMPARE(entries(folder), QStringList());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
LUMARO_TEST_MAIN(ServerToolsTest)
#include "servertoolstest.moc"
