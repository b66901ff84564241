#pragma once

#include "records.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QUrl>

#include <mutex>
#include <optional>

namespace Estimate {

// What the estimate models need to know of one media file.
struct Media {
    double duration = 0;
    // The first video stream's coded size before its turn; empty without video.
    QSizeF natural;
    QTransform transform;
    float fps = 0;
    // Bits per second of the video stream; 0 when unknown or without video.
    float videoRate = 0;
    bool hasVideo = false;
    bool hasAudio = false;

    bool operator==(const Media &) const = default;
};

}

// What one estimator has learnt about its files: media probes by file version and
// estimated sizes by file version, kind and option values. Any thread may use it; each
// access takes the lock. It lives as long as its estimator and is never written to disk.
class EstimateCache {
public:
    std::optional<qint64> cachedBytes(const QString &key) const;
    void storeBytes(const QString &key, qint64 bytes);
    std::optional<Estimate::Media> cachedMedia(const QString &key) const;
    void storeMedia(const QString &key, const Estimate::Media &media);

    // Identifies one version of a file: "path#size#modification seconds since 1970",
    // with 0 for what cannot be read.
    static QString key(const QUrl &url);

private:
    mutable std::mutex m_lock;
    QHash<QString, qint64> m_bytes;
    QHash<QString, Estimate::Media> m_media;
};

// The estimate models, one per kind of tool. Each call reads files and may take a
// while: callers run it off the main thread.
namespace Estimate {

// The largest size an estimate gives (a pebibyte): beyond it a prediction says
// nothing, and values typed by hand ("1e300") must not overflow a byte count.
constexpr qint64 kMaxBytes = qint64(1) << 50;
// The longest side of a target picture size that is shown.
constexpr double kMaxSide = 1000000;

// The byte count of a computed size; none when it is negative, not a number or
// beyond kMaxBytes.
std::optional<qint64> byteCount(double bytes);

// "kind|file key|key=value,…" with the values in key order.
QString estimateKey(const QString &kind, const QString &fileKey, const OptionValues &values);

// Duration, first video stream and sound of a file; none when it has no readable
// duration. Records are kept in the cache under the file key.
std::optional<Media> probe(const QUrl &url, EstimateCache &cache);

// The predicted size in bytes of one file's result for the kinds "image", "video",
// "audio" and "pages"; none when the model cannot tell (or knows no such kind).
std::optional<qint64> outputBytes(const QString &kind, const QUrl &url, const OptionValues &values,
                                  EstimateCache &cache);

// The target pixel size ("1200 × 900") for each set of values, from the picture's size,
// or else the video's shown size; each none when the file has neither.
QList<std::optional<QString>> dimensionTexts(const QUrl &url, const QList<OptionValues> &values);

// The target size's text; none when it is below one pixel or above kMaxSide a side.
std::optional<QString> imageTarget(const OptionValues &values, double width, double height);

// The encoded length of a thumbnail no larger than maxSide (0: full size) at the JPEG
// quality (0 to 1); a PNG is encoded losslessly and scaled by pngRatio.
std::optional<qint64> sampleEncode(const QUrl &url, qint64 maxSide, double quality);

double pngRatio(double quality);

std::optional<qint64> videoBytes(const Media &media, const QString &vquality, qint64 maxHeight);

}
