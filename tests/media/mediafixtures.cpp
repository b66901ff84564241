/*
 * Encodes synthetic pictures and a sine tone into small media files, and reads files back packet
 * by packet to report what they hold. The two makers share one path: a Writer opens the output,
 * encoders and streams are set up, the header is written, frames pass through drain, and the
 * trailer ends the file. That order is binding, as streams must be complete before the header and
 * encoders flushed before the trailer. FFmpeg results passed to ok become a std::runtime_error
 * when negative. The reading functions open the file afresh and share nothing with the writers.
 */
#include "mediafixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace Fixtures {

namespace {

// Negative results throw; zero and positive ones pass, because some FFmpeg calls report success
// with a positive value, as avformat_write_header may.
void ok(int result, const char *what)
{
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw std::runtime_error(std::string("fixture: ") + what + ": " + text);
    }
}

// Owns the output context and its open file for the length of one maker function. The destructor
// also runs when a later ok throws, so a failed fixture still closes its file. It writes no
// trailer: the makers must do that while the Writer lives.
struct Writer {
    AVFormatContext *out = nullptr;
    explicit Writer(const QString &path)
    {
        // The log level belongs to the whole process, so this quiets FFmpeg for whatever runs
        // after it too, not just for this file.
        av_log_set_level(AV_LOG_QUIET);
        const QByteArray name = QFile::encodeName(path);
        // With no format given, FFmpeg picks the container from the file name, so the path's
        // extension decides it.
        ok(avformat_alloc_output_context2(&out, nullptr, nullptr, name.constData()), "output");
        ok(avio_open(&out->pb, name.constData(), AVIO_FLAG_WRITE), "open");
    }
    ~Writer()
    {
        // Closing writes out what is still buffered. It must come before the context is freed,
        // since pb is a member of that context.
        avio_closep(&out->pb);
        avformat_free_context(out);
    }
};

// Hands one frame to the encoder and writes the packets it has ready, which may be none while it
// holds frames back for reordering. A null frame tells the encoder that its input has ended, so
// the held packets come out; after that it takes no more frames.
void drain(AVCodecContext *enc, AVFrame *frame, AVFormatContext *out, AVStream *stream)
{
    ok(avcodec_send_frame(enc, frame), "send frame");
    AVPacket *packet = av_packet_alloc();
    for (;;) {
        const int got = avcodec_receive_packet(enc, packet);
        // Both codes are negative but normal: the encoder wants more input, or it is fully
        // flushed. They must be tested before ok, which would throw on them.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            break;
        ok(got, "receive packet");
        // The muxer may have changed the stream's time base when the header was written, so stamps
        // are converted here. Frame 45 at 1/30 is 1.5 s, which becomes 135000 in a stream that
        // counts in 1/90000.
        av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The call takes over the packet's data and leaves the packet blank, so the same one
        // serves the next round. It also holds packets back to order them by time across streams,
        // which lets makeClip write all the picture before the sound.
        ok(av_interleaved_write_frame(out, packet), "write");
    }
    av_packet_free(&packet);
}

// Returns an opened encoder that the caller must free. A null codec, which is what a failed
// encoder lookup gives, is turned into an exception before anything is allocated.
AVCodecContext *audioEncoder(AVFormatContext *out, const AVCodec *codec, int rate, int channels)
{
    if (!codec)
        throw std::runtime_error("fixture: no audio encoder");
    AVCodecContext *enc = avcodec_alloc_context3(codec);
    enc->sample_rate = rate;
    // Takes the first sample format the encoder lists, or 16-bit interleaved when it lists none.
    // fillTone has to know the format chosen here, or it throws.
    enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&enc->ch_layout, channels);
    enc->bit_rate = 128000;
    // One tick per sample, so a frame's time stamp is simply the index of its first sample.
    enc->time_base = AVRational { 1, rate };
    // Containers such as MP4 keep the codec's setup data in the file header. The flag has to be
    // set before the encoder opens, because that is when the data is produced for the stream's
    // parameters.
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok(avcodec_open2(enc, codec, nullptr), "open audio encoder");
    return enc;
}

