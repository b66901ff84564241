/*
 * Checks picture sizes, bit rates, frame times and transcoded sound with data-driven tests: QtTest
 * runs a slot once for each row set up by the slot of the same name ending in _data. The first
 * three pairs compare the result of one call with the value in the row. The last pair writes a
 * real clip into the temporary directory, transcodes it and probes the file that comes out. The
 * value types in a row have to match its columns exactly, hence the qint64(...) casts.
 */
#include "videoencode.h"
#include "mediafixtures.h"
#include "testenv.h"

#include <QTemporaryDir>

#include <limits>
#include <optional>
#include <vector>

// QtTest stores column values through Qt's meta-type system, so these types are registered here,
// at global scope and ahead of the addColumn calls that use them.
Q_DECLARE_METATYPE(std::vector<Fixtures::AudioPart>)
Q_DECLARE_METATYPE(std::optional<Media::TimeRange>)
Q_DECLARE_METATYPE(std::optional<qint64>)

// The encoder's picture size and bit rate rules, shared by the transcoder and the size
// estimate.
class VideoEncodeTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void outputSize_data()
    {
        QTest::addColumn<QSizeF>("natural");
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1080p to 720p") << QSizeF(1920, 1080) << 0 << 720 << QSize(1280, 720);
        // The limit applies to the picture as seen, while the result keeps the stored orientation.
        // Turned, 1920 × 1080 stands 1920 high, so the scale is 720 / 1920 = 0.375: the width
        // becomes 720 and the height 405, which goes up to the even 406.
        QTest::newRow("quarter turn") << QSizeF(1920, 1080) << 90 << 720 << QSize(720, 406);
        QTest::newRow("height equal to the limit") << QSizeF(1280, 720) << 0 << 720 << QSize(1280, 720);
        QTest::newRow("no limit") << QSizeF(1920, 1080) << 0 << 0 << QSize(1920, 1080);
        QTest::newRow("negative limit") << QSizeF(1920, 1080) << 0 << -5 << QSize(1920, 1080);
        // Trimming 1 to an even number would give 0, so a side never falls below 2 here.
        QTest::newRow("one pixel") << QSizeF(1, 1) << 0 << 0 << QSize(2, 2);
        // The encoder takes even sides only: a picture kept at its size loses its last
        // odd row and column rather than being stretched over one more.
        QTest::newRow("odd sides") << QSizeF(1921, 1081) << 0 << 0 << QSize(1920, 1080);
        QTest::newRow("odd sides turned") << QSizeF(161, 121) << 90 << 0 << QSize(160, 120);
        // The height equals the limit, so nothing is scaled and the odd row and column are trimmed
        // as without a limit.
        QTest::newRow("odd sides within the limit") << QSizeF(1921, 1081) << 0 << 1081 << QSize(1920, 1080);
    }
    void outputSize()
    {
        QFETCH(QSizeF, natural);
        QFETCH(int, turn);
        QFETCH(int, maxHeight);
        QFETCH(QSize, size);
        QCOMPARE(Media::outputSize(natural, QTransform().rotate(turn), maxHeight), size);
    }

    void bitRate_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<double>("dataRate");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<qint64>("rate");
        // 30 × 921,600 × 0.07 = 1,935,360, capped at 80 % of 2,000,000.
        QTest::newRow("medium, capped") << 30.0 << 2000000.0 << "medium" << 720 << qint64(1600000);
        // A data rate of 0 means unknown. Taking 80 % of it as a cap would leave no bits at all.
        QTest::newRow("no source rate, no cap") << 30.0 << 0.0 << "medium" << 720 << qint64(1935360);
        // High counts 0.1 bit per pixel: 30 × 921,600 × 0.1 = 2,764,800, which the cap brings down
        // to 1,600,000.
        QTest::newRow("high with a limit is capped") << 30.0 << 2000000.0 << "high" << 720 << qint64(1600000);
        QTest::newRow("high without a limit is not") << 30.0 << 2000000.0 << "high" << 0 << qint64(2764800);
        // Low counts 0.045 bit per pixel: 30 × 921,600 × 0.045 = 1,244,160. A frame rate used as 0
        // would make the product 0.
        QTest::newRow("unknown frame rate counts as 30") << 0.0 << 0.0 << "low" << 720 << qint64(1244160);
        // 25 × 921,600 × 0.07 = 1,612,800, the medium factor at the clip's own frame rate.
        QTest::newRow("unknown words are medium") << 25.0 << 0.0 << "best" << 720 << qint64(1612800);
    }
    void bitRate()
    {
        QFETCH(double, fps);
        QFETCH(double, dataRate);
        QFETCH(QString, quality);
        QFETCH(int, maxHeight);
        QFETCH(qint64, rate);
        Media::VideoFacts facts;
        facts.natural = QSizeF(1280, 720);
        facts.fps = fps;
        facts.dataRate = dataRate;
        QCOMPARE(Media::videoBitRate(facts, QSize(1280, 720), quality, maxHeight), rate);
    }

    // A picture without a time stamp follows the one before it; a file whose pictures
    // stand near the end of what 64 bits count is damaged, not a reason to wrap.
    void followingFrameTime_data()
    {
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        // A quarter of the 64-bit range is the last time accepted; the rows below stand on it,
        // just before it and past it.
        constexpr qint64 farthest = most / 4;
        QTest::addColumn<qint64>("last");
        QTest::addColumn<qint64>("step");
        // None: the file is damaged.
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("one frame on") << qint64(3000) << qint64(1001) << std::optional<qint64>(4001);
        QTest::newRow("from far before the start") << -farthest << qint64(1) << std::optional<qint64>(-farthest + 1);
        QTest::newRow("up to the farthest time") << farthest - 1 << qint64(1) << std::optional<qint64>(farthest);
        QTest::newRow("past the farthest time") << farthest << qint64(1) << std::optional<qint64>();
        // Adding these two would overflow a signed 64-bit integer, which is undefined in C++, so
        // the sum cannot be formed first and checked afterwards.
        QTest::newRow("past what 64 bits count") << most - 10 << farthest << std::optional<qint64>();
        QTest::newRow("at the end of 64 bits") << most << qint64(1) << std::optional<qint64>();
    }
    void followingFrameTime()
    {
        QFETCH(qint64, last);
        QFETCH(qint64, step);
        QFETCH(std::optional<qint64>, expected);
        // Stays empty when the call throws, so the comparison at the end covers both outcomes: a
        // row that expects a time fails on an exception, and a row that expects none fails on a
        // returned value.
        std::optional<qint64> time;
        try {
            time = Media::followingFrameTime(last, step);
        } catch (const Media::Failure &failure) {
            QCOMPARE(failure.code(), QStringLiteral("corrupt"));
        }
        QCOMPARE(time, expected);
    }

    // A broadcast recording changes its sound mid-way; the encode follows each part
    // at its own speed into 48 kHz stereo, whole or cut.
    void soundThatChangesMidStream_data()
    {
        using Fixtures::AudioPart;
        QTest::addColumn<std::vector<AudioPart>>("parts");
        QTest::addColumn<std::optional<Media::TimeRange>>("range");
        QTest::addColumn<double>("expected");
        // Each pair of parts lasts 1.5 + 1.5 = 3 seconds, the length expected of an uncut encode.
        const std::vector<AudioPart> stereoToMono { { "mp2", 48000, 2, 1.5 }, { "mp2", 48000, 1, 1.5 } };
        const std::vector<AudioPart> surroundToStereo { { "ac3", 48000, 6, 1.5 }, { "ac3", 48000, 2, 1.5 } };
        const std::vector<AudioPart> surroundToMono { { "ac3", 48000, 6, 1.5 }, { "ac3", 48000, 1, 1.5 } };
        const std::vector<AudioPart> slower { { "mp2", 48000, 2, 1.5 }, { "mp2", 22050, 1, 1.5 } };
        QTest::newRow("stereo to mono") << stereoToMono << std::optional<Media::TimeRange>() << 3.0;
        QTest::newRow("5.1 to stereo") << surroundToStereo << std::optional<Media::TimeRange>() << 3.0;
        QTest::newRow("5.1 to mono") << surroundToMono << std::optional<Media::TimeRange>() << 3.0;
        QTest::newRow("48 kHz to 22.05 kHz") << slower << std::optional<Media::TimeRange>() << 3.0;
        // The cut takes the last second of the first part and the first second of the second, so
        // 2.5 - 0.5 = 2 seconds remain.
        QTest::newRow("48 kHz to 22.05 kHz, cut across the change")
            << slower << std::optional<Media::TimeRange>(Media::TimeRange { 0.5, 2.5 }) << 2.0;
    }
    void soundThatChangesMidStream()
    {
        QFETCH(std::vector<Fixtures::AudioPart>, parts);
        QFETCH(std::optional<Media::TimeRange>, range);
        QFETCH(double, expected);
        Fixtures::ClipSpec spec;
        spec.seconds = 3;
        spec.audioParts = parts;
        // The row's name becomes the file name, which keeps the rows apart in the shared
        // directory. Row names therefore have to differ and must not contain a slash.
        const QString input = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".ts"));
        Fixtures::makeClip(input, spec);
        const QString output = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".mp4"));
        Media::transcode(input, output, QStringLiteral("medium"), 0, true, range, Media::Control());
        const Fixtures::Probe probe = Fixtures::probe(output);
        QCOMPARE(probe.audioCodec, QStringLiteral("aac"));
        QCOMPARE(probe.audioChannels, 2);
        QCOMPARE(probe.audioRate, 48000);
        // The tolerance leaves room for whole AAC frames at the ends, yet catches sound played at
        // the wrong speed. If the 22.05 kHz part were read as 48 kHz, its 1.5 seconds would shrink
        // to about 0.69 and the total to about 2.19 instead of 3.
        QVERIFY2(std::abs(probe.audioDuration - expected) < 0.15, qPrintable(QString::number(probe.audioDuration)));
    }
};

LUMARO_TEST_MAIN(VideoEncodeTest)
#include "videoencodetest.moc"
