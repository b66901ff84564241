#include "videoframe.h"

#include "avwrap.h"

#include <QDeadlineTimer>

namespace {

// A hostile or very slow file must not keep a worker for long.
int interruptAfterDeadline(void *opaque)
{
    const auto *deadline = static_cast<const QDeadlineTimer *>(opaque);
    return deadline->hasExpired() ? 1 : 0;
}

QImage toImage(const AVFrame *frame, QSize box)
{
    if (frame->width <= 0 || frame->height <= 0)
        return {};
    QSize target(frame->width, frame->height);
    if (box.isValid())
        target.scale(box, Qt::KeepAspectRatioByExpanding);
    target = target.boundedTo(QSize(frame->width, frame->height)).expandedTo(QSize(1, 1));
    const Media::SwsPtr scaler(Av::lib().sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                                        target.width(), target.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR,
                                                        nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    QImage image(target, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    uint8_t *planes[4] = { image.bits(), nullptr, nullptr, nullptr };
    int strides[4] = { int(image.bytesPerLine()), 0, 0, 0 };
    Av::lib().sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    return image;
}

QImage firstFrame(const QString &path, QSize size, QDeadlineTimer &deadline)
{
    // The media library's opener reads local files of ordinary containers only, so a
    // playlist dressed as a video never makes the libraries fetch what it names.
    const Media::FormatInputPtr input = Media::openInput(path, AVIOInterruptCB { interruptAfterDeadline, &deadline });
    const int stream = Media::firstStream(input.get(), AVMEDIA_TYPE_VIDEO);
    if (stream < 0)
        return {};
    // Thumbnails already run on a pool; one picture needs no decoder threads of its own.
    const Media::CodecContextPtr codec = Media::openDecoder(input->streams[stream], 1);
    if (!codec)
        return {};
    const Media::PacketPtr packet = Media::makePacket();
    const Media::FramePtr frame = Media::makeFrame();
    // A bounded number of packets: a stream that yields no picture gives up.
    for (int read = 0; read < 600 && !deadline.hasExpired(); ++read) {
        const int status = Av::lib().av_read_frame(input.get(), packet.get());
        if (status < 0) {
            Av::lib().avcodec_send_packet(codec.get(), nullptr); // drain what the decoder holds
        } else if (packet->stream_index != stream) {
            Av::lib().av_packet_unref(packet.get());
            continue;
        } else {
            Av::lib().avcodec_send_packet(codec.get(), packet.get());
            Av::lib().av_packet_unref(packet.get());
        }
        if (Av::lib().avcodec_receive_frame(codec.get(), frame.get()) == 0)
            return toImage(frame.get(), size);
        if (status < 0)
            break;
    }
    return {};
}

}

QImage grabVideoFrame(const QString &path, QSize size, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    try {
        return firstFrame(path, size, deadline);
    } catch (const Media::AvError &) {
        // A file the libraries cannot read keeps the file's icon.
        return {};
    }
}
