#include "estimate.h"

#include "avwrap.h"
#include "files.h"
#include "videoencode.h"
#include "videotools.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfDocument>
#include <QRectF>

#include <chrono>
#include <cmath>
#include <limits>

std::optional<qint64> EstimateCache::cachedBytes(const QString &key) const
{
    const std::lock_guard guard(m_lock);
    const auto it = m_bytes.constFind(key);
    if (it == m_bytes.cend())
        return std::nullopt;
    return *it;
}

void EstimateCache::storeBytes(const QString &key, qint64 bytes)
{
    const std::lock_guard guard(m_lock);
    m_bytes.insert(key, bytes);
}

std::optional<Estimate::Media> EstimateCache::cachedMedia(const QString &key) const
{
    const std::lock_guard guard(m_lock);
    const auto it = m_media.constFind(key);
    if (it == m_media.cend())
        return std::nullopt;
    return *it;
}

void EstimateCache::storeMedia(const QString &key, const Estimate::Media &media)
{
    const std::lock_guard guard(m_lock);
    m_media.insert(key, media);
}

QString EstimateCache::key(const QUrl &url)
{
    const QFileInfo info(url.toLocalFile());
    const QDateTime modified = url.isLocalFile() ? info.lastModified() : QDateTime();
    const qint64 msecs = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
    // Whole seconds, cut toward zero.
    const qint64 secs = msecs / 1000;
    return url.path() + QLatin1Char('#') + QString::number(fileSize(url)) + QLatin1Char('#') + QString::number(secs);
}

