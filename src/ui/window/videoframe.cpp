#include "videoframe.h"

#include <QDeadlineTimer>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace {

struct FormatCloser {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};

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
    std::unique_ptr<SwsContext, ScalerFreer> scaler(
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), target.width(), target.height(),
                       AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    QImage image(target, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    uint8_t *planes[4] = { image.bits(), nullptr, nullptr, nullptr };
    int strides[4] = { int(image.bytesPerLine()), 0, 0, 0 };
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    return image;
}

}

QImage grabVideoFrame(const QString &path, QSize size, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return {};
    raw->interrupt_callback.callback = interruptAfterDeadline;
    raw->interrupt_callback.opaque = &deadline;
    const QByteArray file = path.toUtf8();
    if (avformat_open_input(&raw, file.constData(), nullptr, nullptr) < 0)
        return {}; // frees the context on failure
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return {};
    const AVCodec *decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder)
        return {};
    std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar) < 0)
        return {};
    codec->thread_count = 1;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return {};

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return {};
    // A bounded number of packets: a stream that yields no picture gives up.
    for (int read = 0; read < 600 && !deadline.hasExpired(); ++read) {
        const int status = av_read_frame(format.get(), packet.get());
        if (status < 0) {
            avcodec_send_packet(codec.get(), nullptr); // drain what the decoder holds
        } else if (packet->stream_index != stream) {
            av_packet_unref(packet.get());
            continue;
        } else {
            avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
        }
        const int received = avcodec_receive_frame(codec.get(), frame.get());
        if (received == 0)
            return toImage(frame.get(), size);
        if (status < 0)
            break;
    }
    return {};
}
