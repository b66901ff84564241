#include "videoencode.h"
#include "testenv.h"

// The encoder's picture size and bit rate rules, shared by the transcoder and the size
// estimate.
class VideoEncodeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outputSize_data()
    {
        QTest::addColumn<QSizeF>("natural");
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1080p to 720p") << QSizeF(1920, 1080) << 0 << 720 << QSize(1280, 720);
        QTest::newRow("quarter turn") << QSizeF(1920, 1080) << 90 << 720 << QSize(720, 406);
        QTest::newRow("height equal to the limit") << QSizeF(1280, 720) << 0 << 720 << QSize(1280, 720);
        QTest::newRow("no limit") << QSizeF(1920, 1080) << 0 << 0 << QSize(1920, 1080);
        QTest::newRow("negative limit") << QSizeF(1920, 1080) << 0 << -5 << QSize(1920, 1080);
        QTest::newRow("one pixel") << QSizeF(1, 1) << 0 << 0 << QSize(2, 2);
        QTest::newRow("odd sides") << QSizeF(161, 121) << 0 << 0 << QSize(162, 122);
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
        QTest::newRow("no source rate, no cap") << 30.0 << 0.0 << "medium" << 720 << qint64(1935360);
        QTest::newRow("high with a limit is capped") << 30.0 << 2000000.0 << "high" << 720 << qint64(1600000);
        QTest::newRow("high without a limit is not") << 30.0 << 2000000.0 << "high" << 0 << qint64(2764800);
        QTest::newRow("unknown frame rate counts as 30") << 0.0 << 0.0 << "low" << 720 << qint64(1244160);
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
};

LUMARO_TEST_MAIN(VideoEncodeTest)
#include "videoencodetest.moc"