// Fills one audio frame of a 440 Hz tone, whatever sample format the encoder takes.
void fillTone(AVFrame *frame, int64_t first, int rate)
{
    const int channels = frame->ch_layout.nb_channels;
    const auto format = AVSampleFormat(frame->format);
    for (int i = 0; i < frame->nb_samples; ++i) {
        // The phase comes from the sample's index in the whole tone, not in the frame, so the wave
        // runs on across frame borders without a click.
        const double v = 0.3 * std::sin(2 * M_PI * 440 * double(first + i) / rate);
        for (int c = 0; c < channels; ++c) {
            switch (format) {
            case AV_SAMPLE_FMT_FLTP:
                reinterpret_cast<float *>(frame->data[c])[i] = float(v);
                break;
            case AV_SAMPLE_FMT_S16P:
                reinterpret_cast<int16_t *>(frame->data[c])[i] = int16_t(v * 32767);
                break;
            case AV_SAMPLE_FMT_S32P:
                // The peak of 0.3 keeps the product far inside the range of int32_t, so the
                // conversion cannot overflow.
                reinterpret_cast<int32_t *>(frame->data[c])[i] = int32_t(v * 2147483647.0);
                break;
            case AV_SAMPLE_FMT_S16:
                // Interleaved sound lies in one plane with the channels taking turns: sample 5 of
                // channel 1 in stereo goes to index 5 * 2 + 1 = 11. The planar formats above have
                // a plane per channel instead.
                reinterpret_cast<int16_t *>(frame->data[0])[i * channels + c] = int16_t(v * 32767);
                break;
            default:
                // An unknown format has to stop here, or the encoder would be given a buffer that
                // nothing has filled.
                throw std::runtime_error("fixture: sample format");
            }
        }
    }
}

