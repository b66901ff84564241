#include "videotools.h"

#include "avwrap.h"
#include "filenames.h"
#include "presets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace Media {

namespace {

const QString kCompress = QStringLiteral("compress-video");
const QString kConvert = QStringLiteral("mov-to-mp4");
const QString kMute = QStringLiteral("mute-video");
const QString kTrim = QStringLiteral("trim-video");

QString outputName(const QString &slug, const QString &base)
{
    if (slug == kCompress)
        return base + QStringLiteral("-compressed.mp4");
    if (slug == kMute)
        return base + QStringLiteral("-muted.mp4");
    if (slug == kTrim)
        return base + QStringLiteral("-trimmed.mp4");
    return base + QStringLiteral(".mp4");
}

std::optional<QString> value(const QMap<QString, QString> &values, const char *key)
{
    const auto it = values.constFind(QLatin1String(key));
    if (it == values.cend())
        return std::nullopt;
    return *it;
}

// The export could not be made: what it may have left goes, and the transcoder makes the
// same file at high quality without a size limit.
void transcodeInstead(const QString &input, const QString &output, bool keepAudio, std::optional<TimeRange> range,
                      const Control &control)
{
    QFile::remove(output);
    transcode(input, output, QStringLiteral("high"), 0, keepAudio, range, control);
}

void work(const QString &slug, const QString &input, const QString &output, const QMap<QString, QString> &values,
          bool sizeCheck, const Control &control)
{
    if (slug == kCompress) {
        const QString quality = value(values, "vquality").value_or(QStringLiteral("medium"));
        const std::optional<qint64> height = wholeNumber(value(values, "maxHeight").value_or(QString()));
        const int maxHeight = height ? int(std::clamp<qint64>(*height, -1, 1 << 20)) : 720;
        transcode(input, output, quality, maxHeight, true, std::nullopt, control);
        if (sizeCheck) {
            const qint64 before = QFileInfo(input).size();
            if (before > 0 && QFileInfo(output).size() >= before) {
                QFile::remove(output);
                throw Failure(QStringLiteral("alreadySmall"));
            }
        }
        return;
    }
    if (slug == kConvert) {
        if (!copyToMp4(input, output, true, std::nullopt, false, control))
            transcodeInstead(input, output, true, std::nullopt, control);
        return;
    }
    if (slug == kMute) {
        if (!copyToMp4(input, output, false, std::nullopt, false, control))
            transcodeInstead(input, output, false, std::nullopt, control);
        return;
    }
    // trim-video
    double start = decimalNumberText(value(values, "startSec").value_or(QString())).value_or(0);
    const double end = decimalNumberText(value(values, "endSec").value_or(QString())).value_or(10);
    // A start before the file's beginning means its beginning (a NaN start stays NaN
    // and fails below).
    if (start < 0)
        start = 0;
    if (!(end > start))
        throw Failure(QStringLiteral("range"));
    double duration = 0;
    {
        // The picture is what is cut, so its own length counts, not the sound's tail.
        FormatInputPtr in = openInput(input);
        const int video = firstStream(in.get(), AVMEDIA_TYPE_VIDEO);
        if (video >= 0)
            duration = videoLength(in.get(), video);
    }
    if (!(duration > start))
        throw Failure(QStringLiteral("range"));
    const TimeRange range { start, std::min(duration, end) };
    // A cut on a key frame is copied as it is; anywhere else the range is encoded again,
    // so that it starts on the frame asked for.
    if (!copyToMp4(input, output, true, range, true, control))
        transcodeInstead(input, output, true, range, control);
}

}

const QSet<QString> &videoToolSlugs()
{
    static const QSet<QString> slugs { kCompress, kConvert, kMute, kTrim };
    return slugs;
}

std::optional<qint64> wholeNumber(const QString &text)
{
    return wholeNumberText(text);
}

QString baseName(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

QString uniquePath(const QString &folder, const QString &name)
{
    // An input's name may already take all the room a name has: the tool's ending
    // then goes the way every result name is cut.
    return FileNames::freePath(folder, name, [](const QString &path) { return QFileInfo::exists(path); });
}

QString runVideoTool(const QString &slug, const QString &input, const QString &folder,
                     const QMap<QString, QString> &values, bool sizeCheck, const Control &control)
{
    control.checkCancelled();
    {
        FormatInputPtr in = openInput(input);
        if (firstStream(in.get(), AVMEDIA_TYPE_VIDEO) < 0)
            throw Failure(QStringLiteral("noVideo"));
    }
    if (!videoToolSlugs().contains(slug))
        throw Failure(QStringLiteral("unknownTool"));
    const QString output = uniquePath(folder, outputName(slug, baseName(input)));
    try {
        work(slug, input, output, values, sizeCheck, control);
    } catch (...) {
        QFile::remove(output);
        throw;
    }
    return output;
}

}
