/*
 * Runs the native video tools on clips generated for the purpose and checks the files they write
 * by probing them. A test turns paths into a run through runTool, which blocks until the result or
 * an exception arrives, then examines the output and removes its folder. The clips live in one
 * temporary folder and several are reused by later tests and rows. initTestCase points the
 * process's temporary path into that folder before the first run, so tests of failing runs can
 * compare the list of run folders before and after.
 */
#include "nativevideo.h"
#include "apierror.h"
#include "awaitcoro.h"
#include "mediafixtures.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

using Fixtures::ClipSpec;
using Options = QMap<QString, QString>;

namespace {

// Exceptions from the run come out of the wait and reach the caller, which the tests of failures
// depend on. The progress callback and run id are left empty by most callers; the cancel test
// passes both.
QList<QUrl> runTool(const QString &slug, const QStringList &paths, const Options &values = {},
                    std::function<void(double)> progress = {}, const QString &runId = QString())
{
    QList<QUrl> inputs;
    for (const QString &path : paths)
        inputs.append(QUrl::fromLocalFile(path));
    return TestCoro::await(NativeVideo::run(slug, inputs, values, std::move(progress), runId), 120000);
}

// The path of the run's one output; empty once the run has failed and the test with it.
QString outputOrFail(const QString &slug, const QString &input, const Options &values)
{
    // QFAIL cannot be used here, as it returns without a value. qFail marks the test failed but
    // does not leave the caller, so callers must check for the empty path and return themselves.
    try {
        // value(0) yields an empty URL for an empty list, so a run without outputs also gives an
        // empty path instead of an invalid access.
        return runTool(slug, { input }, values).value(0).toLocalFile();
    } catch (const APIError &error) {
        QTest::qFail(qPrintable(QStringLiteral("failed with %1").arg(error.code())), __FILE__, __LINE__);
        return QString();
    }
}

// The listing comes sorted by name, so two lists taken at different times can be compared
// directly.
QStringList nativeFolders()
{
    return QDir(QDir::tempPath()).entryList({ QStringLiteral("lm-native-*") }, QDir::Dirs);
}

}