// `seconds` of tone, its time stamps counted from `from` seconds.
void writeAudio(AVCodecContext *enc, AVFormatContext *out, AVStream *stream, double seconds, double from = 0)
{
    const int rate = enc->sample_rate;
    // The start in samples, as the encoder's time base counts them: 7 s at 48000 is 336000.
    const int64_t offset = std::llround(from * rate);
    // An encoder that accepts frames of any length, such as PCM, reports 0; 1024 samples then
    // serve as the step.
    const int frameSize = enc->frame_size > 0 ? enc->frame_size : 1024;
    const int64_t total = int64_t(seconds * rate);
    for (int64_t at = 0; at < total; at += frameSize) {
        AVFrame *frame = av_frame_alloc();
        frame->nb_samples = int(std::min<int64_t>(frameSize, total - at));
        // An encoder with a fixed frame length gets a full last frame. One second at 44100 in
        // steps of 1024 makes 43 full frames and 68 samples over; the last frame is then filled to
        // 1024, so the tone runs 956 samples past the length asked for.
        if (enc->frame_size > 0 && !(enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
            frame->nb_samples = frameSize;
        frame->format = enc->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
        // The buffer's size follows from the sample count, format and channel layout, so those
        // must be set before this call.
        ok(av_frame_get_buffer(frame, 0), "audio buffer");
        fillTone(frame, at, rate);
        // The shift goes into the time stamp alone. fillTone counts from 0, so the wave starts at
        // phase zero wherever the sound lies in time.
        frame->pts = offset + at;
        drain(enc, frame, out, stream);
        av_frame_free(&frame);
    }
}

}

// Writes the whole picture first, then the sound, and relies on the muxer to interleave them. An
// existing file at the path is overwritten.
void makeClip(const QString &path, const ClipSpec &spec)
{
    Writer writer(path);
    AVFormatContext *out = writer.out;
    // Rounded rather than cut off, so that a product just below a whole number loses no frame: 1.0
    // / 30 s at 30 fps gives one.
    const int frames = int(std::lround(spec.seconds * spec.fps));

    AVStream *video = avformat_new_stream(out, nullptr);
    AVCodecContext *venc = nullptr;
    if (spec.garbageVideo) {
        // No encoder is opened for this stream, so the parameters that one would supply are filled
        // in by hand for the header.
        video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        video->codecpar->codec_id = AV_CODEC_ID_MPEG4;
        video->codecpar->width = spec.width;
        video->codecpar->height = spec.height;
        video->time_base = AVRational { 1, spec.fps };
    } else {
        const AVCodec *codec = avcodec_find_encoder_by_name(spec.videoEncoder);
        if (!codec)
            throw std::runtime_error("fixture: no video encoder");
        venc = avcodec_alloc_context3(codec);
        venc->width = spec.width;
        venc->height = spec.height;
        // The H.264 encoder takes odd sides in full colour only.
        const bool odd = spec.width % 2 != 0 || spec.height % 2 != 0;
        venc->pix_fmt = odd ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
        // One tick per frame, so a frame's time stamp is its number.
        venc->time_base = AVRational { 1, spec.fps };
        venc->framerate = AVRational { spec.fps, 1 };
        venc->gop_size = spec.gop;
        if (spec.videoBitRate > 0)
            venc->bit_rate = spec.videoBitRate;
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary *options = nullptr;
        if (QByteArray(spec.videoEncoder) == "libx264") {
            // With x264, the ultrafast preset turns B-frames off and veryfast leaves them on, so
            // the preset alone decides whether frames are reordered.
            av_dict_set(&options, "preset", spec.bframes ? "veryfast" : "ultrafast", 0);
            // A key frame every `gop` frames exactly, so cuts on whole seconds are exact.
            av_dict_set(&options, "x264-params", "scenecut=0", 0);
            // Constant quality is asked for just when no bit rate is given, because it would take
            // precedence over the rate.
            if (spec.videoBitRate == 0)
                av_dict_set(&options, "crf", "20", 0);
        }
        ok(avcodec_open2(venc, codec, &options), "open video encoder");
        av_dict_free(&options);
        // Copied after the encoder is opened, since the H.264 setup data in them does not exist
        // earlier.
        ok(avcodec_parameters_from_context(video->codecpar, venc), "video parameters");
        video->time_base = venc->time_base;
        video->avg_frame_rate = venc->framerate;
    }
    if (spec.rotation != 0) {
        // The turn is stored as a 3 × 3 matrix beside the stream, and the pixels are not turned.
        // It has to be attached before the header, where the container records it.
        auto *matrix = reinterpret_cast<int32_t *>(
            av_stream_new_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        av_display_rotation_set(matrix, spec.rotation);
    }

    AVStream *audio = nullptr;
    AVCodecContext *aenc = nullptr;
    if (!spec.audioParts.empty()) {
        const AudioPart &first = spec.audioParts.front();
        // Opened just to describe the stream, whose parameters the header needs before any sound
        // exists. It encodes nothing; the parts get encoders of their own further down.
        AVCodecContext *shape
            = audioEncoder(out, avcodec_find_encoder_by_name(first.encoder), first.rate, first.channels);
        audio = avformat_new_stream(out, nullptr);
        ok(avcodec_parameters_from_context(audio->codecpar, shape), "audio parameters");
        // A clock that does not depend on a sample rate, as parts of different rates may share the
        // stream. A frame of 1152 samples at 48000 lasts 2160 ticks.
        audio->time_base = AVRational { 1, 90000 };
        avcodec_free_context(&shape);
    } else if (spec.audio) {
        aenc = audioEncoder(out, avcodec_find_encoder(spec.pcmAudio ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_AAC), 44100,
                            2);
        audio = avformat_new_stream(out, nullptr);
        ok(avcodec_parameters_from_context(audio->codecpar, aenc), "audio parameters");
        audio->time_base = aenc->time_base;
    }
    AVStream *second = nullptr;
    AVCodecContext *senc = nullptr;
    if (spec.secondVideo) {
        senc = avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_MPEG4));
        senc->width = 80;
        senc->height = 60;
        senc->pix_fmt = AV_PIX_FMT_YUV420P;
        senc->time_base = AVRational { 1, spec.fps };
        senc->framerate = AVRational { spec.fps, 1 };
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            senc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok(avcodec_open2(senc, senc->codec, nullptr), "open second encoder");
        second = avformat_new_stream(out, nullptr);
        ok(avcodec_parameters_from_context(second->codecpar, senc), "second parameters");
        second->time_base = senc->time_base;
    }
    // Counted in microseconds, so 10 s is 10000000. The muxer adds it to the stamps of all streams
    // alike.
    out->output_ts_offset = int64_t(spec.startSeconds * AV_TIME_BASE);
    AVDictionary *muxOptions = nullptr;
    if (spec.fastStart)
        av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    // The result is kept until the options are freed, because ok may throw.
    const int header = avformat_write_header(out, &muxOptions);
    av_dict_free(&muxOptions);
    ok(header, "header");

    if (spec.garbageVideo) {
        AVPacket *packet = av_packet_alloc();
        for (int i = 0; i < frames; ++i) {
            ok(av_new_packet(packet, 600), "packet");
            for (int b = 0; b < 600; ++b)
                packet->data[b] = uint8_t(QRandomGenerator::global()->generate());
            // Decoding and showing order are the same here, as no frame is reordered. Frame 0 is
            // marked as a key frame by the line on flags, whatever the gop.
            packet->pts = packet->dts = i;
            packet->duration = 1;
            packet->flags = i % spec.gop == 0 ? AV_PKT_FLAG_KEY : 0;
            av_packet_rescale_ts(packet, AVRational { 1, spec.fps }, video->time_base);
            packet->stream_index = video->index;
            ok(av_interleaved_write_frame(out, packet), "write");
        }
        av_packet_free(&packet);
    } else {
        for (int i = 0; i < frames; ++i) {
            AVFrame *frame = av_frame_alloc();
            frame->format = venc->pix_fmt;
            frame->width = venc->width;
            frame->height = venc->height;
            ok(av_frame_get_buffer(frame, 0), "frame buffer");
            // A moving gradient with some texture, so that bit rates mean something.
            for (int y = 0; y < frame->height; ++y) {
                // The sum wraps at 256 through the cast. At x = 10, y = 5, i = 2 the gradient is
                // 31 and the texture (50 + 2) & 31 = 20, which gives 31 ^ 20 = 11.
                for (int x = 0; x < frame->width; ++x)
                    frame->data[0][y * frame->linesize[0] + x] = uint8_t((x * 2 + y + i * 3) ^ ((x * y + i) & 31));
            }
            // The colour planes have half the width and height in 4:2:0 and the full size in
            // 4:4:4, so 160 × 120 has colour planes of 80 × 60 or 160 × 120.
            const int shift = venc->pix_fmt == AV_PIX_FMT_YUV420P ? 1 : 0;
            for (int y = 0; y < frame->height >> shift; ++y) {
                for (int x = 0; x < frame->width >> shift; ++x) {
                    frame->data[1][y * frame->linesize[1] + x] = uint8_t(128 + y + i);
                    frame->data[2][y * frame->linesize[2] + x] = uint8_t(64 + x + i * 2);
                }
            }
            // Shifts the picture alone by whole frames: 89061.82 s at 30 fps is 2671854.6, rounded
            // to 2671855.
            frame->pts = i + std::llround(spec.pictureStartSeconds * spec.fps);
            drain(venc, frame, out, video);
            av_frame_free(&frame);
            if (senc) {
                AVFrame *small = av_frame_alloc();
                small->format = senc->pix_fmt;
                small->width = senc->width;
                small->height = senc->height;
                ok(av_frame_get_buffer(small, 0), "second buffer");
                // Fills whole rows, padding included: 60 rows of brightness and 30 of each colour,
                // which holds as long as the second stream is 60 high in 4:2:0. The value changes
                // with i, so the picture does too.
                for (int plane = 0; plane < 3; ++plane)
                    memset(small->data[plane], 100 + plane * 20 + i,
                           size_t(small->linesize[plane]) * (plane ? 30 : 60));
                small->pts = i;
                drain(senc, small, out, second);
                av_frame_free(&small);
            }
        }
        // Brings out the frames the encoder still holds; without this the clip would end short,
        // above all with B-frames.
        drain(venc, nullptr, out, video);
        avcodec_free_context(&venc);
        if (senc) {
            drain(senc, nullptr, out, second);
            avcodec_free_context(&senc);
        }
    }
    if (aenc) {
        writeAudio(aenc, out, audio, spec.seconds);
        drain(aenc, nullptr, out, audio);
        avcodec_free_context(&aenc);
    }
    double from = spec.soundStartSeconds;
    for (const AudioPart &part : spec.audioParts) {
        AVCodecContext *partEncoder
            = audioEncoder(out, avcodec_find_encoder_by_name(part.encoder), part.rate, part.channels);
        // Each part has its own encoder but writes into the one stream, so the codec, rate or
        // channels can change mid-way. The start moves on by the part's nominal length, whatever
        // padding its last frame had.
        writeAudio(partEncoder, out, audio, part.seconds, from);
        drain(partEncoder, nullptr, out, audio);
        avcodec_free_context(&partEncoder);
        from += part.seconds;
    }
    // Writes out packets still waiting to be interleaved and finishes the file; in an MP4 this is
    // where the index is completed, so it must come after the last flush.
    ok(av_write_trailer(out), "trailer");
}

