#pragma once

#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QQuickImageProvider>
#include <QSize>
#include <QThreadPool>
#include <QUrl>

#include <functional>

// Thumbnails of the files on deck, made on a small worker pool: images through
// QImageReader (scaled decode, orientation applied, bounded allocation), the first
// page of a PDF, one frame of a video. Anything else, a file above the size cap, or a
// file that cannot be read gives no thumbnail, and the view keeps the file's icon.
namespace Thumbnails {
inline constexpr qint64 defaultSizeCap = 512LL * 1024 * 1024;
// An image that declares more pixels than this is not decoded at all.
inline constexpr qint64 maxImagePixels = 120LL * 1000 * 1000;

// Covers `size` (aspect kept); a null image for none. Runs on any thread.
QImage make(const QString &path, QSize size, qint64 sizeCap = defaultSizeCap);

// The image source of a file's thumbnail: "image://thumbnail/" + the encoded URL.
QString sourceFor(const QUrl &url);
QUrl urlFromId(const QString &id);
}

// "image://thumbnail/<encoded file URL>". When there is no thumbnail it answers a
// transparent 1 x 1 image rather than an error, so that the view shows the file's icon
// without a warning.
class ThumbnailProvider : public QQuickAsyncImageProvider {
public:
    // Makes one thumbnail on a worker; tests wrap the real one.
    using Maker = std::function<QImage(const QString &path, QSize size, qint64 sizeCap)>;

    explicit ThumbnailProvider(qint64 sizeCap = Thumbnails::defaultSizeCap, Maker maker = Thumbnails::make);
    ~ThumbnailProvider() override;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    QThreadPool m_pool;
    qint64 m_sizeCap;
    Maker m_maker;
};

// "image://fileicon/<encoded file URL>": the icon of the file's type from the icon
// theme, else the bundled generic one.
class FileIconProvider : public QQuickImageProvider {
public:
    FileIconProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    static QImage iconFor(const QUrl &url, QSize size);
};