// Qt Test calls the private slots in the order of their declaration, initTestCase before the
// others, and runs a slot once per row when a slot of the same name ending in _data exists. The
// files in m_dir outlive the single test, so a file name must stand for the same content wherever
// it is reused.
class NativeVideoTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip; // 160 × 120, 3 s, 30 fps, key frame each second, with sound, rich bit rate
    QString m_silent; // the same without sound

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The clip of that name, made by the first test that asks for it.
    QString clipOnce(const QString &name, const ClipSpec &spec)
    {
        // The name alone decides whether the clip is made: once the file exists, the spec is
        // ignored. Tests that share a name must therefore pass the same spec.
        const QString clip = path(name);
        if (!QFileInfo::exists(clip))
            Fixtures::makeClip(clip, spec);
        return clip;
    }

    // The tool fails on the input as on a damaged file, and leaves no folder behind.
    void failsAsDamaged(const QString &slug, const QString &input, const Options &values)
    {
        // Listed before the run, so folders that earlier tests may have left do not count against
        // this one.
        const QStringList before = nativeFolders();
        // Kept outside the try block so that the checks below also catch a run that ended without
        // an exception.
        std::optional<APIError> error;
        try {
            const QList<QUrl> outputs = runTool(slug, { input }, values);
            const Fixtures::Probe probe = Fixtures::probe(outputs.value(0).toLocalFile());
            // The unexpected result is probed for the message and then removed, so that it does
            // not disturb later folder comparisons.
            QDir(QFileInfo(outputs.value(0).toLocalFile()).absolutePath()).removeRecursively();
            QFAIL(qPrintable(QStringLiteral("the run wrote %1 s of picture").arg(probe.videoDuration)));
        } catch (const APIError &caught) {
            error = caught;
        }
        // Must come before the checks that read through the optional, which would be empty if
        // nothing was thrown.
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Kind::tool);
        QCOMPARE(error->code(), QStringLiteral("corrupt"));
        QCOMPARE(nativeFolders(), before);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Each test process gets its own temporary folder, so counting "lm-native-"
        // folders sees only this test's runs.
        QVERIFY(m_dir.isValid());
        const QString temp = path(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        // Has to be set before the first run, since Qt reads the variable when it is asked for the
        // temporary path.
        qputenv("TMPDIR", QFile::encodeName(temp));
        // Confirms that the redirection took hold. The canonical path is used because symbolic
        // links on the way would make equal folders differ in text.
        QCOMPARE(QDir::tempPath(), QDir(temp).canonicalPath());

        ClipSpec rich;
        // A source well above what compression needs, because the compress test demands a smaller
        // result.
        rich.videoBitRate = 1500000;
        m_clip = path(QStringLiteral("clip.mp4"));
        Fixtures::makeClip(m_clip, rich);
        rich.audio = false;
        m_silent = path(QStringLiteral("silent.mp4"));
        Fixtures::makeClip(m_silent, rich);
    }

    void slugs()
    {
        // The whole set is compared, so a tool added or removed must be entered here too. The
        // tests that use "blur-video" as an unknown tool depend on its absence.
        QCOMPARE(NativeVideo::slugs(),
                 QSet<QString>({ QStringLiteral("compress-video"), QStringLiteral("mov-to-mp4"),
                                 QStringLiteral("mute-video"), QStringLiteral("trim-video") }));
    }

    void runFraction_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("expected");
        // Two of four inputs are done and the third is half done: (2 + 0.5) / 4 = 0.625.
        QTest::newRow("half of the third of four") << 0.5 << 2 << 0.625;
        // The fraction is expected to be held at 1, so the last of four ends on (3 + 1) / 4 = 1.0
        // instead of 1.05.
        QTest::newRow("beyond the end of the last") << 1.2 << 3 << 1.0;
        // Held at 0; otherwise the first input would report -0.1 / 4 = -0.025.
        QTest::newRow("below zero on the first") << -0.1 << 0 << 0.0;
    }
    void runFraction()
    {
        QFETCH(double, fraction);
        QFETCH(int, index);
        QFETCH(double, expected);
        QCOMPARE(NativeVideo::runFraction(fraction, index, 4), expected);
    }

    void compress_data()
    {
        QTest::addColumn<Options>("values");
        QTest::addColumn<QSize>("size");
        QTest::newRow("defaults keep a small picture") << Options() << QSize(160, 120);
        // Half of 120 lines, so the width halves with it from 160 to 80.
        QTest::newRow("height limit") << Options { { "vquality", "low" }, { "maxHeight", "60" } } << QSize(80, 60);
        // The value is not a plain number, so the limit falls back to 720, which a picture of 120
        // lines does not reach.
        QTest::newRow("a unit after the height reads as 720")
            << Options { { "maxHeight", "1080p" } } << QSize(160, 120);
        // A limit of 45 scales by 0.375 to 60 × 45, and 45 becomes 46.
        QTest::newRow("odd sides round to even")
            << Options { { "vquality", "verylow" }, { "maxHeight", "45" } } << QSize(60, 46);
    }
    void compress()
    {
        QFETCH(Options, values);
        QFETCH(QSize, size);
        QList<double> reports;
        const QList<QUrl> outputs = runTool(QStringLiteral("compress-video"), { m_clip }, values,
                                            [&reports](double f) { reports.append(f); });
        QCOMPARE(outputs.size(), 1);
        const QString out = outputs.first().toLocalFile();
        QCOMPARE(QFileInfo(out).fileName(), QStringLiteral("clip-compressed.mp4"));
        QVERIFY(QFileInfo(out).absolutePath().contains(QStringLiteral("lm-native-")));
        const Fixtures::Probe probe = Fixtures::probe(out);
        QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
        QCOMPARE(probe.audioCodec, QStringLiteral("aac"));
        QCOMPARE(probe.audioChannels, 2);
        // The source has 44.1 kHz sound, so this rate shows that the sound was encoded again and
        // not copied.
        QCOMPARE(probe.audioRate, 48000);
        QCOMPARE(probe.size, size);
        // One frame of leeway either way, plus a sliver for rounding: at 30 fps between about
        // 2.967 and 3.033 s pass.
        QVERIFY2(std::abs(probe.videoDuration - 3.0) <= 1.0 / 30 + 1e-6,
                 qPrintable(QString::number(probe.videoDuration)));
        QVERIFY(QFileInfo(out).size() < QFileInfo(m_clip).size());
        // Reports may come in any number, even none; the check is just on the range of those that
        // came.
        for (double f : reports)
            QVERIFY(f >= 0 && f <= 1);
        QDir(QFileInfo(out).absolutePath()).removeRecursively();
    }

    void compressKeepsTheTurn()
    {
        ClipSpec spec;
        spec.width = 320;
        spec.height = 180;
        spec.seconds = 1;
        spec.rotation = 90;
        spec.videoBitRate = 2000000;
        const QString turned = path(QStringLiteral("turned.mov"));
        Fixtures::makeClip(turned, spec);
        // The stored picture is 320 × 180, and the turn of 90 degrees makes it stand upright when
        // shown.
        const QList<QUrl> outputs = runTool(QStringLiteral("compress-video"), { turned }, { { "maxHeight", "120" } });
        const Fixtures::Probe probe = Fixtures::probe(outputs.first().toLocalFile());
        // Shown 180 × 320; the height limit 120 scales by 0.375: 120 × 67.5, sides made even.
        QCOMPARE(probe.size, QSize(120, 68));
        // The turn must survive as information beside the picture, which is still stored wide. The
        // sign is dropped because FFmpeg sets and reads the angle in opposite directions.
        QCOMPARE(std::abs(probe.rotation), 90.0);
        QDir(QFileInfo(outputs.first().toLocalFile()).absolutePath()).removeRecursively();
    }

    void encodedOutputShowsEveryFrame_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("input");
        QTest::addColumn<Options>("values");
        QTest::addColumn<int>("frames");
        QTest::newRow("compress") << "compress-video"
                                  << "clip.mp4" << Options() << 90;
        // Frames 15 to 50 lie in the range, as 0.5 * 30 = 15 and 1.7 * 30 = 51 is the first one
        // outside: 36 frames.
        QTest::newRow("trim between key frames")
            << "trim-video"
            << "clip.mp4" << Options { { "startSec", "0.5" }, { "endSec", "1.7" } } << 36;
        QTest::newRow("compress a Matroska file") << "compress-video"
                                                  << "clip.mkv" << Options() << 90;
        // AVI keeps no presentation times: the frames a decoder gives out last have none.
        QTest::newRow("compress an AVI with reordered frames") << "compress-video"
                                                               << "reordered.avi" << Options() << 90;
        // PCM sound makes the convert tool encode; the clip's one frame must survive.
        QTest::newRow("one frame") << "mov-to-mp4"
                                   << "one.mov" << Options() << 1;
    }
    void encodedOutputShowsEveryFrame()
    {
        QFETCH(QString, slug);
        QFETCH(QString, input);
        QFETCH(Options, values);
        QFETCH(int, frames);
        // The three inputs are made together by the first row, so the presence of this one stands
        // for all of them.
        if (!QFileInfo::exists(path(QStringLiteral("one.mov")))) {
            ClipSpec one;
            one.seconds = 1.0 / 30;
            one.pcmAudio = true;
            Fixtures::makeClip(path(QStringLiteral("one.mov")), one);
            Fixtures::makeClip(path(QStringLiteral("clip.mkv")));
            ClipSpec reordered;
            reordered.bframes = true;
            Fixtures::makeClip(path(QStringLiteral("reordered.avi")), reordered);
        }
        const QList<QUrl> outputs = runTool(slug, { path(input) }, values);
        const Fixtures::Probe probe = Fixtures::probe(outputs.first().toLocalFile());
        QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
        // An exact count catches a single lost or hidden frame, which the one-frame leeway of the
        // duration checks elsewhere would let through.
        QCOMPARE(probe.shownFrames, frames);
        QDir(QFileInfo(outputs.first().toLocalFile()).absolutePath()).removeRecursively();
    }

    void compressNotSmallerFails()
    {
        // A source already far below the bit rate asked for cannot shrink.
        ClipSpec lean;
        // Set far below the rate that high quality asks for, so the encoded copy comes out no
        // smaller.
        lean.videoBitRate = 30000;
        lean.audio = false;
        lean.seconds = 2;
        const QString file = path(QStringLiteral("lean.mp4"));
        Fixtures::makeClip(file, lean);
        const QStringList before = nativeFolders();
        try {
            runTool(QStringLiteral("compress-video"), { file }, { { "vquality", "high" }, { "maxHeight", "0" } });
            // QFAIL records the failure and returns from the test; it throws nothing, so the
            // handler below is reached just by errors of the run.
            QFAIL("the run did not fail");
        } catch (const APIError &error) {
            QCOMPARE(error.kind(), APIError::Kind::tool);
            QCOMPARE(error.code(), QStringLiteral("alreadySmall"));
        }
        QCOMPARE(nativeFolders(), before);

        // With two inputs the outputs come back whatever their size.
        const QList<QUrl> outputs = runTool(QStringLiteral("compress-video"), { file, file },
                                            { { "vquality", "high" }, { "maxHeight", "0" } });
        QCOMPARE(outputs.size(), 2);
        QCOMPARE(QFileInfo(outputs.at(0).toLocalFile()).fileName(), QStringLiteral("lean-compressed.mp4"));
        // Both inputs are the same file, so the second result would take the first one's name and
        // gets a number instead.
        QCOMPARE(QFileInfo(outputs.at(1).toLocalFile()).fileName(), QStringLiteral("lean-compressed 2.mp4"));
        QDir(QFileInfo(outputs.first().toLocalFile()).absolutePath()).removeRecursively();
    }

    void convertToMp4()
    {
        ClipSpec spec;
        spec.seconds = 2;
        // A name with two dots: just the last suffix is to be replaced, so "final" must stay in
        // the result's name.
        const QString mov = path(QStringLiteral("Trip.final.mov"));
        Fixtures::makeClip(mov, spec);
        const QString mkv = path(QStringLiteral("Trip.final.mkv"));
        Fixtures::makeClip(mkv, spec);
        const QList<QUrl> outputs = runTool(QStringLiteral("mov-to-mp4"), { mov, mkv });
        QCOMPARE(outputs.size(), 2);
        // Two inputs with one base name never share an output.
        QCOMPARE(QFileInfo(outputs.at(0).toLocalFile()).fileName(), QStringLiteral("Trip.final.mp4"));
        QCOMPARE(QFileInfo(outputs.at(1).toLocalFile()).fileName(), QStringLiteral("Trip.final 2.mp4"));
        for (const QUrl &url : outputs) {
            const Fixtures::Probe probe = Fixtures::probe(url.toLocalFile());
            QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
            QCOMPARE(probe.audioCodec, QStringLiteral("aac"));
            QCOMPARE(probe.size, QSize(160, 120));
            QVERIFY(std::abs(probe.videoDuration - 2.0) <= 1.0 / 30 + 1e-6);
            // The streams were copied: the sound keeps its 44.1 kHz.
            QCOMPARE(probe.audioRate, 44100);
        }
        QDir(QFileInfo(outputs.first().toLocalFile()).absolutePath()).removeRecursively();
    }

    void convertEncodesWhatMp4CannotHold()
    {
        // PCM sound does not go into an MPEG-4 file here, so the copy is refused and
        // the whole file is encoded again.
        ClipSpec spec;
        spec.seconds = 1;
        spec.pcmAudio = true;
        const QString mov = path(QStringLiteral("pcm.mov"));
        Fixtures::makeClip(mov, spec);
        // Makes sure the fixture really holds PCM; with AAC in it the streams could be copied and
        // the encoding path would go untested.
        QCOMPARE(Fixtures::probe(mov).audioCodec, QStringLiteral("pcm_s16le"));
        const QList<QUrl> outputs = runTool(QStringLiteral("mov-to-mp4"), { mov });
        const Fixtures::Probe probe = Fixtures::probe(outputs.first().toLocalFile());
        QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
        QCOMPARE(probe.audioCodec, QStringLiteral("aac"));
        // The change from 44.1 to 48 kHz is the sign that the file was encoded.
        QCOMPARE(probe.audioRate, 48000);
        QVERIFY(std::abs(probe.videoDuration - 1.0) <= 1.0 / 30 + 1e-6);
        QDir(QFileInfo(outputs.first().toLocalFile()).absolutePath()).removeRecursively();
    }

    void mute()
    {
        const QList<QUrl> outputs = runTool(QStringLiteral("mute-video"), { m_clip });
        const QString out = outputs.first().toLocalFile();
        QCOMPARE(QFileInfo(out).fileName(), QStringLiteral("clip-muted.mp4"));
        const Fixtures::Probe probe = Fixtures::probe(out);
        QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
        // Counts the streams themselves, as a silent sound stream left in the file would not be
        // muting as this test means it.
        QCOMPARE(probe.audioStreams, 0);
        QCOMPARE(probe.size, QSize(160, 120));
        QVERIFY(std::abs(probe.videoDuration - 3.0) <= 1.0 / 30 + 1e-6);
        QDir(QFileInfo(out).absolutePath()).removeRecursively();
    }

    // The shared temporary folder is open to every user; what a run writes is not.
    void theRunFolderIsTheUsersOnly()
    {
        // Under this mask new folders would get 0755 and new files 0644, so the stricter modes
        // checked below can come just from the run itself. The old mask is put back before the
        // checks, which may leave the test early.
        const mode_t before = ::umask(022);
        const QList<QUrl> outputs = runTool(QStringLiteral("mute-video"), { m_clip });
        ::umask(before);
        QCOMPARE(outputs.size(), 1);
        const QString out = outputs.first().toLocalFile();
        struct stat folder { };
        struct stat file { };
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(out).absolutePath()).constData(), &folder), 0);
        QCOMPARE(::stat(QFile::encodeName(out).constData(), &file), 0);
        // The mask with 0777 drops the bits that tell the file type, which st_mode carries as
        // well.
        QCOMPARE(folder.st_mode & 0777, mode_t(0700));
        QCOMPARE(file.st_mode & 0777, mode_t(0600));
        QDir(QFileInfo(out).absolutePath()).removeRecursively();
    }

    void muteKeepsEveryPicture()
    {
        ClipSpec spec;
        spec.seconds = 1;
        spec.rotation = 90;
        spec.secondVideo = true;
        const QString file = path(QStringLiteral("two.mov"));
        Fixtures::makeClip(file, spec);
        // Checks the fixture first: if the second picture had not been written, its loss in the
        // result could not be noticed.
        QCOMPARE(Fixtures::probe(file).videoStreams, 2);
        const QList<QUrl> outputs = runTool(QStringLiteral("mute-video"), { file });
        const Fixtures::Probe probe = Fixtures::probe(outputs.first().toLocalFile());
        QCOMPARE(probe.videoStreams, 2);
        QCOMPARE(probe.audioStreams, 0);
        QCOMPARE(std::abs(probe.rotation), 90.0);
        QDir(QFileInfo(outputs.first().toLocalFile()).absolutePath()).removeRecursively();
    }

    void trim_data()
    {
        QTest::addColumn<Options>("values");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("bframes");
        // A copied range keeps the source's 44.1 kHz sound; an encoded one has 48 kHz.
        QTest::addColumn<bool>("copied");
        // The clip has a key frame every 30 frames at 30 fps, so at 0, 1 and 2 s. A cut that
        // starts on one can be copied.
        QTest::newRow("on a key frame") << Options { { "startSec", "1" }, { "endSec", "2" } } << 1.0 << false << true;
        QTest::newRow("between key frames")
            << Options { { "startSec", "0.5" }, { "endSec", "1.7" } } << 1.2 << false << false;
        // The start moves to 0, but the end stays at 1, so one second is left rather than two.
        QTest::newRow("negative start counts as 0")
            << Options { { "startSec", "-1" }, { "endSec", "1" } } << 1.0 << false << true;
        // The text does not read as a number because of the comma, and is treated as 0 and not as
        // 1 or 1000.
        QTest::newRow("a start with a group separator counts as 0")
            << Options { { "startSec", "1,000" }, { "endSec", "1" } } << 1.0 << false << true;
        // The end is held at the clip's 3 s, which leaves 3 - 2 = 1 s.
        QTest::newRow("end beyond the file")
            << Options { { "startSec", "2" }, { "endSec", "99" } } << 1.0 << false << true;
        // The default range of 10 s is longer than the clip, so all 3 s remain.
        QTest::newRow("no values keep the first 10 s") << Options() << 3.0 << false << true;
        // The start is on a key frame, yet with reordered frames and an end at 2.5 s the result is
        // expected to be encoded.
        QTest::newRow("reordered frames, key frame cut")
            << Options { { "startSec", "1" }, { "endSec", "2.5" } } << 1.5 << true << false;
        QTest::newRow("reordered frames, cut between key frames")
            << Options { { "startSec", "0.4" }, { "endSec", "1.5" } } << 1.1 << true << false;
    }
    void trim()
    {
        QFETCH(Options, values);
        QFETCH(double, duration);
        QFETCH(bool, bframes);
        QFETCH(bool, copied);
        QString input = m_clip;
        if (bframes) {
            // A name of its own, because m_clip has no reordered frames. It is made by the first
            // row that needs it.
            input = path(QStringLiteral("reordered.mp4"));
            if (!QFileInfo::exists(input)) {
                ClipSpec spec;
                spec.bframes = true;
                Fixtures::makeClip(input, spec);
            }
        }
        const QList<QUrl> outputs = runTool(QStringLiteral("trim-video"), { input }, values);
        const QString out = outputs.first().toLocalFile();
        // completeBaseName drops the last suffix alone, so the expected name follows from the
        // input of the row.
        QCOMPARE(QFileInfo(out).fileName(), QFileInfo(input).completeBaseName() + QStringLiteral("-trimmed.mp4"));
        const Fixtures::Probe probe = Fixtures::probe(out);
        QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
        QCOMPARE(probe.audioStreams, 1);
        // The sound's rate is what tells the two paths apart, since both give H.264 pictures of
        // the same length.
        QCOMPARE(probe.audioRate, copied ? 44100 : 48000);
        QVERIFY2(std::abs(probe.videoDuration - duration) <= 1.0 / 30 + 1e-6,
                 qPrintable(QString::number(probe.videoDuration)));
        QDir(QFileInfo(out).absolutePath()).removeRecursively();
    }

    // The encoder takes even sides only: an encoded cut loses the odd last row and
    // column instead of stretching the picture over one more; a copied cut keeps them.
    void trimKeepsOddSides_data()
    {
        QTest::addColumn<Options>("values");
        QTest::addColumn<QSize>("size");
        QTest::newRow("encoded between key frames")
            << Options { { "startSec", "0.5" }, { "endSec", "1.5" } } << QSize(160, 120);
        QTest::newRow("copied from a key frame")
            << Options { { "startSec", "1" }, { "endSec", "2" } } << QSize(161, 121);
    }
    void trimKeepsOddSides()
    {
        QFETCH(Options, values);
        QFETCH(QSize, size);
        ClipSpec spec;
        // Odd sides make makeClip choose 4:4:4 colour, so the source really holds 161 × 121.
        spec.width = 161;
        spec.height = 121;
        const QString input = clipOnce(QStringLiteral("odd.mp4"), spec);
        const QList<QUrl> outputs = runTool(QStringLiteral("trim-video"), { input }, values);
        const QString out = outputs.first().toLocalFile();
        QCOMPARE(Fixtures::probe(out).size, size);
        QDir(QFileInfo(out).absolutePath()).removeRecursively();
    }

    void trimTransportStream_data()
    {
        QTest::addColumn<Options>("values");
        QTest::addColumn<bool>("bframes");
        QTest::addColumn<int>("frames");
        // The range is 1.2 s long: 1.2 * 30 = 36 frames.
        QTest::newRow("between key frames") << Options { { "startSec", "0.5" }, { "endSec", "1.7" } } << false << 36;
        QTest::newRow("reordered frames, between key frames")
            << Options { { "startSec", "0.5" }, { "endSec", "1.7" } } << true << 36;
        // From 1 s to the end at 3 s: 2 * 30 = 60 frames.
        QTest::newRow("reordered frames, key frame to the end")
            << Options { { "startSec", "1" }, { "endSec", "99" } } << true << 60;
    }
    void trimTransportStream()
    {
        // Camcorder files are MPEG transport streams, where a seek lands near the time
        // asked for rather than on a key frame before it.
        QFETCH(Options, values);
        QFETCH(bool, bframes);
        QFETCH(int, frames);
        // The two variants are kept under separate names, since an existing file is reused without
        // a look at its content.
        const QString input = path(bframes ? QStringLiteral("reordered.ts") : QStringLiteral("plain.ts"));
        if (!QFileInfo::exists(input)) {
            ClipSpec spec;
            spec.bframes = bframes;
            spec.videoBitRate = 1500000;
            Fixtures::makeClip(input, spec);
        }
        const QList<QUrl> outputs = runTool(QStringLiteral("trim-video"), { input }, values);
        const Fixtures::Probe probe = Fixtures::probe(outputs.first().toLocalFile());
        // The exact count shows that frames before the start, which have to be decoded to reach
        // it, are neither kept nor cost a frame of the range.
        QCOMPARE(probe.shownFrames, frames);
        QVERIFY2(std::abs(probe.videoDuration - frames / 30.0) <= 1.0 / 30 + 1e-6,
                 qPrintable(QString::number(probe.videoDuration)));
        QDir(QFileInfo(outputs.first().toLocalFile()).absolutePath()).removeRecursively();
    }

    void copyStartsAtTheBeginning_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("audio");
        QTest::newRow("convert") << "mov-to-mp4" << true;
        QTest::newRow("mute") << "mute-video" << false;
    }
    void copyStartsAtTheBeginning()
    {
        // A camcorder's stream whose clock stood at 10 s when it began recording.
        QFETCH(QString, slug);
        QFETCH(bool, audio);
        ClipSpec spec;
        spec.startSeconds = 10;
        const QString input = clipOnce(QStringLiteral("late.ts"), spec);
        const QList<QUrl> outputs = runTool(slug, { input });
        const Fixtures::Probe probe = Fixtures::probe(outputs.first().toLocalFile());
        QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
        QCOMPARE(probe.audioStreams, audio ? 1 : 0);
        // The streams were copied, not encoded again.
        if (audio)
            QCOMPARE(probe.audioRate, 44100);
        QCOMPARE(probe.shownFrames, 90);
        // The result must begin near zero; a lead of 10 s carried over from the source's clock
        // would bring the length to about 13 s.
        QVERIFY2(probe.duration > 2.9 && probe.duration < 3.1, qPrintable(QString::number(probe.duration)));
        QDir(QFileInfo(outputs.first().toLocalFile()).absolutePath()).removeRecursively();
    }

    // An MPEG program stream names its streams only as their packets come: a sound
    // that begins part-way through is not among those the file showed when it was
    // opened. Each tool makes its result of the picture all the same.
    void soundThatBeginsLate_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<Options>("values");
        QTest::addColumn<double>("duration");
        QTest::newRow("compress") << "compress-video" << Options() << 15.0;
        QTest::newRow("convert") << "mov-to-mp4" << Options() << 15.0;
        QTest::newRow("mute") << "mute-video" << Options() << 15.0;
        // The range spans the whole of the sound, which lies between 7 and 9 s.
        QTest::newRow("trim from the start")
            << "trim-video" << Options { { "startSec", "0" }, { "endSec", "12" } } << 12.0;
        // A cut that begins while the sound plays.
        QTest::newRow("trim within the sound")
            << "trim-video" << Options { { "startSec", "8" }, { "endSec", "10" } } << 2.0;
    }
    void soundThatBeginsLate()
    {
        QFETCH(QString, slug);
        QFETCH(Options, values);
        QFETCH(double, duration);
        ClipSpec spec;
        // Large enough per second that what the opening reads of the file's start and
        // end leaves the sound out.
        spec.seconds = 15;
        spec.videoBitRate = 1000000;
        spec.videoEncoder = "mpeg2video";
        // Two seconds of sound that begin at 7 s of 15, so the picture runs alone before and after
        // it.
        spec.audioParts = { { "mp2", 48000, 2, 2 } };
        spec.soundStartSeconds = 7;
        const QString out = outputOrFail(slug, clipOnce(QStringLiteral("late sound.vob"), spec), values);
        // The failure has already been recorded by outputOrFail; going on would probe an empty
        // path.
        if (out.isEmpty())
            return;
        const Fixtures::Probe probe = Fixtures::probe(out);
        // The checks are about the picture alone; whether the result holds the sound is left open.
        QCOMPARE(probe.videoStreams, 1);
        QVERIFY2(std::abs(probe.videoDuration - duration) <= 1.0 / 30 + 1e-6,
                 qPrintable(QString::number(probe.videoDuration)));
        QDir(QFileInfo(out).absolutePath()).removeRecursively();
    }

    // Time stamps far from zero, or streams that begin far apart (a camera's clock, a
    // crafted file): each tool makes its result from what lies in the picture's time,
    // and no count of samples or frames computed from them wraps.
    void extremeTimestamps_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<Options>("values");
        QTest::addColumn<double>("duration");
        // The whole result's length: a copy keeps the streams where they lie in time.
        QTest::addColumn<double>("length");
        const Options cut { { "startSec", "0.5" }, { "endSec", "2" } };
        const QList<std::pair<const char *, Options>> tools {
            { "compress-video", Options() },
            { "mov-to-mp4", Options() },
            { "mute-video", Options() },
            { "trim-video", cut },
        };
        // Three clips by four tools make twelve rows, with the name of the clip choosing how the
        // test builds it.
        for (const char *clip : { "sound a day before.mkv", "from 1000 s.mkv", "from 1000 s.mp4" }) {
            for (const auto &[slug, values] : tools) {
                const double duration = values.isEmpty() ? 3.0 : 1.5;
                // The one combination whose result is long: converting copies both streams, so the
                // gap between sound and picture remains. Its length is about 89061.8 + 3 = 89064.8
                // s.
                const bool wholeCopy = QLatin1String(slug) == QLatin1String("mov-to-mp4")
                    && QLatin1String(clip).startsWith(QLatin1String("sound"));
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(clip), QLatin1String(slug))))
                    << QString::fromLatin1(clip) << QString::fromLatin1(slug) << values << duration
                    << (wholeCopy ? 89061.8 + duration : duration);
            }
        }
        // Without a cap from the source's rate, whatever that rate reads.
        QTest::newRow("sound a day before.mkv, compress-video at high quality")
            << "sound a day before.mkv"
            << "compress-video" << Options { { "vquality", "high" }, { "maxHeight", "0" } } << 3.0 << 3.0;
        // Both values are valid doubles but far beyond what a 64-bit integer holds, so they must
        // be held to the file's range before any conversion to a time stamp.
        QTest::newRow("trim from far before to far after the file")
            << "from 1000 s.mp4"
            << "trim-video" << Options { { "startSec", "-1e308" }, { "endSec", "1e308" } } << 3.0 << 3.0;
    }
    void extremeTimestamps()
    {
        QFETCH(QString, clip);
        QFETCH(QString, slug);
        QFETCH(Options, values);
        QFETCH(double, duration);
        QFETCH(double, length);
        ClipSpec spec;
        spec.videoBitRate = 1500000;
        if (clip.startsWith(QLatin1String("sound a day before"))) {
            // The picture begins 24.7 hours after the 48 kHz sound, more samples than
            // 32 bits count.
            spec.pictureStartSeconds = 89061.82;
            // At 48 kHz, 89061.82 s is 4274967360 samples, while a signed 32-bit count ends at
            // 2147483647.
            spec.audioParts = { { "aac", 48000, 2, 3 } };
        } else {
            spec.startSeconds = 1000;
        }
        const QString out = outputOrFail(slug, clipOnce(clip, spec), values);
        if (out.isEmpty())
            return;
        const Fixtures::Probe probe = Fixtures::probe(out);
        QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
        QVERIFY2(std::abs(probe.videoDuration - duration) <= 1.0 / 30 + 1e-6,
                 qPrintable(QString::number(probe.videoDuration)));
        // The leeway is wider than for the picture, as the whole length also depends on where the
        // sound begins and ends.
        QVERIFY2(std::abs(probe.duration - length) < 0.5, qPrintable(QString::number(probe.duration, 'f', 2)));
        QDir(QFileInfo(out).absolutePath()).removeRecursively();
    }

    void failures_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("input");
        QTest::addColumn<Options>("values");
        QTest::addColumn<QString>("code");
        QTest::newRow("undecodable video") << "compress-video"
                                           << "garbage.avi" << Options() << "videoCodec";
        // The file is readable but has no picture, which must be told apart from damage.
        QTest::newRow("sound only") << "mute-video"
                                    << "tone.wav" << Options() << "noVideo";
        // Together with the next row this fixes the order of the checks: a missing picture is
        // reported before an unknown tool.
        QTest::newRow("sound only, unknown tool") << "blur-video"
                                                  << "tone.wav" << Options() << "noVideo";
        QTest::newRow("unknown tool") << "blur-video"
                                      << "clip.mp4" << Options() << "unknownTool";
        // The clip ends at 3 s, so a start at exactly 3 leaves nothing to keep.
        QTest::newRow("start at the end")
            << "trim-video"
            << "clip.mp4" << Options { { "startSec", "3" }, { "endSec", "9" } } << "range";
        QTest::newRow("empty range") << "trim-video"
                                     << "clip.mp4" << Options { { "startSec", "5" }, { "endSec", "5" } } << "range";
        // The start counts as 0, but the end still lies before it, so the range is empty.
        QTest::newRow("range wholly before the start")
            << "trim-video"
            << "clip.mp4" << Options { { "startSec", "-5" }, { "endSec", "-1" } } << "range";
        // Qt reads this text as a number, the special value NaN. Comparisons with it are false, so
        // it needs a check of its own, and is not treated as 0 like text that does not parse.
        QTest::newRow("nan start") << "trim-video"
                                   << "clip.mp4" << Options { { "startSec", "nan" } } << "range";
    }
    void failures()
    {
        QFETCH(QString, slug);
        QFETCH(QString, input);
        QFETCH(Options, values);
        QFETCH(QString, code);
        // Both special inputs are made together, so this file's presence stands for the tone as
        // well.
        if (!QFileInfo::exists(path(QStringLiteral("garbage.avi")))) {
            ClipSpec garbage;
            garbage.garbageVideo = true;
            garbage.seconds = 1;
            Fixtures::makeClip(path(QStringLiteral("garbage.avi")), garbage);
            Fixtures::makeTone(path(QStringLiteral("tone.wav")), 1);
        }
        const QStringList before = nativeFolders();
        try {
            runTool(slug, { path(input) }, values);
            QFAIL("the run did not fail");
        } catch (const APIError &error) {
            QCOMPARE(error.kind(), APIError::Kind::tool);
            // The code is compared as well as the kind, since all these failures share the kind
            // and differ just in the code.
            QCOMPARE(error.code(), code);
        }
        // A failed run leaves no temporary folder behind.
        QCOMPARE(nativeFolders(), before);
    }

    // A file cut short (a download or a copy that stopped) opens, but its last part
    // is gone: no tool passes off what is left as its result.
    void truncatedFileFailsAsDamaged_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<Options>("values");
        QTest::addColumn<qint64>("cut");
        // In the last column 0 cuts at two thirds of the file, and 1 moves that point back to the
        // end of a packet.
        QTest::newRow("mute, cut inside a picture") << "mute-video" << Options() << qint64(0);
        QTest::newRow("mute, cut between samples") << "mute-video" << Options() << qint64(1);
        QTest::newRow("convert") << "mov-to-mp4" << Options() << qint64(0);
        QTest::newRow("compress") << "compress-video" << Options() << qint64(0);
        // The range reaches to 3 s, beyond what the shortened file still holds, so the loss
        // concerns this cut.
        QTest::newRow("trim across the cut")
            << "trim-video" << Options { { "startSec", "0.5" }, { "endSec", "3" } } << qint64(0);
    }
    void truncatedFileFailsAsDamaged()
    {
        QFETCH(QString, slug);
        QFETCH(Options, values);
        QFETCH(qint64, cut);
        ClipSpec spec;
        // With the index at the front the shortened file still opens and promises all 3 s, which
        // is the case under test. With the index at the end, the cut would remove it.
        spec.fastStart = true;
        spec.videoBitRate = 1500000;
        const QString whole = clipOnce(QStringLiteral("faststart.mp4"), spec);
        // Each row works on a file named after its tag, so the shared whole clip stays intact.
        const QString input = path(QStringLiteral("cut-%1.mp4").arg(QTest::currentDataTag()).replace(u',', u'-'));
        // QFile::copy does not overwrite, so a leftover would make it fail.
        QFile::remove(input);
        QVERIFY(QFile::copy(whole, input));
        QFile file(input);
        // Opening for reading and writing keeps the content; opening for writing alone would empty
        // the file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Two thirds in: within a packet of the picture, or (for "between samples")
        // at the end of the last packet wholly before that point.
        qint64 at = file.size() * 2 / 3;
        // Read from the whole clip, whose byte positions are the same as in the copy.
        if (cut == 1)
            at = Fixtures::lastPacketEndBefore(whole, at);
        // The test for a positive value also stops at the -1 that means no packet ended before the
        // point.
        QVERIFY(at > 0 && file.resize(at));
        file.close();

        failsAsDamaged(slug, input, values);
    }

    // Damage inside a file (bytes a disk or a transfer spoilt) or a cut in a container
    // without an index opens and mostly plays: no tool passes off a result with frames
    // or sound missing, or with the damage carried into it.
    void damagedFileFailsAsDamaged_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<Options>("values");
        const QList<std::pair<const char *, Options>> tools {
            { "compress-video", Options() },
            { "mov-to-mp4", Options() },
            { "mute-video", Options() },
            { "trim-video", Options { { "startSec", "0" }, { "endSec", "3" } } },
            { "trim-video", Options { { "startSec", "0.5" }, { "endSec", "3" } } },
        };
        // Five kinds of damage by five runs make 25 rows.
        const QList<std::pair<const char *, const char *>> cases {
            { "mp4", "packet" }, { "mkv", "packet" }, { "mkv", "stretch" }, { "mkv", "cut" }, { "avi", "cut" },
        };
        for (const auto &[container, damage] : cases) {
            for (const auto &[slug, values] : tools) {
                // The start is part of the tag because two rows use the trim tool and would
                // otherwise share a name. The other tools have no start, and trimmed removes the
                // space that this leaves.
                const QString tag = QStringLiteral("%1 %2, %3 %4")
                                        .arg(QLatin1String(container), QLatin1String(damage), QLatin1String(slug),
                                             values.value(QStringLiteral("startSec")));
                QTest::newRow(qPrintable(tag.trimmed()))
                    << QString::fromLatin1(container) << QString::fromLatin1(damage) << QString::fromLatin1(slug)
                    << values;
            }
        }
    }
    void damagedFileFailsAsDamaged()
    {
        QFETCH(QString, container);
        QFETCH(QString, damage);
        QFETCH(QString, slug);
        QFETCH(Options, values);
        ClipSpec spec;
        spec.videoBitRate = 1500000;
        const QString whole = clipOnce(QStringLiteral("whole.") + container, spec);
        // One name per container, made anew for each row from the whole clip.
        const QString input = path(QStringLiteral("damaged.") + container);
        QFile::remove(input);
        QVERIFY(QFile::copy(whole, input));
        QFile file(input);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A fixed seed gives the same noise in every run, so a failure can be repeated.
        QRandomGenerator noise(25);
        // Overwrites bytes in place, so the file's length and the positions after the damage do
        // not move. Returns false when the seek fails or fewer bytes are written.
        const auto spoil = [&file, &noise](qint64 at, qint64 length) {
            QByteArray bytes(length, Qt::Uninitialized);
            for (char &byte : bytes)
                byte = char(noise.bounded(256));
            return file.seek(at) && file.write(bytes) == length;
        };
        if (damage == QLatin1String("packet")) {
            // The middle of one picture's data: the container reads on, only the
            // decoder can tell.
            const Fixtures::Span packet = Fixtures::middleVideoPacket(whole);
            QVERIFY(packet.size > 0);
            // Spoils the middle half and leaves the packet's start intact: one at 1000 of 400
            // bytes is overwritten from 1100 to 1299.
            QVERIFY(spoil(packet.pos + packet.size / 4, packet.size / 2));
        } else if (damage == QLatin1String("stretch")) {
            // Wide enough to destroy the container's own structure along with packets of both
            // picture and sound.
            QVERIFY(spoil(file.size() / 2, 32 * 1024));
        } else {
            QVERIFY(file.resize(file.size() * 2 / 3));
        }
        // Closing writes the buffered bytes to disk, which has to happen before the run opens the
        // file.
        file.close();

        failsAsDamaged(slug, input, values);
    }

    // A file the libraries cannot open as any video is the file's fault, with a code the
    // runner knows: no error report, and no upload to a server that could not read it
    // either.
    void unreadableFile()
    {
        QFile file(path(QStringLiteral("notes.mp4")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("these are not frames");
        file.close();
        try {
            runTool(QStringLiteral("mute-video"), { file.fileName() });
            QFAIL("the run did not fail");
        } catch (const APIError &error) {
            QCOMPARE(error.kind(), APIError::Kind::tool);
            // The same code as for a damaged video, although this file never was one.
            QCOMPARE(error.code(), QStringLiteral("corrupt"));
        }
    }

    // Pictures as small, or as slow, as a video comes: the encoder is asked for a rate
    // it takes, and nothing is sent elsewhere for it.
    void smallPictures_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("fps");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QSize>("size");
        QTest::newRow("16 × 16") << 16 << 16 << 30 << 3.0 << QSize(16, 16);
        // A side of 1 has to grow to 2, as the encoder needs even sides and 0 is no size; the row
        // with 3 goes down to 2 instead.
        QTest::newRow("1 × 1") << 1 << 1 << 30 << 1.0 << QSize(2, 2);
        QTest::newRow("2 × 2") << 2 << 2 << 30 << 1.0 << QSize(2, 2);
        QTest::newRow("3 × 3") << 3 << 3 << 30 << 1.0 << QSize(2, 2);
        // Just 3600 frames of 256 pixels, so the length is extreme while the work stays small.
        QTest::newRow("an hour at one frame a second") << 16 << 16 << 1 << 3600.0 << QSize(16, 16);
    }
    void smallPictures()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, fps);
        QFETCH(double, seconds);
        QFETCH(QSize, size);
        ClipSpec spec;
        spec.width = width;
        spec.height = height;
        spec.fps = fps;
        spec.seconds = seconds;
        // A key frame each second whatever the rate; at one frame a second each frame is one.
        spec.gop = fps;
        spec.audio = false;
        // The rate is part of the name because two rows have the same 16 × 16 size.
        const QString input = path(QStringLiteral("small-%1x%2-%3.mkv").arg(width).arg(height).arg(fps));
        Fixtures::makeClip(input, spec);
        QList<QUrl> outputs;
        try {
            // Two inputs, so that the result comes back whatever its size.
            outputs = runTool(QStringLiteral("compress-video"), { input, input });
        } catch (const APIError &error) {
            QFAIL(qPrintable(QStringLiteral("failed with %1").arg(error.code())));
        }
        const Fixtures::Probe probe = Fixtures::probe(outputs.first().toLocalFile());
        QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
        QCOMPARE(probe.size, size);
        // One frame of leeway, measured at the row's own rate: a full second at 1 fps.
        QVERIFY2(std::abs(probe.videoDuration - seconds) <= 1.0 / fps + 1e-6,
                 qPrintable(QString::number(probe.videoDuration)));
        QDir(QFileInfo(outputs.first().toLocalFile()).absolutePath()).removeRecursively();
    }

    // An input whose name takes all the room a name has still gets its result, under a
    // name cut like every other result's.
    void longNameIsCut()
    {
        // 251 letters and the four of ".mov" make 255 bytes, the longest name that common file
        // systems take.
        const QString stem(251, QLatin1Char('v'));
        const QString input = path(stem + QStringLiteral(".mov"));
        QCOMPARE(QFile::encodeName(QFileInfo(input).fileName()).size(), 255);
        QVERIFY(QFile::copy(m_clip, input));
        QList<QUrl> outputs;
        try {
            // Given twice so that the second result needs a number, which also has to fit into the
            // full name.
            outputs = runTool(QStringLiteral("mute-video"), { input, input });
        } catch (const APIError &error) {
            QFAIL(qPrintable(QStringLiteral("failed with %1").arg(error.code())));
        }
        QCOMPARE(outputs.size(), 2);
        const QString first = QFileInfo(outputs.at(0).toLocalFile()).fileName();
        const QString second = QFileInfo(outputs.at(1).toLocalFile()).fileName();
        // The suffix gets what room is left: 255 - 4 - 251 = 0 characters, so it vanishes and the
        // stem stays whole.
        QCOMPARE(first, stem + QStringLiteral("-muted").left(255 - 4 - stem.size()) + QStringLiteral(".mp4"));
        // The number must survive the cut, so the stem gives way: 249 letters, " 2" and ".mp4"
        // make 255 again.
        QCOMPARE(second, stem.left(255 - 4 - 2) + QStringLiteral(" 2.mp4"));
        for (const QUrl &url : outputs)
            QCOMPARE(Fixtures::probe(url.toLocalFile()).videoCodec, QStringLiteral("h264"));
        QDir(QFileInfo(outputs.first().toLocalFile()).absolutePath()).removeRecursively();
    }

    void playlistIsNotFollowed()
    {
        // A playlist under a video's name would have the libraries read the file it names.
        QFile playlist(path(QStringLiteral("list.mp4")));
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        // The playlist is well formed and names a clip that exists, so following it would give a
        // normal result and the test would fail at the QFAIL below.
        playlist.write("#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\n" + QFile::encodeName(m_clip)
                       + "\n#EXT-X-ENDLIST\n");
        playlist.close();
        try {
            runTool(QStringLiteral("mute-video"), { playlist.fileName() });
            QFAIL("the playlist was read");
        } catch (const APIError &error) {
            QCOMPARE(error.code(), QStringLiteral("corrupt"));
        }
    }

    void noInputs()
    {
        const QStringList before = nativeFolders();
        // The tool is unknown, but without inputs the run ends with an empty list before that
        // matters, and makes no folder.
        QCOMPARE(runTool(QStringLiteral("blur-video"), {}), QList<QUrl>());
        QCOMPARE(nativeFolders(), before);
    }

    void cancelMidEncode()
    {
        ClipSpec big;
        // Large frames, and two inputs, keep the encoder busy long enough for the cancel to arrive
        // while it works.
        big.width = 1280;
        big.height = 720;
        big.seconds = 4;
        big.audio = false;
        const QString file = path(QStringLiteral("big.mp4"));
        Fixtures::makeClip(file, big);
        const QStringList before = nativeFolders();
        const QString id = QStringLiteral("job-1");
        // The callback holds this by reference, which is sound because runTool does not return
        // before the run has ended.
        int reports = 0;
        // The first progress report shows the encode loop is running; the cancel comes then.
        const auto progress = [&reports, id](double) {
            // Cancels on the first report alone; later ones, which may still arrive before the run
            // stops, are just counted.
            if (reports++ == 0)
                NativeVideo::cancel(id);
        };
        try {
            runTool(QStringLiteral("compress-video"), { file, file }, { { "vquality", "high" }, { "maxHeight", "0" } },
                    progress, id);
            QFAIL("the run was not cancelled");
        } catch (const NativeVideo::Cancelled &) {
        }
        // Without a report there would have been no cancel, so this proves that the run was
        // stopped from inside the encoding.
        QVERIFY(reports >= 1);
        // A cancelled run has to clean up just like a failed one, including what the interrupted
        // file had written.
        QCOMPARE(nativeFolders(), before);
        // The id is free again: cancelling it now touches nothing.
        NativeVideo::cancel(id);
    }
};

// The class is declared in this source file and not in a header, so the code moc generates for it
// has to be included after it.
LUMARO_TEST_MAIN(NativeVideoTest)
#include "nativevideotest.moc"