void makeTone(const QString &path, double seconds, int channels)
{
    Writer writer(path);
    AVFormatContext *out = writer.out;
    // The codec follows the extension just as the Writer's container does; a name that is neither
    // .m4a nor .mp3 gets PCM.
    AVCodecID id = AV_CODEC_ID_PCM_S16LE;
    if (path.endsWith(QLatin1String(".m4a")))
        id = AV_CODEC_ID_AAC;
    else if (path.endsWith(QLatin1String(".mp3")))
        id = AV_CODEC_ID_MP3;
    AVCodecContext *enc = audioEncoder(out, avcodec_find_encoder(id), 44100, channels);
    AVStream *stream = avformat_new_stream(out, nullptr);
    ok(avcodec_parameters_from_context(stream->codecpar, enc), "audio parameters");
    stream->time_base = enc->time_base;
    ok(avformat_write_header(out, nullptr), "header");
    writeAudio(enc, out, stream, seconds);
    drain(enc, nullptr, out, stream);
    avcodec_free_context(&enc);
    ok(av_write_trailer(out), "trailer");
}

// Collects stream facts from the headers first, then reads the packets to the end for frame counts
// and time spans. A file that does not open throws.
Probe probe(const QString &path)
{
    Probe result;
    AVFormatContext *in = nullptr;
    const QByteArray name = QFile::encodeName(path);
    ok(avformat_open_input(&in, name.constData(), nullptr, nullptr), "probe open");
    ok(avformat_find_stream_info(in, nullptr), "probe info");
    result.format = QString::fromLatin1(in->iformat->name);
    // An unknown duration is a negative marker in FFmpeg, so it is reported as 0 rather than as a
    // huge negative time.
    result.duration = in->duration > 0 ? double(in->duration) / AV_TIME_BASE : 0;
    int videoIndex = -1;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream *stream = in->streams[i];
        const AVCodecParameters *par = stream->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++result.videoStreams;
            // Later picture streams are counted, but size, codec, rate and turn describe the first
            // one.
            if (videoIndex < 0) {
                videoIndex = int(i);
                result.videoCodec = QString::fromLatin1(avcodec_get_name(par->codec_id));
                result.size = QSize(par->width, par->height);
                if (stream->avg_frame_rate.num > 0)
                    result.fps = av_q2d(stream->avg_frame_rate);
                size_t size = 0;
                const uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
                if (matrix)
                    result.rotation = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
            }
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            if (result.audioStreams++ == 0) {
                result.audioCodec = QString::fromLatin1(avcodec_get_name(par->codec_id));
                result.audioChannels = par->ch_layout.nb_channels;
                result.audioRate = par->sample_rate;
            }
        }
    }
    const int audioIndex = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // The extremes start reversed, so the first stamped packet replaces both. If none comes, last
    // stays below first and the duration keeps its 0.
    int64_t audioFirst = std::numeric_limits<int64_t>::max();
    int64_t audioLast = std::numeric_limits<int64_t>::min();
    if (videoIndex >= 0 || audioIndex >= 0) {
        // The span the video's frames cover, from their own time stamps.
        const AVStream *stream = videoIndex >= 0 ? in->streams[videoIndex] : nullptr;
        int64_t first = std::numeric_limits<int64_t>::max();
        int64_t last = std::numeric_limits<int64_t>::min();
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(in, packet) >= 0) {
            if (packet->stream_index == audioIndex && packet->pts != AV_NOPTS_VALUE) {
                audioFirst = std::min(audioFirst, packet->pts);
                // The end includes the last packet's own length: 90 frames at 30 fps begin at 0 to
                // 89/30 s but span 3.0 s.
                audioLast = std::max(audioLast, packet->pts + packet->duration);
            }
            // The MP4 reader flags packets that lie outside the edit list, which a player decodes
            // but does not show.
            if (packet->stream_index == videoIndex && !(packet->flags & AV_PKT_FLAG_DISCARD))
                ++result.shownFrames;
            if (packet->stream_index == videoIndex && packet->pts != AV_NOPTS_VALUE) {
                // Packets come in decoding order, so with B-frames neither the first nor the last
                // one read need hold the extreme stamp.
                first = std::min(first, packet->pts);
                last = std::max(last, packet->pts + packet->duration);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        if (stream && last > first)
            result.videoDuration = double(last - first) * av_q2d(stream->time_base);
        if (audioLast > audioFirst)
            result.audioDuration = double(audioLast - audioFirst) * av_q2d(in->streams[audioIndex]->time_base);
    }
    avformat_close_input(&in);
    return result;
}

