/*
 * Checks size estimates at two levels: the plain Estimate functions, which turn a file and a set
 * of option values into bytes or pixel sizes, and SizeEstimator, which does so for a tool's preset
 * items and signals when it is working. The tests write real files into one shared temporary
 * directory, ask, wait with settle() and look the figures up by item id. Fixed input is checked
 * against exact numbers; where an encoder or random pixels decide, ratios or an order are checked
 * instead. Passing one EstimateCache from call to call, or a new one, tells a remembered answer
 * from a fresh reading.
 */
#include "sizeestimator.h"
#include "estimate.h"
#include "files.h"
#include "mediafixtures.h"
#include "testenv.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

using Options = QMap<QString, QString>;
// The alias is more than a short name: QMap<QString, QString> holds a comma, which the
// preprocessor would take for the border between two macro arguments, here and in QFETCH().
Q_DECLARE_METATYPE(std::optional<Options>)

namespace {

ToolPresets::Item item(const QString &id, const QMap<QString, JSONValue> &values)
{
    ToolPresets::Item result;
    result.id = id;
    result.values = values;
    return result;
}

// Builds the least of a tool that the estimator needs. The first item becomes the default, so
// values without a "level" stand for that item. `custom` adds a preset without values of its own,
// whose figure comes from the values passed to update().
Tool toolWith(const QString &slug, const QString &kind, const QList<ToolPresets::Item> &items, bool custom = false)
{
    Tool tool;
    tool.slug = slug;
    ToolPresets presets;
    presets.key = QStringLiteral("level");
    presets.defaultValue = items.isEmpty() ? QString() : items.first().id;
    presets.estimate = kind;
    presets.items = items;
    if (custom)
        presets.custom = item(QStringLiteral("custom"), {});
    tool.presets = presets;
    return tool;
}

JSONValue num(double n)
{
    return JSONValue::fromNumber(n);
}

JSONValue str(const char *text)
{
    return JSONValue::fromString(QString::fromUtf8(text));
}

// A picture with detail everywhere, so that its encoded size follows its quality.
QImage noisyImage(int width, int height, bool alpha = false)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The pixels differ from run to run, and the encoded sizes with them: a test may compare two
    // answers about one file, or their order, but not a fixed byte count.
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int base = (x * 255 / width + y * 255 / height) / 2;
            const int noise = int(random->bounded(40));
            // qRgba() keeps the low eight bits of a channel, so a red value above 255 wraps
            // instead of failing: base 254 with noise 38 gives 254 + 19 = 273, stored as 17.
            image.setPixel(x, y, qRgba(base + noise / 2, 255 - base, (base + noise) % 256, alpha ? 128 : 255));
        }
    }
    return image;
}

QList<QUrl> urls(const QStringList &paths)
{
    QList<QUrl> result;
    for (const QString &path : paths)
        result.append(QUrl::fromLocalFile(path));
    return result;
}

// Writes other bytes of the same length into the file and gives it back its old
// modification time, so that its file key stays the same.
void replaceKeepingKey(const QString &path)
{
    // The time is read before the write changes it. QVERIFY and QCOMPARE by default leave just the
    // function they stand in: a failure here is recorded, yet the calling test goes on with its
    // next line.
    const QDateTime modified = QFileInfo(path).lastModified();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    file.seek(0);
    // A run of one letter is neither a picture nor a sound file, so a good answer given after this
    // cannot come from reading the file anew. The length has to stay equal because the size is
    // part of the key.
    file.write(QByteArray(size, 'z'));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(fileSize(QUrl::fromLocalFile(path)), size);
}

// Writes `bytes` over the file at `offset` past the first `marker` in it, as a header
// that claims something else than the file holds; false when the marker is not there.
bool overwriteAfter(const QString &path, const QByteArray &marker, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 at = file.readAll().indexOf(marker);
    // The offset counts from the marker's first byte, so it has to include the marker itself: the
    // value right behind a three-byte marker is at offset 3. readAll() has left the position at
    // the end of the file, hence the seek. A missing marker gives -1 and stops before anything is
    // written.
    return at >= 0 && file.seek(at + offset) && file.write(bytes) == bytes.size();
}

QByteArray bigEndian(double value)
{
    // memcpy() is the defined way to get at the bits of a double, where reading through a cast
    // pointer is not. They are laid down with the highest byte first, as Matroska stores its
    // floats: 1.0 becomes 3F F0 and six zero bytes.
    quint64 bits = 0;
    memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(bits, bytes.data());
    return bytes;
}

QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

}

class SizeEstimatorTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The directory lives as long as the test object, so the files of one test are still there in
    // the next; makeJpeg() and makePdf() write over a file of the same name.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString makeJpeg(const QString &name, int width = 400, int height = 300)
    {
        const QString file = path(name);
        noisyImage(width, height).save(file, "jpeg", 95);
        return file;
    }

    QString makePdf(const QString &name, int pages)
    {
        const QString file = path(name);
        QPdfWriter writer(file);
        QPainter painter(&writer);
        // The writer is on its first page once the painter has begun, so a break is needed before
        // the second and later pages; one for i = 0 as well would turn 3 pages into 4. end()
        // completes the document and has to run before the path is handed out.
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawRect(100, 100, 2000, 1000);
        }
        painter.end();
        return file;
    }

    // Waits up to 30 seconds while the event loop keeps running, so that results and signals can
    // be delivered. On a timeout the check fails and returns from this helper, after which the
    // test goes on and compares whatever figures there are.
    static void settle(SizeEstimator &estimator) { QTRY_VERIFY_WITH_TIMEOUT(!estimator.working(), 30000); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void byteCounts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The units step by 1000, not 1024, and rounding can carry a number into the next unit:
        // 614,400 is 614.4 and shows as 614 KB, while 999,999 would round to 1000 KB and so
        // becomes 1 MB. KB have no decimals, MB up to one and GB up to two; a decimal of zero is
        // dropped, as 2,000,000 shows.
        QTest::newRow("zero") << qint64(0) << "Zero KB";
        QTest::newRow("one") << qint64(1) << "1 byte";
        QTest::newRow("bytes") << qint64(999) << "999 bytes";
        QTest::newRow("one KB") << qint64(1000) << "1 KB";
        QTest::newRow("whole KB") << qint64(614400) << "614 KB";
        QTest::newRow("rounds into MB") << qint64(999999) << "1 MB";
        QTest::newRow("MB with a decimal") << qint64(2594095) << "2.6 MB";
        QTest::newRow("whole MB") << qint64(2000000) << "2 MB";
        QTest::newRow("GB") << qint64(1234567890) << "1.23 GB";
    }
    void byteCounts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(byteCountText(bytes), text);
    }

    void figureTexts_data()
    {
        QTest::addColumn<SizeFigure>("figure");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("longText");
        // The six values are the bytes before and after, the files measured, the files in total, a
        // pixel text and whether growth may be shown. The long text gives the total: 2 measured
        // out of 3 reads "3 files".
        QTest::newRow("grows") << SizeFigure { 2000000, 2600000, 1, 1, std::nullopt, true } << "≈ 2.6 MB"
                               << "1 file · 2 MB → ≈ 2.6 MB";
        QTest::newRow("compress saves") << SizeFigure { 12000000, 2600000, 2, 3, std::nullopt, false } << "≈ 2.6 MB"
                                        << "3 files · 12 MB → ≈ 2.6 MB";
        // Where growth may not be shown, a result close to the original is not offered as a
        // saving: 970,000 of 1,000,000 bytes is 97 % and reads as already small, whereas 2,600,000
        // of 12,000,000 keeps its figure. Two sizes of 0 get the same wording.
        QTest::newRow("compress at 97 %")
            << SizeFigure { 1000000, 970000, 1, 1, std::nullopt, false } << "Already small"
            << "1 file · 1 MB, already small";
        QTest::newRow("several already small")
            << SizeFigure { 12000000, 12000000, 3, 3, std::nullopt, false } << "Already small"
            << "3 files · 12 MB, already small";
        QTest::newRow("unreadable sizes") << SizeFigure { 0, 0, 1, 1, std::nullopt, false } << "Already small"
                                          << "1 file · Zero KB, already small";
        QTest::newRow("pixel size") << SizeFigure { 5000, 5000, 1, 2, QStringLiteral("1200 × 800"), false }
                                    << "1200 × 800"
                                    << "1200 × 800";
    }
    void figureTexts()
    {
        QFETCH(SizeFigure, figure);
        QFETCH(QString, shortText);
        QFETCH(QString, longText);
        QCOMPARE(figure.shortText(), shortText);
        QCOMPARE(figure.longText(), longText);
    }

    // The rows follow one sum: width × height × frame rate × a factor for the quality gives bits a
    // second, sound adds 128,000, and the total × seconds / 8 × 1.005 + 2000 gives bytes. The
    // first row is (1,935,360 + 128,000) × 10 / 8 × 1.005 + 2000, or 2,594,096 on paper; the
    // expected value is one less, since 1.005 has no exact binary form and the fraction is cut
    // off.
    void videoBytes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("turn");
        QTest::addColumn<float>("fps");
        QTest::addColumn<float>("rate");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<qint64>("maxHeight");
        QTest::addColumn<qint64>("bytes");
        // 1280 × 720 at 0.07: 1,935,360 bit/s, below the cap of 6,400,000.
        QTest::newRow("1080p to 720p") << 1920.0 << 1080.0 << 0 << 30.f << 8000000.f << true << "medium" << qint64(720)
                                       << qint64(2594095);
        // Shown upright, 0.375 of the stored sides: 720 × 406.
        QTest::newRow("portrait") << 1920.0 << 1080.0 << 90 << 30.f << 8000000.f << true << "medium" << qint64(720)
                                  << qint64(933976);
        // "high" without a limit is never capped: 30 × 2,073,600 × 0.1.
        QTest::newRow("high, no limit") << 1920.0 << 1080.0 << 0 << 30.f << 1000000.f << false << "high" << qint64(0)
                                        << qint64(6220800 * 10 * 0.125 * 1.005 + 2000);
        // Any other quality is capped at 80 % of the source: 800,000.
        QTest::newRow("capped") << 1920.0 << 1080.0 << 0 << 30.f << 1000000.f << false << "HIGH" << qint64(0)
                                << qint64(qint64(800000) * 10 * 0.125 * 1.005 + 2000);
        // A frame rate of 0 counts as 30.
        QTest::newRow("no frame rate") << 640.0 << 480.0 << 0 << 0.f << 0.f << false << "low" << qint64(720)
                                       << qint64(double(qint64(30 * 640 * 480 * 0.045)) * 10 * 0.125 * 1.005) + 2000;
    }
    void videoBytes()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, turn);
        QFETCH(float, fps);
        QFETCH(float, rate);
        QFETCH(bool, audio);
        QFETCH(QString, quality);
        QFETCH(qint64, maxHeight);
        QFETCH(qint64, bytes);
        Estimate::Media media;
        media.duration = 10;
        media.natural = QSizeF(width, height);
        // The turn lies in the transform while the natural size stays as stored, 1920 × 1080. At
        // 90 degrees the limit of 720 meets a shown height of 1920, so both stored sides shrink by
        // 720 / 1920 = 0.375; 1080 becomes 405 and then the even number 406.
        media.transform = QTransform().rotate(turn);
        media.fps = fps;
        // A data rate of 0 caps nothing, as the row without a frame rate shows: its 30 × 640 × 480
        // × 0.045 = 414,720 bit/s are taken whole. The limit of 720 there does not enlarge a
        // picture 480 high.
        media.videoRate = rate;
        media.hasVideo = true;
        media.hasAudio = audio;
        QCOMPARE(Estimate::videoBytes(media, quality, maxHeight), std::optional<qint64>(bytes));
    }

    void pngRatio_data()
    {
        QTest::addColumn<double>("quality");
        QTest::addColumn<double>("ratio");
        // The quality is rounded to whole percent before a step is chosen, so 0.896 becomes 90 and
        // takes 0.75, while 0.89 stays on the step below with 0.23. The values 90 and 89, and 45
        // and 44, stand on both sides of a border.
        QTest::newRow("0.896 rounds to 90") << 0.896 << 0.75;
        QTest::newRow("89") << 0.89 << 0.23;
        QTest::newRow("default 75") << 0.75 << 0.23;
        QTest::newRow("60") << 0.6 << 0.2;
        QTest::newRow("45") << 0.45 << 0.165;
        QTest::newRow("44") << 0.44 << 0.14;
    }
    void pngRatio()
    {
        QFETCH(double, quality);
        QFETCH(double, ratio);
        QCOMPARE(Estimate::pngRatio(quality), ratio);
    }

    void imageTarget_data()
    {
        QTest::addColumn<Options>("values");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty values") << Options() << 3000.0 << 2000.0 << "3000 × 2000";
        QTest::newRow("percent") << Options { { "mode", "percent" }, { "percent", "30" } } << 4000.0 << 3000.0
                                 << "1200 × 900";
        QTest::newRow("width, shrink only")
            << Options { { "mode", "width" }, { "width", "4000" }, { "shrinkOnly", "true" } } << 3000.0 << 2000.0
            << "3000 × 2000";
        // Choosing custom sets shrinkOnly aside: 3000 × 2000 brought to a width of 4000 is
        // enlarged to 4000 × 2666.67, shown as 2667, where the row before kept the picture's own
        // size.
        QTest::newRow("width, shrink only, custom")
            << Options { { "mode", "width" }, { "width", "4000" }, { "shrinkOnly", "true" }, { "level", "custom" } }
            << 3000.0 << 2000.0 << "4000 × 2667";
        QTest::newRow("height") << Options { { "mode", "height" }, { "height", "600" } } << 4000.0 << 3000.0
                                << "800 × 600";
        QTest::newRow("exact without a height")
            << Options { { "mode", "exact" }, { "width", "10" } } << 40.0 << 30.0 << "40 × 30";
        // maxSide works without a mode and does not enlarge: 1000 / 4000 = 0.25 turns 3000 into
        // 750, while 9000 leaves the picture as it is.
        QTest::newRow("longest side") << Options { { "maxSide", "1000" } } << 4000.0 << 3000.0 << "1000 × 750";
        QTest::newRow("longest side beyond") << Options { { "maxSide", "9000" } } << 4000.0 << 3000.0 << "4000 × 3000";
        // A group separator makes no number here, as the run's own option check reads it.
        QTest::newRow("width with a group separator is no width")
            << Options { { "mode", "width" }, { "width", "1,000" } } << 3000.0 << 2000.0 << "3000 × 2000";
        // A mode not known here is no error: width and height are then used as they stand, even
        // though that takes the picture from 4:3 to 1:2.
        QTest::newRow("unknown mode falls to sizes")
            << Options { { "mode", "fit" }, { "width", "10" }, { "height", "20" } } << 40.0 << 30.0 << "10 × 20";
    }
    void imageTarget()
    {
        QFETCH(Options, values);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, text);
        QCOMPARE(Estimate::imageTarget(values, width, height), std::optional<QString>(text));
    }

    void imageEstimates()
    {
        const QStringList files { makeJpeg(QStringLiteral("a.jpg")), makeJpeg(QStringLiteral("b.jpg")) };
        const Tool tool = toolWith(QStringLiteral("compress-image"), QStringLiteral("image"),
                                   { item(QStringLiteral("small"), { { "quality", num(30) }, { "maxSide", num(200) } }),
                                     item(QStringLiteral("fine"), { { "quality", num(80) } }) });
        SizeEstimator estimator;
        estimator.update(tool, urls(files), { { "level", "fine" } });
        QVERIFY(estimator.working());
        settle(estimator);
        const SizeFigure small = estimator.figures().value(QStringLiteral("small"));
        const SizeFigure fine = estimator.figures().value(QStringLiteral("fine"));
        const qint64 before = QFileInfo(files.at(0)).size() + QFileInfo(files.at(1)).size();
        QCOMPARE(small.before, before);
        QCOMPARE(small.counted, qint64(2));
        QCOMPARE(small.files, qint64(2));
        QCOMPARE(small.canGrow, false);
        // The bytes after encoding depend on the random pixels, so the order small < fine < before
        // is checked instead of a number. The smaller side limit and the lower quality of "small"
        // both work in the same direction.
        QVERIFY(small.after > 0);
        QVERIFY(small.after < fine.after);
        QVERIFY(fine.after < before);
        QCOMPARE(small.longText(),
                 QStringLiteral("2 files · %1 → ≈ %2").arg(byteCountText(before), byteCountText(small.after)));
        QCOMPARE(estimator.figure(tool, { { "level", "fine" } }), fine);
        // Without a "level" the tool's default applies, which toolWith() set to the first item,
        // here "small".
        QCOMPARE(estimator.figure(tool, {}), small);

        // Only a run with no files or no model clears the figures.
        estimator.update(tool, {}, {});
        QVERIFY(estimator.figures().isEmpty());
        QVERIFY(!estimator.working());
    }

    void imageSampling_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("counted");
        // Eight files are still measured one by one, while nine are judged by six samples.
        // `counted` tells how many were measured and `files` keeps the total, which is the number
        // the text shows.
        QTest::newRow("8 files, all") << 8 << qint64(8);
        QTest::newRow("9 files, six samples") << 9 << qint64(6);
    }
    void imageSampling()
    {
        QFETCH(int, count);
        QFETCH(qint64, counted);
        QStringList files;
        for (int i = 0; i < count; ++i)
            files.append(makeJpeg(QStringLiteral("s%1.jpg").arg(i), 64, 48));
        const Tool tool = toolWith(QStringLiteral("resize-image"), QStringLiteral("image"),
                                   { item(QStringLiteral("half"), { { "maxSide", num(32) } }) });
        SizeEstimator estimator;
        estimator.update(tool, urls(files), {});
        settle(estimator);
        const SizeFigure figure = estimator.figures().value(QStringLiteral("half"));
        QCOMPARE(figure.counted, counted);
        QCOMPARE(figure.files, qint64(count));
        // A resize tool may show growth and a compress tool may not: the same kind, "image", gives
        // false for the compress-image slug in imageEstimates().
        QCOMPARE(figure.canGrow, true);
    }

    void pngAndUnreadablePictures()
    {
        const QString png = path(QStringLiteral("PHOTO.PNG"));
        QVERIFY(noisyImage(120, 90, true).save(png, "png"));
        const QString heic = path(QStringLiteral("photo.heic"));
        QFile file(heic);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'h'));
        file.close();

        EstimateCache cache;
        const std::optional<qint64> png75
            = Estimate::outputBytes(QStringLiteral("image"), QUrl::fromLocalFile(png), { { "quality", "75" } }, cache);
        const std::optional<qint64> pngDefault
            = Estimate::outputBytes(QStringLiteral("image"), QUrl::fromLocalFile(png), {}, cache);
        QVERIFY(png75);
        QCOMPARE(png75, pngDefault);
        // A lossless encode scaled by 0.23, well under the encode itself.
        QVERIFY(*png75 < QFileInfo(png).size() / 2);

        // No decoder for the picture: its size counts unchanged.
        const Tool tool = toolWith(QStringLiteral("convert-image"), QStringLiteral("image"),
                                   { item(QStringLiteral("same"), { { "quality", num(80) } }) });
        SizeEstimator estimator;
        estimator.update(tool, urls({ heic }), {});
        settle(estimator);
        // For a file it cannot decode, outputBytes() gives nothing, as cacheKeepsAnswers() checks;
        // it is the estimator that puts the file's own size in its place. A picture that cannot be
        // read thus keeps the item's figure alive, unlike a file without video in videoEstimate().
        QCOMPARE(estimator.figures().value(QStringLiteral("same")).after, qint64(5000));
    }

    void pagesEstimate()
    {
        const QString pdf = makePdf(QStringLiteral("doc.pdf"), 3);
        const Tool tool = toolWith(
            QStringLiteral("shrink-pdf"), QStringLiteral("pages"),
            { item(QStringLiteral("screen"), { { "kbPerPage", num(50) } }), item(QStringLiteral("none"), {}) });
        SizeEstimator estimator;
        estimator.update(tool, urls({ pdf }), {});
        settle(estimator);
        const SizeFigure screen = estimator.figures().value(QStringLiteral("screen"));
        // A KB per page is 1024 bytes while the text counts in thousands: 50 × 3 × 1024 = 153,600
        // bytes, shown as 153.6 rounded to 154 KB.
        QCOMPARE(screen.after, qint64(50 * 3 * 1024));
        // A tiny PDF grows here, and a tool that is no compress tool says so.
        QCOMPARE(screen.shortText(), QStringLiteral("≈ 154 KB"));
        QCOMPARE(screen.longText(), QStringLiteral("1 file · %1 → ≈ 154 KB").arg(byteCountText(QFileInfo(pdf).size())));
        // Without a size per page the item has no figure.
        QVERIFY(!estimator.figures().contains(QStringLiteral("none")));
    }

    void audioEstimate()
    {
        const QString wav = path(QStringLiteral("talk.wav"));
        Fixtures::makeTone(wav, 3);
        const Tool tool = toolWith(
            QStringLiteral("compress-audio"), QStringLiteral("audio"),
            { item(QStringLiteral("voice"), { { "bitrate", num(64) }, { "mono", JSONValue::fromBool(true) } }),
              item(QStringLiteral("plain"), {}) });
        SizeEstimator estimator;
        estimator.update(tool, urls({ wav }), {});
        settle(estimator);
        // Three seconds at 64 kbit/s are 24,000 bytes, and a flat 1000 on top makes 25,000. The
        // mono flag changes nothing in this sum. An item without a bit rate is reckoned at 96,
        // which gives 36,000 + 1000 = 37,000.
        QCOMPARE(estimator.figures().value(QStringLiteral("voice")).after, qint64(3 * 64 * 1000 / 8 + 1000));
        QCOMPARE(estimator.figures().value(QStringLiteral("plain")).after, qint64(3 * 96 * 1000 / 8 + 1000));
        QCOMPARE(estimator.figures().value(QStringLiteral("voice")).canGrow, false);
        QCOMPARE(estimator.figures().value(QStringLiteral("voice")).shortText(), QStringLiteral("≈ 25 KB"));
    }

    // A value the run's own check refuses gets no figure: a bit rate with a blank
    // before it would otherwise be estimated as the default the tool never uses.
    void valuesTheRunRefusesHaveNoFigure()
    {
        const QString wav = path(QStringLiteral("refused.wav"));
        Fixtures::makeTone(wav, 2);
        Tool tool = toolWith(QStringLiteral("compress-audio"), QStringLiteral("audio"),
                             { item(QStringLiteral("voice"), { { "bitrate", num(64) } }) }, true);
        // toolWith() declares no options; this one is declared as a number so that the value
        // passed to update() has a type to be checked against.
        ToolOption bitrate;
        bitrate.key = QStringLiteral("bitrate");
        bitrate.type = QStringLiteral("number");
        tool.options = { bitrate };
        SizeEstimator estimator;
        estimator.update(tool, urls({ wav }), { { "bitrate", "32" } });
        settle(estimator);
        QVERIFY(estimator.figures().contains(QStringLiteral("custom")));
        estimator.update(tool, urls({ wav }), { { "bitrate", " 32" } });
        settle(estimator);
        // Just the custom figure goes, as it is the one built from the refused value; "voice"
        // brings its own bit rate and keeps its figure.
        QVERIFY(!estimator.figures().contains(QStringLiteral("custom")));
        QVERIFY(estimator.figures().contains(QStringLiteral("voice")));
    }

    void videoEstimate()
    {
        Fixtures::ClipSpec spec;
        // The clip needs a data rate high enough that even the uncapped "high" item comes out
        // below the clip's own size, which a comparison further down relies on.
        spec.videoBitRate = 1500000;
        const QString clip = path(QStringLiteral("clip.mp4"));
        Fixtures::makeClip(clip, spec);
        const QString tone = path(QStringLiteral("tone.m4a"));
        Fixtures::makeTone(tone, 1);
        const Tool tool
            = toolWith(QStringLiteral("compress-video"), QStringLiteral("video"),
                       { item(QStringLiteral("small"), { { "vquality", str("low") }, { "maxHeight", num(60) } }),
                         item(QStringLiteral("balanced"), { { "vquality", str("medium") }, { "maxHeight", num(720) } }),
                         item(QStringLiteral("quality"), { { "vquality", str("high") }, { "maxHeight", num(0) } }) },
                       true);
        SizeEstimator estimator;
        estimator.update(tool, urls({ clip }), { { "vquality", "verylow" }, { "maxHeight", "60" } });
        settle(estimator);
        const auto &figures = estimator.figures();
        QCOMPARE(figures.size(), 4);
        QVERIFY(figures.value(QStringLiteral("small")).after < figures.value(QStringLiteral("balanced")).after);
        QVERIFY(figures.value(QStringLiteral("balanced")).after < figures.value(QStringLiteral("quality")).after);
        QVERIFY(figures.value(QStringLiteral("custom")).after < figures.value(QStringLiteral("small")).after);
        QVERIFY(figures.value(QStringLiteral("quality")).after < QFileInfo(clip).size());

        // A file without a picture fails the video model: those items lose their figures
        // for the whole estimate, even though the clip before it had one.
        estimator.update(tool, urls({ clip, tone }), {});
        // Empty at once because the files changed, and still empty after the wait because no item
        // could be reckoned for both files; the first check alone would not show the second.
        QVERIFY(estimator.figures().isEmpty());
        settle(estimator);
        QVERIFY(estimator.figures().isEmpty());
    }

    void dimensions()
    {
        const QString picture = path(QStringLiteral("wide.png"));
        QVERIFY(noisyImage(400, 300).save(picture, "png"));
        Fixtures::ClipSpec spec;
        spec.width = 320;
        spec.height = 180;
        spec.seconds = 0.5;
        spec.rotation = 90;
        const QString clip = path(QStringLiteral("upright.mov"));
        Fixtures::makeClip(clip, spec);
        const Tool tool
            = toolWith(QStringLiteral("resize-image"), QStringLiteral("dimensions"),
                       { item(QStringLiteral("third"), { { "mode", str("percent") }, { "percent", num(30) } }),
                         item(QStringLiteral("same"), {}) });
        SizeEstimator estimator;
        estimator.update(tool, urls({ picture, clip }), {});
        settle(estimator);
        const SizeFigure third = estimator.figures().value(QStringLiteral("third"));
        // The text is 30 % of 400 × 300, from the first file alone: with a clip as the second
        // file, `counted` stays at 1 of 2.
        QCOMPARE(third.text, std::optional<QString>(QStringLiteral("120 × 90")));
        QCOMPARE(third.counted, qint64(1));
        QCOMPARE(third.files, qint64(2));
        QCOMPARE(third.canGrow, false);
        QCOMPARE(third.shortText(), QStringLiteral("120 × 90"));

        // A video counts with the size it is shown at.
        QCOMPARE(Estimate::dimensionTexts(QUrl::fromLocalFile(clip), { Options() }),
                 QList<std::optional<QString>>({ QStringLiteral("180 × 320") }));
        const QString text = path(QStringLiteral("plain.txt"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("words");
        file.close();
        // A file without a picture size gives one empty answer for each set of options asked
        // about, here two, so that the answers still line up with the items.
        QCOMPARE(Estimate::dimensionTexts(QUrl::fromLocalFile(text), { Options(), Options() }),
                 QList<std::optional<QString>>(2));
    }

    // Values typed by hand may be anything: a size that no file could have, or one
    // from a negative setting, is no estimate at all, never a wrapped number. A value
    // that is no number at all counts as absent.
    void customValuesBeyondReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Options>("values");
        QTest::addColumn<bool>("answered");
        // When set, the answer is the one for these values.
        QTest::addColumn<std::optional<Options>>("sameAs");
        const std::optional<Options> none;
        QTest::newRow("pages, huge size per page") << "pages" << Options { { "kbPerPage", "1e300" } } << false << none;
        QTest::newRow("pages, negative size per page")
            << "pages" << Options { { "kbPerPage", "-50" } } << false << none;
        QTest::newRow("pages, plain size per page") << "pages" << Options { { "kbPerPage", "50" } } << true << none;
        // For the two-second tone the sum is 2 × rate × 1000 / 8 + 1000. A rate of 4e15 gives 1e18
        // bytes, which still fits into 64 bits but lies far past a pebibyte, about 1.1e15, so the
        // limit is tested apart from overflow. A rate of -64 gives -15,000, which is refused and
        // not raised to 0.
        QTest::newRow("audio, huge bit rate") << "audio" << Options { { "bitrate", "1e300" } } << false << none;
        QTest::newRow("audio, bit rate past a pebibyte")
            << "audio" << Options { { "bitrate", "4e15" } } << false << none;
        QTest::newRow("audio, negative bit rate") << "audio" << Options { { "bitrate", "-64" } } << false << none;
        QTest::newRow("audio, plain bit rate") << "audio" << Options { { "bitrate", "64" } } << true << none;
        QTest::newRow("audio, bit rate of letters counts as absent")
            << "audio" << Options { { "bitrate", "abc" } } << true << std::optional<Options>(Options());
        QTest::newRow("audio, empty bit rate counts as absent")
            << "audio" << Options { { "bitrate", "" } } << true << std::optional<Options>(Options());
        QTest::newRow("image, quality beyond 100 counts as 100")
            << "image" << Options { { "quality", "1e300" } } << true
            << std::optional<Options>(Options { { "quality", "100" } });
    }
    void customValuesBeyondReason()
    {
        QFETCH(QString, kind);
        QFETCH(Options, values);
        QFETCH(bool, answered);
        QFETCH(std::optional<Options>, sameAs);
        QString file;
        if (kind == QLatin1String("pages")) {
            file = makePdf(QStringLiteral("custom.pdf"), 2);
        } else if (kind == QLatin1String("audio")) {
            file = path(QStringLiteral("custom.wav"));
            if (!QFileInfo::exists(file))
                Fixtures::makeTone(file, 2);
        } else {
            file = path(QStringLiteral("custom.jpg"));
            QVERIFY(noisyImage(64, 48).save(file, "jpeg"));
        }
        EstimateCache cache;
        const std::optional<qint64> bytes = Estimate::outputBytes(kind, QUrl::fromLocalFile(file), values, cache);
        QCOMPARE(bytes.has_value(), answered);
        if (bytes)
            QVERIFY(*bytes > 0 && *bytes <= Estimate::kMaxBytes);
        if (sameAs) {
            // A second cache makes this a calculation of its own rather than an answer remembered
            // from above. Both calls read the same file, which matters for the picture: drawn
            // again, it would have other pixels and another size.
            EstimateCache fresh;
            QCOMPARE(bytes, Estimate::outputBytes(kind, QUrl::fromLocalFile(file), *sameAs, fresh));
        }
    }

    void targetSizesBeyondReason_data()
    {
        QTest::addColumn<Options>("values");
        // Text that is no number is passed over by imageTarget(), which then gives the picture's
        // own size. These values are numbers and lead to a size out of range, so the answer is
        // nothing at all: -30 % of 4000 would be -1200, and one side of 1e7 is enough to refuse a
        // height of 5.
        QTest::newRow("huge width") << Options { { "mode", "width" }, { "width", "1e300" } };
        QTest::newRow("negative width") << Options { { "mode", "width" }, { "width", "-10" } };
        QTest::newRow("negative percent") << Options { { "mode", "percent" }, { "percent", "-30" } };
        QTest::newRow("huge exact sizes") << Options { { "mode", "exact" }, { "width", "1e7" }, { "height", "5" } };
    }
    void targetSizesBeyondReason()
    {
        QFETCH(Options, values);
        QCOMPARE(Estimate::imageTarget(values, 4000, 3000), std::nullopt);
    }

    // A container's length may count from time 0 while its streams begin late: what is
    // estimated is the picture's own few seconds, not the time before them.
    void lateStartCountsFromTheStart_data()
    {
        QTest::addColumn<QString>("container");
        QTest::newRow("Matroska") << "mkv";
        QTest::newRow("MPEG-4") << "mp4";
    }
    void lateStartCountsFromTheStart()
    {
        QFETCH(QString, container);
        Fixtures::ClipSpec spec;
        spec.videoBitRate = 1500000;
        const QString plain = path(QStringLiteral("plain.") + container);
        Fixtures::makeClip(plain, spec);
        // Both clips come from one spec and differ in this start alone, so the plain one gives the
        // expected figure. Counting the 1000 seconds before the first picture would miss the 5 %
        // by far.
        spec.startSeconds = 1000;
        const QString late = path(QStringLiteral("late.") + container);
        Fixtures::makeClip(late, spec);
        EstimateCache cache;
        // The qualities depend on the length in different ways: "high" without a height limit
        // grows directly with the seconds, while "medium" may also be capped by the source's data
        // rate, which is too low if the bytes are spread over too long a time.
        for (const char *quality : { "high", "medium" }) {
            const OptionValues values { { QStringLiteral("vquality"), QString::fromLatin1(quality) },
                                        { QStringLiteral("maxHeight"), QStringLiteral("0") } };
            const std::optional<qint64> bytes
                = Estimate::outputBytes(QStringLiteral("video"), urls({ late }).first(), values, cache);
            const std::optional<qint64> expected
                = Estimate::outputBytes(QStringLiteral("video"), urls({ plain }).first(), values, cache);
            QVERIFY(bytes && expected);
            QVERIFY2(std::abs(double(*bytes) / double(*expected) - 1) < 0.05,
                     qPrintable(QStringLiteral("%1 against %2").arg(*bytes).arg(*expected)));
        }
    }

    // A header may claim any length, frame rate or data rate; the file holds what its
    // honest twin holds, and is estimated near it.
    void lyingHeadersAreBoundByTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QSize>("picture");
        // Marker, offset and claim describe one edit by overwriteAfter(). The claim has to be as
        // long as the value it replaces, since bytes are written over and not inserted.
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QByteArray>("claim");
        const QSize small(160, 120);
        // Matroska's segment length is a float in milliseconds: 1e12 of them.
        const QByteArray length("\x44\x89\x88", 3);
        // The claim is 1e12 milliseconds, or a billion seconds, written as the eight bytes of a
        // double right behind the three-byte marker. Byte strings that hold zeros are given with
        // their length in these rows, as a C string would end at the first zero.
        QTest::newRow("Matroska length") << "length.mkv" << 3.0 << small << length << qint64(3) << bigEndian(1e12);
        // Beyond what is read ahead to check it: PCM sound makes the file that large.
        QTest::newRow("Matroska length, long file")
            << "long-length.mkv" << 60.0 << small << length << qint64(3) << bigEndian(1e12);
        // One nanosecond a frame.
        QTest::newRow("Matroska frame duration") << "frame.mkv" << 3.0 << small << QByteArray("\x23\xe3\x83\x84", 4)
                                                 << qint64(4) << QByteArray("\x00\x00\x00\x01", 4);
        // The picture stream's header: scale, rate, start and length follow 20 bytes
        // after its type.
        const QByteArray picture("vids");
        // Counted from the first letter of "vids", the scale is at 20, the rate at 24, the start
        // at 28 and the length at 32, four bytes each. The next row begins at 20 and writes scale
        // and rate in one go. AVI stores its numbers with the lowest byte first, hence
        // littleEndian().
        QTest::newRow("AVI length") << "length.avi" << 3.0 << small << picture << qint64(32)
                                    << littleEndian(0x7fffffff);
        // A billion frames a second, of a large picture at a low rate: its few bits
        // spread over the nanoseconds its frames then last make a data rate that caps
        // nothing, and the picture is estimated at what its size alone asks for.
        QTest::newRow("AVI frame rate") << "rate.avi" << 3.0 << QSize(1280, 720) << picture << qint64(20)
                                        << littleEndian(1) + littleEndian(1000000000);
        // The frame count in the first frame, which stands for the length of a file
        // of one bit rate.
        QTest::newRow("MP3 frame count") << "frames.mp3" << 3.0 << QSize() << QByteArray("Info\x00\x00\x00\x0f", 8)
                                         << qint64(8) << QByteArray("\x7f\xff\xff\xff", 4);
    }
    void lyingHeadersAreBoundByTheFile()
    {
        QFETCH(QString, name);
        QFETCH(double, seconds);
        QFETCH(QSize, picture);
        QFETCH(QByteArray, marker);
        QFETCH(qint64, offset);
        QFETCH(QByteArray, claim);
        const QString honest = path(QStringLiteral("honest-") + name);
        const QString lying = path(QStringLiteral("lying-") + name);
        if (picture.isEmpty()) {
            Fixtures::makeTone(honest, seconds);
        } else {
            Fixtures::ClipSpec spec;
            spec.seconds = seconds;
            spec.width = picture.width();
            spec.height = picture.height();
            // A large picture at the rate of a small one.
            spec.videoBitRate = picture.width() > 640 ? 300000 : 0;
            spec.pcmAudio = seconds > 10;
            Fixtures::makeClip(honest, spec);
        }
        // QFile::copy() does not replace an existing file; the row's own name in both paths lets
        // the rows share the directory. The edit goes into the copy, so the honest twin still
        // gives the expected value.
        QVERIFY(QFile::copy(honest, lying));
        QVERIFY(overwriteAfter(lying, marker, offset, claim));

        const QList<std::pair<QString, OptionValues>> asks {
            { QStringLiteral("video"), { { QStringLiteral("vquality"), QStringLiteral("medium") } } },
            { QStringLiteral("video"),
              { { QStringLiteral("vquality"), QStringLiteral("high") },
                { QStringLiteral("maxHeight"), QStringLiteral("0") } } },
            { QStringLiteral("audio"), { { QStringLiteral("bitrate"), QStringLiteral("128") } } },
        };
        EstimateCache cache;
        int answered = 0;
        for (const auto &[kind, values] : asks) {
            const std::optional<qint64> expected = Estimate::outputBytes(kind, urls({ honest }).first(), values, cache);
            const std::optional<qint64> bytes = Estimate::outputBytes(kind, urls({ lying }).first(), values, cache);
            // What the honest file has no estimate for, such as video asked of an MP3, has to be
            // missing for its twin too. Such asks are not counted, and the check after the loop
            // fails a row in which nothing was answered, as it would have compared nothing with
            // nothing.
            if (!expected) {
                QCOMPARE(bytes, std::nullopt);
                continue;
            }
            ++answered;
            QVERIFY(bytes);
            // The band runs from half to double: room for what a partial reading leaves open, but
            // far too narrow for a billion seconds in place of three.
            QVERIFY2(double(*bytes) <= 2 * double(*expected) && double(*bytes) >= 0.5 * double(*expected),
                     qPrintable(QStringLiteral("%1 %2: %3 against %4")
                                    .arg(kind, values.value(QStringLiteral("vquality")))
                                    .arg(*bytes)
                                    .arg(*expected)));
        }
        QVERIFY(answered > 0);
    }

    // What is read of a file to check its header leaves an honest one's facts as the
    // header states them, whether it is read whole or only its beginning.
    void honestHeadersKeepTheirFacts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("seconds");
        for (const char *container : { "mp4", "mov", "mkv", "avi", "ts" })
            QTest::newRow(container) << QStringLiteral("clip.") + QLatin1String(container) << 3.0;
        QTest::newRow("long mkv") << "long.mkv" << 60.0;
        QTest::newRow("long mov") << "long.mov" << 60.0;
        for (const char *sound : { "wav", "m4a", "mp3" })
            QTest::newRow(sound) << QStringLiteral("tone.") + QLatin1String(sound) << 3.0;
        QTest::newRow("long wav") << "long.wav" << 60.0;
    }
    void honestHeadersKeepTheirFacts()
    {
        QFETCH(QString, name);
        QFETCH(double, seconds);
        const QString file = path(QStringLiteral("honest-facts-") + name);
        if (name.startsWith(QLatin1String("tone")) || name.endsWith(QLatin1String(".wav"))) {
            Fixtures::makeTone(file, seconds);
        } else {
            Fixtures::ClipSpec spec;
            spec.seconds = seconds;
            spec.pcmAudio = seconds > 10;
            Fixtures::makeClip(file, spec);
        }
        // The fixtures' own reading of the same file is the yardstick. The length may differ by
        // less than 0.05 s, the frame rate not at all once it is a float.
        const Fixtures::Probe stated = Fixtures::probe(file);
        EstimateCache cache;
        const std::optional<Estimate::Media> media = Estimate::probe(urls({ file }).first(), cache);
        QVERIFY(media);
        QVERIFY2(std::abs(media->duration - stated.duration) < 0.05,
                 qPrintable(QStringLiteral("%1 against %2").arg(media->duration).arg(stated.duration)));
        QCOMPARE(media->fps, float(stated.fps));
    }

    // A file may hold any stretch of bytes that no packet comes of (a recording with a
    // hole of zeros), which the libraries read through looking for the next packet:
    // the probe reads a bounded part of a file whatever its packets hold, and one that
    // stops early gives no facts rather than guesses from part of the file.
    void holeOfZerosIsNotReadThrough()
    {
        Fixtures::ClipSpec spec;
        spec.seconds = 2;
        spec.videoEncoder = "mpeg2video";
        spec.audio = false;
        const QString part = path(QStringLiteral("hole part.vob"));
        Fixtures::makeClip(part, spec);
        QFile partFile(part);
        QVERIFY(partFile.open(QIODevice::ReadOnly));
        const QByteArray clip = partFile.readAll();
        const QString file = path(QStringLiteral("hole.vob"));
        QFile hole(file);
        QVERIFY(hole.open(QIODevice::WriteOnly));
        QCOMPARE(hole.write(clip), clip.size());
        // Left as a hole of the file system: no disk is written for the zeros.
        QVERIFY(hole.resize(clip.size() + (48 << 20)));
        // resize() leaves the write position behind the first copy, where the hole begins; without
        // this seek the second copy would land there and no packets would stand at the far end.
        // The finished file is the clip, 48 MiB of zeros (50,331,648 bytes) and the clip again.
        QVERIFY(hole.seek(hole.size()));
        QCOMPARE(hole.write(clip), clip.size());
        hole.close();

        EstimateCache cache;
        const std::optional<Estimate::Media> media = Estimate::probe(urls({ file }).first(), cache);
        QVERIFY(!media);
        const OptionValues values { { QStringLiteral("vquality"), QStringLiteral("medium") } };
        QCOMPARE(Estimate::outputBytes(QStringLiteral("video"), urls({ file }).first(), values, cache), std::nullopt);
    }

    void endlessVideoHasNoEstimate()
    {
        Estimate::Media media;
        // 7680 × 4320 × 1,000,000 × 0.1 is about 3.3e12 bit/s; over 9e12 seconds that makes some
        // 3.7e24 bytes, far beyond the 9.2e18 a qint64 can hold. Such a sum has to be judged while
        // it is still a double, since converting one out of range is undefined.
        media.duration = 9e12;
        media.natural = QSizeF(7680, 4320);
        media.fps = 1e6f;
        media.hasVideo = true;
        QCOMPARE(Estimate::videoBytes(media, QStringLiteral("high"), 0), std::nullopt);
    }

    void cacheKeepsAnswers()
    {
        const QString jpeg = makeJpeg(QStringLiteral("cached.jpg"));
        const QString wav = path(QStringLiteral("cached.wav"));
        Fixtures::makeTone(wav, 2);
        const QUrl jpegUrl = QUrl::fromLocalFile(jpeg);
        const QUrl wavUrl = QUrl::fromLocalFile(wav);

        const QDateTime modified = QFileInfo(jpeg).lastModified();
        // The key is made of path, size and modification time in whole seconds, joined by "#". A
        // change of content that keeps these three goes unnoticed, which is what
        // replaceKeepingKey() makes use of.
        QCOMPARE(EstimateCache::key(jpegUrl),
                 jpeg + QStringLiteral("#%1#%2").arg(QFileInfo(jpeg).size()).arg(modified.toSecsSinceEpoch()));
        // The options come out sorted by name, as a QMap holds them, so that the same values give
        // one key in whatever order they were set: maxHeight stands first though it was given
        // second.
        QCOMPARE(Estimate::estimateKey(QStringLiteral("video"), QStringLiteral("/tmp/clip.mov#2000#1000"),
                                       { { "vquality", "medium" }, { "maxHeight", "720" } }),
                 QStringLiteral("video|/tmp/clip.mov#2000#1000|maxHeight=720,vquality=medium"));

        EstimateCache cache;
        const std::optional<qint64> first = Estimate::outputBytes(QStringLiteral("image"), jpegUrl, {}, cache);
        const std::optional<Estimate::Media> media = Estimate::probe(wavUrl, cache);
        QVERIFY(first);
        QVERIFY(media && media->hasAudio && !media->hasVideo);
        QVERIFY(std::abs(media->duration - 2.0) < 0.01);

        // The same file version answers from the cache, even though it could no longer
        // be read.
        replaceKeepingKey(jpeg);
        replaceKeepingKey(wav);
        QCOMPARE(Estimate::outputBytes(QStringLiteral("image"), jpegUrl, {}, cache), first);
        QCOMPARE(Estimate::probe(wavUrl, cache), media);
        // The counter-check: with an empty cache both files fail to be read, so the answers just
        // before can only have been remembered ones.
        EstimateCache fresh;
        QCOMPARE(Estimate::outputBytes(QStringLiteral("image"), jpegUrl, {}, fresh), std::nullopt);
        QCOMPARE(Estimate::probe(wavUrl, fresh), std::nullopt);

        // A new modification second is a new version: the probe opens the file again.
        QFile touched(wav);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        // The key counts whole seconds, so the time moves by 5 s; a shift of a few milliseconds
        // could leave the key as it was and the old answer in use.
        QVERIFY(touched.setFileTime(QFileInfo(wav).lastModified().addSecs(5), QFileDevice::FileModificationTime));
        touched.close();
        QCOMPARE(Estimate::probe(wavUrl, cache), std::nullopt);
    }

    void secondEstimateHitsTheCache()
    {
        const QString jpeg = makeJpeg(QStringLiteral("again.jpg"));
        const Tool tool = toolWith(QStringLiteral("compress-image"), QStringLiteral("image"),
                                   { item(QStringLiteral("low"), { { "quality", num(40) } }) });
        SizeEstimator estimator;
        estimator.update(tool, urls({ jpeg }), {});
        settle(estimator);
        const SizeFigure first = estimator.figures().value(QStringLiteral("low"));
        // The last comparison needs a real saving here: read anew, the replaced file would count
        // at its own size, and `after` would equal `before`.
        QVERIFY(first.after < first.before);

        // Asking again with the same files and values would start nothing, as updates() shows. The
        // empty update in between clears the figures and makes the next call a new estimate, while
        // the remembered answers outlive it.
        estimator.update(tool, {}, {});
        replaceKeepingKey(jpeg);
        estimator.update(tool, urls({ jpeg }), {});
        settle(estimator);
        // Read afresh, the file would count at its own size now.
        QCOMPARE(estimator.figures().value(QStringLiteral("low")), first);
    }

    void updates()
    {
        const QString jpeg = makeJpeg(QStringLiteral("u.jpg"), 64, 48);
        const QString other = makeJpeg(QStringLiteral("v.jpg"), 64, 48);
        const Tool tool = toolWith(QStringLiteral("compress-image"), QStringLiteral("image"),
                                   { item(QStringLiteral("low"), { { "quality", num(40) } }) }, true);
        SizeEstimator estimator;
        // One estimate gives two signals, one when the work starts and one when it ends. The spy
        // has to exist before the first update(), or it would miss the start.
        QSignalSpy working(&estimator, &SizeEstimator::workingChanged);
        estimator.update(tool, urls({ jpeg }), { { "quality", "90" } });
        settle(estimator);
        QCOMPARE(working.count(), 2);
        const auto figures = estimator.figures();
        QCOMPARE(figures.size(), 2);

        // The same files and values start nothing.
        estimator.update(tool, urls({ jpeg }), { { "quality", "90" } });
        QVERIFY(!estimator.working());
        QCOMPARE(working.count(), 2);

        // New values keep the figures until new ones come.
        estimator.update(tool, urls({ jpeg }), { { "quality", "20" } });
        QVERIFY(estimator.working());
        QCOMPARE(estimator.figures(), figures);
        settle(estimator);
        QVERIFY(estimator.figures().value(QStringLiteral("custom")).after
                < figures.value(QStringLiteral("custom")).after);

        // New files clear them at once.
        estimator.update(tool, urls({ other }), { { "quality", "20" } });
        QVERIFY(estimator.figures().isEmpty());
        settle(estimator);

        // A tool without an estimate kind has none.
        Tool plain = tool;
        // Without a kind there is no model to ask, so the figures are gone and the work is over
        // when update() returns; that is why settle() is not called here.
        plain.presets->estimate.reset();
        estimator.update(plain, urls({ jpeg }), {});
        QVERIFY(estimator.figures().isEmpty());
        QVERIFY(!estimator.working());
    }
};

// A class with Q_OBJECT in a source file needs its generated .moc file included in the same
// source, after the class it describes.
LUMARO_GUI_TEST_MAIN(SizeEstimatorTest)
#include "sizeestimatortest.moc"