namespace Estimate {

namespace {

std::optional<double> number(const OptionValues &values, const char *key)
{
    const auto it = values.constFind(QLatin1String(key));
    if (it == values.cend())
        return std::nullopt;
    const std::optional<double> value = decimalNumberText(*it);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// An option that counts something (bytes per page, bits per second): a negative one
// is no setting the tool would take.
std::optional<double> amount(const OptionValues &values, const char *key)
{
    const std::optional<double> value = number(values, key);
    if (value && *value < 0)
        return std::nullopt;
    return value;
}

std::optional<qint64> whole(const OptionValues &values, const char *key)
{
    const auto it = values.constFind(QLatin1String(key));
    if (it == values.cend())
        return std::nullopt;
    return ::Media::wholeNumber(*it);
}

QString textOr(const OptionValues &values, const char *key, const QString &fallback)
{
    return values.value(QLatin1String(key), fallback);
}

// Bytes of packets read at most to check a header against the file's own data: a few
// seconds of a camera's video, the whole of most short clips and songs.
constexpr qint64 kContentBytes = 8 << 20;
constexpr qint64 kContentPackets = 100000;

// What a probe may read of a file in all, whatever its packets hold: the opening's
// look at its start and end, the packets above and what a container wraps them in,
// several times over; and the time it may take, for a file on a slow disk.
constexpr qint64 kProbeBytes = 32 << 20;
constexpr std::chrono::seconds kProbeTime { 5 };

// What the first packets of a file show, whatever its header states.
struct Content {
    // The seconds their time stamps cover, of all streams together.
    double seconds = 0;
    qint64 bytes = 0;
    // Packets of the video stream.
    qint64 frames = 0;
    // The file's end was reached.
    bool whole = false;
};

Content readContent(AVFormatContext *input, int video, const ::Media::ReadBudget &budget)
{
    Content content;
    double first = std::numeric_limits<double>::infinity();
    double last = -std::numeric_limits<double>::infinity();
    ::Media::PacketPtr packet = ::Media::makePacket();
    for (qint64 count = 0; count < kContentPackets && content.bytes < kContentBytes; ++count) {
        const int read = Av::lib().av_read_frame(input, packet.get());
        if (read < 0) {
            // A read stopped by the budget may look like the end of the file.
            content.whole = read == AVERROR_EOF && !budget.spent();
            break;
        }
        const AVStream *stream = input->streams[packet->stream_index];
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (ts != AV_NOPTS_VALUE) {
            const double start = ::Media::seconds(ts, stream->time_base);
            first = std::min(first, start);
            last = std::max(last, start + ::Media::seconds(std::max<int64_t>(packet->duration, 0), stream->time_base));
        }
        content.bytes += packet->size;
        if (packet->stream_index == video)
            ++content.frames;
        Av::lib().av_packet_unref(packet.get());
    }
    if (last > first && std::isfinite(last - first))
        content.seconds = last - first;
    return content;
}

// `checkContent` reads the first packets too, so that a header that claims far more
// than the file holds (days of a three-second clip, a billion frames a second) cannot
// make a size estimate absurd against the file's own size.
std::optional<Media> readMedia(const QUrl &url, bool checkContent)
{
    try {
        ::Media::ReadBudget budget(kProbeBytes, kProbeTime);
        ::Media::FormatInputPtr in = ::Media::openInput(url.toLocalFile(), budget);
        // Streams and a length made of a part of what the opening meant to read are
        // guesses, not the file's facts.
        if (budget.spent())
            return std::nullopt;
        if (in->duration == AV_NOPTS_VALUE || in->duration < 0)
            return std::nullopt;
        Media media;
        media.duration = double(in->duration) / AV_TIME_BASE;
        // A container's length may count from time 0 while its streams begin late (a
        // clock that stood at 1000 s): what a result holds is from their start on.
        const double start = in->start_time == AV_NOPTS_VALUE ? 0 : double(in->start_time) / AV_TIME_BASE;
        const double end = ::Media::statedEnd(in.get());
        if (end - start > 0)
            media.duration = std::min(media.duration, end - start);
        if (!std::isfinite(media.duration))
            return std::nullopt;
        media.hasAudio = ::Media::firstStream(in.get(), AVMEDIA_TYPE_AUDIO) >= 0;
        const int video = ::Media::firstStream(in.get(), AVMEDIA_TYPE_VIDEO);
        // Read before any packet is: reading may change what the libraries think of it.
        const ::Media::VideoFacts facts = video >= 0 ? ::Media::videoFacts(in.get(), video) : ::Media::VideoFacts();
        const double fileBytes = in->pb ? double(Av::lib().avio_size(in->pb)) : 0;
        Content content;
        if (checkContent)
            content = readContent(in.get(), video, budget);
        if (content.seconds > 0 && content.bytes > 0 && fileBytes > 0) {
            // The packets read stand for the rest of the file at their rate; a file read
            // to its end tells its length exactly. A header within reach of that is kept,
            // as the length it states is the one a result gets.
            const double shown = content.whole ? content.seconds : content.seconds * fileBytes / double(content.bytes);
            if (media.duration > (content.whole ? 2 : 16) * shown)
                media.duration = shown;
        }
        if (video < 0 || facts.natural.isEmpty())
            return media;
        media.natural = facts.natural;
        media.transform = facts.transform;
        media.fps = float(facts.fps);
        // Frames a second far beyond the frames the packets hold over their time is the
        // header's word as well; below that a stated rate is the one the encoder is given.
        if (content.frames > 1 && content.seconds > 0) {
            const double counted = double(content.frames) / content.seconds;
            if (facts.fps > 2 * counted)
                media.fps = float(counted);
        }
        // The picture's bits are some of the file's: a rate beyond all of them over its
        // length is the header's word, not the data's.
        double rate = facts.dataRate;
        if (fileBytes > 0 && media.duration > 0)
            rate = std::min(rate, fileBytes * 8 / media.duration);
        media.videoRate = float(rate);
        media.hasVideo = true;
        return media;
    } catch (const ::Media::AvError &) {
        return std::nullopt;
    }
}

QImage onWhite(const QImage &image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return QImage();
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

std::optional<qint64> pagesBytes(const QUrl &url, const OptionValues &values)
{
    const std::optional<double> kbPerPage = amount(values, "kbPerPage");
    if (!kbPerPage)
        return std::nullopt;
    QPdfDocument document;
    if (document.load(url.toLocalFile()) != QPdfDocument::Error::None)
        return std::nullopt;
    return byteCount(*kbPerPage * document.pageCount() * 1024);
}

}

std::optional<qint64> byteCount(double bytes)
{
    if (!(bytes >= 0) || bytes > double(kMaxBytes))
        return std::nullopt;
    return qint64(bytes);
}

QString estimateKey(const QString &kind, const QString &fileKey, const OptionValues &values)
{
    QStringList pairs;
    for (auto it = values.cbegin(), end = values.cend(); it != end; ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    return kind + QLatin1Char('|') + fileKey + QLatin1Char('|') + pairs.join(QLatin1Char(','));
}

std::optional<Media> probe(const QUrl &url, EstimateCache &cache)
{
    const QString key = EstimateCache::key(url);
    if (const std::optional<Media> known = cache.cachedMedia(key))
        return known;
    const std::optional<Media> media = readMedia(url, true);
    if (media)
        cache.storeMedia(key, *media);
    return media;
}

double pngRatio(double quality)
{
    const double p = std::round(quality * 100);
    if (p > 89)
        return 0.75;
    if (p >= 75)
        return 0.23;
    if (p >= 60)
        return 0.2;
    if (p >= 45)
        return 0.165;
    return 0.14;
}

std::optional<qint64> sampleEncode(const QUrl &url, qint64 maxSide, double quality)
{
    QImageReader reader(url.toLocalFile());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    qint64 side = std::max(size.width(), size.height());
    if (maxSide > 0 && maxSide < side) {
        side = maxSide;
        // The reader decodes straight to the smaller size (JPEG scales while decoding),
        // so the full picture is never held.
        reader.setScaledSize(size.scaled(int(side), int(side), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage thumbnail = reader.read();
    if (thumbnail.isNull())
        return std::nullopt;
    const bool png = QFileInfo(url.toLocalFile()).suffix().toLower() == QLatin1String("png");
    if (!png && thumbnail.hasAlphaChannel()) {
        const QImage flat = onWhite(thumbnail);
        if (!flat.isNull())
            thumbnail = flat;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, png ? "png" : "jpeg");
    if (!png)
        writer.setQuality(int(std::clamp(std::round(quality * 100), 0.0, 100.0)));
    if (!writer.write(thumbnail))
        return std::nullopt;
    const qint64 length = buffer.data().size();
    if (png)
        return qint64(double(length) * pngRatio(quality));
    return length;
}

std::optional<qint64> videoBytes(const Media &media, const QString &vquality, qint64 maxHeight)
{
    const int limit = int(std::clamp<qint64>(maxHeight, -1, 1 << 20));
    const QSize size = ::Media::outputSize(media.natural, media.transform, limit);
    ::Media::VideoFacts facts;
    facts.natural = media.natural;
    facts.transform = media.transform;
    facts.fps = media.fps;
    facts.dataRate = media.videoRate;
    const qint64 rate = ::Media::videoBitRate(facts, size, vquality, limit);
    // Multiplied left to right in doubles, as the sizes the app has always shown.
    const double bits = double(rate + (media.hasAudio ? 128000 : 0));
    return byteCount(bits * media.duration * 0.125 * 1.005 + 2000);
}

std::optional<qint64> outputBytes(const QString &kind, const QUrl &url, const OptionValues &values,
                                  EstimateCache &cache)
{
    const QString key = estimateKey(kind, EstimateCache::key(url), values);
    if (const std::optional<qint64> known = cache.cachedBytes(key))
        return known;

    std::optional<qint64> answer;
    if (kind == QLatin1String("image")) {
        // A JPEG quality is a percentage; beyond it the encoder would only guess.
        const double quality = std::clamp(number(values, "quality").value_or(75), 0.0, 100.0) / 100;
        answer = sampleEncode(url, whole(values, "maxSide").value_or(0), quality);
    } else if (kind == QLatin1String("video")) {
        const std::optional<Media> media = probe(url, cache);
        if (media && media->hasVideo && media->duration > 0)
            answer = videoBytes(*media, textOr(values, "vquality", QStringLiteral("medium")),
                                whole(values, "maxHeight").value_or(720));
    } else if (kind == QLatin1String("audio")) {
        const std::optional<Media> media = probe(url, cache);
        // A bit rate that is no number counts as none, as the tool then takes its own;
        // a negative one is no rate the tool would take.
        const double kbps = number(values, "bitrate").value_or(96);
        if (media && media->duration > 0 && kbps >= 0)
            answer = byteCount(media->duration * kbps * 1000 * 0.125 + 1000);
    } else if (kind == QLatin1String("pages")) {
        answer = pagesBytes(url, values);
    }

    if (answer)
        cache.storeBytes(key, *answer);
    return answer;
}

std::optional<QString> imageTarget(const OptionValues &values, double w, double h)
{
    double width = w;
    double height = h;
    if (!values.isEmpty()) {
        const std::optional<double> pw = number(values, "width");
        const std::optional<double> ph = number(values, "height");
        const std::optional<double> percent = number(values, "percent");
        const auto mode = values.constFind(QStringLiteral("mode"));
        bool byMode = mode != values.cend();
        if (byMode) {
            if (*mode == QLatin1String("percent")) {
                if (percent) {
                    width = w * *percent / 100;
                    height = h * *percent / 100;
                }
            } else if (*mode == QLatin1String("width")) {
                if (pw) {
                    width = *pw;
                    height = *pw / (w / h);
                }
            } else if (*mode == QLatin1String("height")) {
                if (ph) {
                    width = (w / h) * *ph;
                    height = *ph;
                }
            } else if (*mode == QLatin1String("exact")) {
                if (pw && ph) {
                    width = *pw;
                    height = *ph;
                }
            } else {
                byMode = false;
            }
        }
        if (!byMode) {
            const std::optional<double> maxSide = number(values, "maxSide");
            if (pw && ph) {
                width = *pw;
                height = *ph;
            } else if (percent) {
                width = w * *percent / 100;
                height = h * *percent / 100;
            } else if (maxSide) {
                const double longest = std::max(w, h);
                if (*maxSide > 0 && *maxSide < longest) {
                    width = w * *maxSide / longest;
                    height = h * *maxSide / longest;
                }
            }
        }
        // Shrink-only keeps a picture from growing, unless the user set sizes by hand.
        if (values.contains(QStringLiteral("shrinkOnly"))
            && values.value(QStringLiteral("level")) != QLatin1String("custom") && width > w) {
            width = w;
            height = h;
        }
    }
    // A size typed by hand may be anything; a picture of no size or of more than a
    // million pixels a side is no target worth showing.
    const auto sane = [](double side) {
        return std::round(side) >= 1 && side <= kMaxSide;
    };
    if (!sane(width) || !sane(height))
        return std::nullopt;
    return QString::number(std::round(width), 'f', 0) + QString::fromUtf8(" \u00d7 ")
        + QString::number(std::round(height), 'f', 0);
}

QList<std::optional<QString>> dimensionTexts(const QUrl &url, const QList<OptionValues> &values)
{
    QList<std::optional<QString>> texts;
    const auto answer = [&](double w, double h) {
        for (const OptionValues &entry : values)
            texts.append(imageTarget(entry, w, h));
        return texts;
    };

    QImageReader reader(url.toLocalFile());
    // The stored pixel size, before any turn the picture is shown with.
    reader.setAutoTransform(false);
    if (reader.canRead()) {
        const QSize size = reader.size();
        if (size.width() > 0 && size.height() > 0)
            return answer(size.width(), size.height());
        return QList<std::optional<QString>>(values.size());
    }

    const std::optional<Media> media = readMedia(url, false);
    if (!media || !media->hasVideo)
        return QList<std::optional<QString>>(values.size());
    const QRectF shown = media->transform.mapRect(QRectF(QPointF(0, 0), media->natural));
    const double w = std::abs(shown.width());
    const double h = std::abs(shown.height());
    if (w == 0 || h == 0)
        return QList<std::optional<QString>>(values.size());
    return answer(w, h);
}

}