// Goes through the packets of all streams and keeps the furthest end within the limit. With limit
// 1000, a packet at 900 of 80 bytes gives 980, while one at 950 of 100 bytes is passed over. A
// file that does not open gives -1 as well.
qint64 lastPacketEndBefore(const QString &path, qint64 limit)
{
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return -1;
    qint64 end = -1;
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(in, packet) >= 0) {
        // A negative position means the container's reader could not tell where the packet lies.
        if (packet->pos >= 0 && packet->pos + packet->size <= limit)
            end = std::max(end, qint64(packet->pos + packet->size));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&in);
    return end;
}

Span middleVideoPacket(const QString &path)
{
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return {};
    Span best;
    if (avformat_find_stream_info(in, nullptr) >= 0) {
        const int video = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const qint64 middle = QFileInfo(path).size() / 2;
        AVPacket *packet = av_packet_alloc();
        while (video >= 0 && av_read_frame(in, packet) >= 0) {
            // A size of 0 in best marks that nothing has been found yet, so the first fitting
            // packet is taken and later ones must lie nearer the middle. Packets of 64 bytes or
            // fewer are passed over.
            if (packet->stream_index == video && packet->pos >= 0 && packet->size > 64
                && !(packet->flags & AV_PKT_FLAG_KEY)
                && (best.size == 0 || std::abs(packet->pos - middle) < std::abs(best.pos - middle)))
                best = { packet->pos, packet->size };
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&in);
    return best;
}

}
