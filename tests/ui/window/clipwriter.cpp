#include "clipwriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <cstring>

// A one-second MPEG-1 clip of 64 x 48 frames, written with the codec libraries.
bool writeClip(const QString &path, const char *container)
{
    const QByteArray file = path.toUtf8();
    AVFormatContext *format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, container, file.constData()) < 0)
        return false;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    AVStream *stream = avformat_new_stream(format, nullptr);
    AVCodecContext *encoder = avcodec_alloc_context3(codec);
    encoder->width = 64;
    encoder->height = 48;
    encoder->time_base = AVRational { 1, 25 };
    encoder->framerate = AVRational { 25, 1 };
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->gop_size = 5;
    bool ok = avcodec_open2(encoder, codec, nullptr) >= 0
        && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
    stream->time_base = encoder->time_base;
    ok = ok && avio_open(&format->pb, file.constData(), AVIO_FLAG_WRITE) >= 0
        && avformat_write_header(format, nullptr) >= 0;
    AVFrame *frame = av_frame_alloc();
    frame->format = encoder->pix_fmt;
    frame->width = 64;
    frame->height = 48;
    av_frame_get_buffer(frame, 0);
    AVPacket *packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    for (int i = 0; ok && i < 25; ++i) {
        av_frame_make_writable(frame);
        for (int y = 0; y < 48; ++y)
            memset(frame->data[0] + y * frame->linesize[0], 40 + i * 4, 64);
        for (int y = 0; y < 24; ++y) {
            memset(frame->data[1] + y * frame->linesize[1], 90, 32);
            memset(frame->data[2] + y * frame->linesize[2], 200, 32);
        }
        frame->pts = i;
        ok = avcodec_send_frame(encoder, frame) >= 0;
        drain();
    }
    avcodec_send_frame(encoder, nullptr);
    drain();
    if (ok)
        av_write_trailer(format);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}
