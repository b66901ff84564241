#include "videoencode.h"

#include "avwrap.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QRectF>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Media {

Failure::Failure(QString code)
    : m_code(std::move(code))
    , m_what(m_code.toUtf8())
{
}

void Control::checkCancelled() const
{
    if (cancelled && cancelled())
        throw Cancelled();
}

void Control::report(double fraction) const
{
    if (progress)
        progress(fraction);
}

double bitsPerPixel(const QString &quality)
{
    if (quality == QLatin1String("high"))
        return 0.10;
    if (quality == QLatin1String("low"))
        return 0.045;
    if (quality == QLatin1String("verylow"))
        return 0.03;
    return 0.07;
}

QSize outputSize(QSizeF natural, const QTransform &transform, int maxHeight)
{
    const double displayedHeight = std::abs(transform.mapRect(QRectF(QPointF(0, 0), natural)).height());
    double scale = 1;
    if (maxHeight > 0 && displayedHeight > maxHeight)
        scale = maxHeight / displayedHeight;
    // std::round takes halves away from zero, as the sides are meant to be rounded. A
    // picture kept at its size loses an odd last row or column instead: the encoder
    // takes even sides only, and one more would stretch the whole picture.
    const auto even = [scale](double side) {
        if (scale == 1)
            return std::max(2, 2 * int(side / 2));
        return std::max(2, 2 * int(std::round(side * scale / 2)));
    };
    return QSize(even(natural.width()), even(natural.height()));
}

namespace {

// `value` cut toward zero and kept between low and high; NaN gives 0. Doubles read from
// a file's header or its time stamps may be anything, and a cast of one beyond the
// integer's range is undefined.
int64_t wholeWithin(double value, int64_t low, int64_t high)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(low))
        return low;
    if (value >= double(high))
        return high;
    return int64_t(value);
}

}

qint64 videoBitRate(const VideoFacts &facts, QSize size, const QString &quality, int maxHeight)
{
    const double fps = facts.fps > 0 ? facts.fps : 30;
    // A header may claim any frame rate and size: the product is kept to what a count
    // of bits can hold.
    constexpr int64_t most = std::numeric_limits<int64_t>::max() / 2;
    auto rate = wholeWithin(fps * (double(size.width()) * size.height()) * bitsPerPixel(quality), 0, most);
    const bool uncapped = quality == QLatin1String("high") && maxHeight <= 0;
    if (!uncapped && facts.dataRate > 0)
        rate = std::min(rate, wholeWithin(facts.dataRate * 0.8, 0, most));
    return rate;
}

namespace {

const AVRational kAudioBase { 1, 48000 };
constexpr int64_t kLeastBitRate = 1000;

Failure videoCodec()
{
    return Failure(QStringLiteral("videoCodec"));
}

void copySideData(const AVStream *from, AVStream *to)
{
    for (int i = 0; i < from->nb_side_data; ++i) {
        const AVPacketSideData &side = from->side_data[i];
        uint8_t *data = Av::lib().av_stream_new_side_data(to, side.type, side.size);
        if (data)
            memcpy(data, side.data, side.size);
    }
}

// Time stamps a file may carry, however far apart its streams start, kept clear of
// the ends of 64 bits so that differences of two of them still fit.
constexpr int64_t kFarTicks = std::numeric_limits<int64_t>::max() / 4;

int64_t ticks(double value)
{
    return wholeWithin(std::round(value), -kFarTicks, kFarTicks);
}

int64_t toStreamTime(double secondsValue, AVRational base)
{
    return ticks(secondsValue / av_q2d(base));
}

// Whole samples of `length` seconds at `rate`, from none to the `limit` a frame holds:
// a sound that starts hours before the picture is far more than one frame to skip.
int samplesWithin(double length, int rate, int limit)
{
    return int(wholeWithin(std::round(length * rate), 0, limit));
}

// a - b, or the damage a file's time stamps are when they lie too far apart for it.
int64_t difference(int64_t a, int64_t b)
{
    int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result) || result < -kFarTicks || result > kFarTicks)
        throw Failure(QStringLiteral("corrupt"));
    return result;
}

// Where the source's timeline starts: the video stream's first time stamp.
double originOf(const AVStream *video)
{
    return video->start_time == AV_NOPTS_VALUE ? 0 : seconds(video->start_time, video->time_base);
}

Failure corrupt()
{
    return Failure(QStringLiteral("corrupt"));
}

// A packet that the container could read only in part, or a read that fails before
// the end, is damage: the file was cut short or broken, and what came of it must not
// pass for a result.
void checkPacket(const AVPacket *packet)
{
    if (packet->flags & AV_PKT_FLAG_CORRUPT)
        throw corrupt();
}

void checkRead(int read)
{
    if (read < 0 && read != AVERROR_EOF)
        throw corrupt();
}

// An MPEG-4 file's index says where each of its samples lies: one that lies past
// the end of the file means that the file was cut short (a download or a copy
// that stopped), even where the cut falls between two samples.
void checkComplete(AVFormatContext *input)
{
    if (!input->pb || !QByteArray(input->iformat->name).startsWith("mov,"))
        return;
    const int64_t size = Av::lib().avio_size(input->pb);
    if (size <= 0)
        return;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream *stream = input->streams[i];
        const int entries = Av::lib().avformat_index_get_entries_count(stream);
        for (int k = 0; k < entries; ++k) {
            const AVIndexEntry *entry = Av::lib().avformat_index_get_entry(stream, k);
            if (entry && entry->pos + entry->size > size)
                throw corrupt();
        }
    }
}

// How far short of the length its container names a file's packets may end before
// the file counts as cut short: the last frames' own durations and rounding stay far
// below it.
constexpr double kLengthSlack = 0.5;

// Where a file's packets end, against the length its container states: a Matroska
// file cut short (a download or a copy that stopped) keeps no index that would show
// it, and simply ends early.
class LengthCheck {
public:
    // Read before the first packet: the libraries fill in a stream's start as they read
    // when the container names none, and the stated end would move with it.
    explicit LengthCheck(const AVFormatContext *input)
        // Only a length that the container states counts: one guessed from the data
        // rate, or read from the last packets, says nothing of a cut.
        : m_stated(input->duration_estimation_method == AVFMT_DURATION_FROM_STREAM
                       ? statedEnd(input)
                       : std::numeric_limits<double>::quiet_NaN())
    {
    }

    void read(const AVPacket *packet, const AVStream *stream)
    {
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (ts == AV_NOPTS_VALUE)
            return;
        // A container may leave out how long a packet lasts (Matroska does): a picture
        // then lasts one frame, which at one frame a second is more than the slack.
        double length = seconds(std::max<int64_t>(0, packet->duration), stream->time_base);
        if (length == 0 && stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
            length = 1 / av_q2d(stream->avg_frame_rate);
        m_end = std::max(m_end, seconds(ts, stream->time_base) + length);
    }

    // At the end of the file; `wanted` is where the work needs packets to (in the
    // file's own time), infinite for all of it.
    void atEnd(double wanted) const
    {
        if (m_end < std::min(m_stated, wanted) - kLengthSlack)
            throw corrupt();
    }

private:
    double m_stated;
    double m_end = -std::numeric_limits<double>::infinity();
};

// Tells a decoder's reaction to damage from the ordinary. A track may begin where no
// decoder can (a recording started mid-way): what comes before its first frame that
// the work keeps costs nothing of the result. After that, a packet the decoder
// rejects, or a picture it had to patch up or could not build wholly, means that
// bytes of the file were spoilt, and the result would be missing or carry them.
class DecodeCheck {
public:
    void result(int code) const
    {
        if (code == AVERROR_INVALIDDATA && m_begun)
            throw corrupt();
    }

    void kept(const AVFrame *frame)
    {
        if (m_begun && (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT)))
            throw corrupt();
        m_begun = true;
    }

private:
    bool m_begun = false;
};

class Transcoder {
public:
    Transcoder(const QString &input, const QString &output, const QString &quality, int maxHeight, bool keepAudio,
               std::optional<TimeRange> range, const Control &control)
        : m_in(openInput(input))
        , m_length(m_in.get())
        , m_inputPath(input)
        , m_outputPath(output)
        , m_quality(quality)
        , m_maxHeight(maxHeight)
        , m_keepAudio(keepAudio)
        , m_range(range)
        , m_control(control)
    {
    }

    ~Transcoder() { Av::lib().av_channel_layout_uninit(&m_swrLayout); }
    Transcoder(const Transcoder &) = delete;
    Transcoder &operator=(const Transcoder &) = delete;

    void run()
    {
        m_videoIndex = firstStream(m_in.get(), AVMEDIA_TYPE_VIDEO);
        if (m_videoIndex < 0)
            throw Failure(QStringLiteral("noVideo"));
        checkComplete(m_in.get());
        try {
            setUp();
            pump();
            finish();
        } catch (const AvError &) {
            // Whatever the libraries refuse once the input is open means that this
            // file's picture or sound cannot be made into our MPEG-4 here.
            throw videoCodec();
        }
    }

private:
    void setUp()
    {
        AVStream *video = m_in->streams[m_videoIndex];
        const VideoFacts facts = videoFacts(m_in.get(), m_videoIndex);
        const QSize size = outputSize(facts.natural, facts.transform, m_maxHeight);
        const qint64 bitRate = videoBitRate(facts, size, m_quality, m_maxHeight);

        m_videoDecoder = openDecoder(video);
        if (!m_videoDecoder)
            throw videoCodec();
        if (m_keepAudio) {
            m_audioIndex = firstStream(m_in.get(), AVMEDIA_TYPE_AUDIO);
            if (m_audioIndex >= 0) {
                m_audioDecoder = openDecoder(m_in->streams[m_audioIndex]);
                if (!m_audioDecoder)
                    throw videoCodec();
            }
        }

        m_out = std::make_unique<FormatOutput>(m_outputPath, "mp4");

        const AVCodec *h264 = Av::lib().avcodec_find_encoder_by_name("libx264");
        if (!h264)
            throw videoCodec();
        m_videoEncoder.reset(Av::lib().avcodec_alloc_context3(h264));
        AVCodecContext *enc = m_videoEncoder.get();
        enc->width = size.width();
        enc->height = size.height();
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        enc->time_base = video->time_base;
        enc->framerate = facts.fps > 0 ? video->avg_frame_rate : AVRational { 30, 1 };
        enc->sample_aspect_ratio = video->codecpar->sample_aspect_ratio;
        // The encoder counts its rate in whole kilobits: a tiny picture at one frame a
        // second asks for less, which it refuses.
        enc->bit_rate = std::max<int64_t>(bitRate, kLeastBitRate);
        enc->color_primaries = video->codecpar->color_primaries;
        enc->color_trc = video->codecpar->color_trc;
        enc->colorspace = video->codecpar->color_space;
        enc->color_range = AVCOL_RANGE_MPEG;
        enc->thread_count = 0;
        if (m_out->get()->oformat->flags & AVFMT_GLOBALHEADER)
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary *options = nullptr;
        Av::lib().av_dict_set(&options, "preset", "fast", 0);
        Av::lib().av_dict_set(&options, "profile", "high", 0);
        const int opened = Av::lib().avcodec_open2(enc, h264, &options);
        Av::lib().av_dict_free(&options);
        check(opened, "open video encoder");
        m_videoOut = m_out->addStream();
        check(Av::lib().avcodec_parameters_from_context(m_videoOut->codecpar, enc), "video parameters");
        m_videoOut->time_base = enc->time_base;
        copySideData(video, m_videoOut);

        if (m_audioDecoder) {
            const AVCodec *aac = Av::lib().avcodec_find_encoder(AV_CODEC_ID_AAC);
            if (!aac)
                throw videoCodec();
            m_audioEncoder.reset(Av::lib().avcodec_alloc_context3(aac));
            AVCodecContext *aenc = m_audioEncoder.get();
            aenc->sample_rate = 48000;
            aenc->sample_fmt = AV_SAMPLE_FMT_FLTP;
            Av::lib().av_channel_layout_default(&aenc->ch_layout, 2);
            aenc->bit_rate = 128000;
            aenc->time_base = kAudioBase;
            if (m_out->get()->oformat->flags & AVFMT_GLOBALHEADER)
                aenc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            check(Av::lib().avcodec_open2(aenc, aac, nullptr), "open audio encoder");
            m_audioOut = m_out->addStream();
            check(Av::lib().avcodec_parameters_from_context(m_audioOut->codecpar, aenc), "audio parameters");
            m_audioOut->time_base = aenc->time_base;
            m_fifo.reset(
                Av::lib().av_audio_fifo_alloc(aenc->sample_fmt, 2, aenc->frame_size > 0 ? aenc->frame_size : 1024));
            if (!m_fifo)
                throw videoCodec();
        }

        AVDictionary *muxOptions = nullptr;
        Av::lib().av_dict_set(&muxOptions, "movflags", "+faststart", 0);
        const int began = [&] {
            try {
                m_out->begin(&muxOptions);
                return 0;
            } catch (const AvError &error) {
                return error.code();
            }
        }();
        Av::lib().av_dict_free(&muxOptions);
        check(began, "begin output");

        m_origin = originOf(video);
        const double duration = videoLength(m_in.get(), m_videoIndex);
        m_start = m_origin + (m_range ? std::max(0.0, m_range->start) : 0.0);
        m_end = m_range ? m_origin + m_range->end : std::numeric_limits<double>::infinity();
        m_total = m_range ? m_range->end - std::max(0.0, m_range->start) : duration;
        if (m_range && m_range->start > 0 && !seekBefore(m_start)) {
            // Read from the beginning instead; the frames before the start are dropped
            // as they come.
            m_in = openInput(m_inputPath);
        }
    }

    // Puts the reading position on a key frame of the picture at or before `at`, keeping
    // the packets read to make sure of it for the pump. False when the container lands
    // elsewhere: a transport stream's seek lands on any packet near the time, and the
    // decoder would then only begin at the next key frame, after the start.
    bool seekBefore(double at)
    {
        const AVStream *video = m_in->streams[m_videoIndex];
        if (Av::lib().av_seek_frame(m_in.get(), m_videoIndex, toStreamTime(at, video->time_base), AVSEEK_FLAG_BACKWARD)
            < 0)
            return false;
        const double frame = video->avg_frame_rate.num > 0 ? 1 / av_q2d(video->avg_frame_rate) : 1.0 / 30;
        for (;;) {
            PacketPtr packet = makePacket();
            if (Av::lib().av_read_frame(m_in.get(), packet.get()) < 0)
                break;
            const bool picture = packet->stream_index == m_videoIndex;
            const bool key = packet->flags & AV_PKT_FLAG_KEY;
            const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            m_pending.push_back(std::move(packet));
            if (picture) {
                if (key && ts != AV_NOPTS_VALUE && seconds(ts, video->time_base) <= at + frame / 2)
                    return true;
                break;
            }
        }
        m_pending.clear();
        return false;
    }

    void pump()
    {
        PacketPtr next = makePacket();
        std::size_t pending = 0;
        const ReadWatch watch(m_in.get());
        while (!(m_videoDone && (!m_audioDecoder || m_audioDone))) {
            m_control.checkCancelled();
            AVPacket *packet = next.get();
            if (pending < m_pending.size()) {
                // What the seek read to find its key frame comes first.
                packet = m_pending[pending++].get();
            } else {
                const int read = Av::lib().av_read_frame(m_in.get(), packet);
                if (watch.damaged())
                    throw corrupt();
                if (read == AVERROR_EOF) {
                    m_length.atEnd(m_end);
                    break;
                }
                checkRead(read);
            }
            if (packet->stream_index == m_videoIndex || packet->stream_index == m_audioIndex)
                checkPacket(packet);
            m_length.read(packet, m_in->streams[packet->stream_index]);
            if (packet->stream_index == m_videoIndex && !m_videoDone)
                decodeVideo(packet);
            else if (packet->stream_index == m_audioIndex && !m_audioDone)
                decodeAudio(packet);
            Av::lib().av_packet_unref(packet);
        }
        m_pending.clear();
        if (!m_videoDone)
            decodeVideo(nullptr);
        if (m_audioDecoder && !m_audioDone)
            decodeAudio(nullptr);
    }

    void finish()
    {
        if (m_encodedFrames == 0)
            throw videoCodec();
        encodeVideo(nullptr);
        if (m_audioEncoder) {
            drainFifo(true);
            encodeAudio(nullptr);
        }
        m_out->finish();
    }

    // A decoder that rejects a packet before its track's first kept frame costs
    // nothing (see DecodeCheck); a file of which no frame decodes fails in finish().
    static bool tolerable(int error) { return error == AVERROR_INVALIDDATA || error == AVERROR(EAGAIN); }

    // Feeds one packet (none: the end) to a decoder and hands on every frame it gives,
    // until the track has all it needs.
    template<typename Take>
    void decode(AVCodecContext *decoder, const AVPacket *packet, Take take, const bool &done, const DecodeCheck &check)
    {
        const int sent = Av::lib().avcodec_send_packet(decoder, packet);
        if (sent < 0 && !tolerable(sent) && sent != AVERROR_EOF)
            throw videoCodec();
        check.result(sent);
        FramePtr frame = makeFrame();
        for (;;) {
            const int got = Av::lib().avcodec_receive_frame(decoder, frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            check.result(got);
            if (got == AVERROR_INVALIDDATA)
                continue;
            if (got < 0)
                throw videoCodec();
            (this->*take)(frame.get());
            Av::lib().av_frame_unref(frame.get());
            if (done)
                return;
        }
    }

    void decodeVideo(const AVPacket *packet)
    {
        decode(m_videoDecoder.get(), packet, &Transcoder::takeVideoFrame, m_videoDone, m_videoCheck);
    }

    void takeVideoFrame(AVFrame *frame)
    {
        const AVStream *video = m_in->streams[m_videoIndex];
        int64_t ts = frame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) {
            // A container without presentation times (AVI) leaves the frames that a
            // reordering decoder gives out last without one: each follows the one before.
            if (m_lastSourceTs == AV_NOPTS_VALUE)
                return;
            const double frameSeconds = video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0
                ? 1 / av_q2d(video->avg_frame_rate)
                : 1.0 / 30;
            ts = followingFrameTime(m_lastSourceTs,
                                    std::max<int64_t>(1, ticks(frameSeconds / av_q2d(video->time_base))));
        }
        m_lastSourceTs = ts;
        const double at = seconds(ts, video->time_base);
        // Half a tick of slack keeps a frame that sits exactly on the range's start.
        if (at < m_start - 1e-6)
            return;
        if (at >= m_end - 1e-6) {
            m_videoDone = true;
            return;
        }
        const int64_t pts = difference(ts, toStreamTime(m_start, video->time_base));
        if (pts <= m_lastVideoPts)
            return;
        m_lastVideoPts = pts;
        m_videoCheck.kept(frame);

        AVCodecContext *enc = m_videoEncoder.get();
        FramePtr scaled;
        AVFrame *toEncode = frame;
        if (frame->width != enc->width || frame->height != enc->height || frame->format != enc->pix_fmt) {
            // A side one longer than the output's is the odd row or column that the
            // output leaves out: cut off, not scaled.
            const auto cut = [](int from, int to) {
                return from - to == 1 ? to : from;
            };
            const int width = cut(frame->width, enc->width);
            const int height = cut(frame->height, enc->height);
            m_sws.reset(Av::lib().sws_getCachedContext(m_sws.release(), width, height, AVPixelFormat(frame->format),
                                                       enc->width, enc->height, enc->pix_fmt, SWS_BICUBIC, nullptr,
                                                       nullptr, nullptr));
            if (!m_sws)
                throw videoCodec();
            scaled = makeFrame();
            scaled->format = enc->pix_fmt;
            scaled->width = enc->width;
            scaled->height = enc->height;
            check(Av::lib().av_frame_get_buffer(scaled.get(), 0), "frame buffer");
            Av::lib().sws_scale(m_sws.get(), frame->data, frame->linesize, 0, height, scaled->data, scaled->linesize);
            toEncode = scaled.get();
        }
        toEncode->pts = pts;
        toEncode->pict_type = AV_PICTURE_TYPE_NONE;
        encodeVideo(toEncode);
        ++m_encodedFrames;
        if (m_total > 0)
            m_control.report((at - m_start) / m_total);
    }

    void encodeVideo(const AVFrame *frame) { encode(m_videoEncoder.get(), frame, m_videoOut); }

    // One frame at the encoder's frame rate, in its time base.
    int64_t videoFrameTicks() const
    {
        const AVCodecContext *enc = m_videoEncoder.get();
        const double frame = enc->framerate.num > 0 && enc->framerate.den > 0 ? 1 / av_q2d(enc->framerate) : 1.0 / 30;
        return std::max<int64_t>(1, ticks(frame / av_q2d(enc->time_base)));
    }

    void encode(AVCodecContext *encoder, const AVFrame *frame, AVStream *stream)
    {
        check(Av::lib().avcodec_send_frame(encoder, frame), "encode");
        PacketPtr packet = makePacket();
        for (;;) {
            const int got = Av::lib().avcodec_receive_packet(encoder, packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            check(got, "encoded packet");
            // The H.264 encoder gives its packets no duration; without one the MPEG-4
            // file's edit list ends at the last frame's start and players hide that frame.
            if (packet->duration <= 0 && encoder == m_videoEncoder.get())
                packet->duration = videoFrameTicks();
            Av::lib().av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            m_out->write(packet.get());
        }
    }

    void decodeAudio(const AVPacket *packet)
    {
        decode(m_audioDecoder.get(), packet, &Transcoder::takeAudioFrame, m_audioDone, m_audioCheck);
    }

    void takeAudioFrame(const AVFrame *frame)
    {
        const AVStream *audio = m_in->streams[m_audioIndex];
        const int rate = frame->sample_rate > 0 ? frame->sample_rate : m_audioDecoder->sample_rate;
        const int64_t ts = frame->best_effort_timestamp;
        const double at = ts == AV_NOPTS_VALUE ? m_audioNext : seconds(ts, audio->time_base);
        m_audioNext = at + double(frame->nb_samples) / rate;
        if (at >= m_end) {
            m_audioDone = true;
            return;
        }
        const int skip = at < m_start ? samplesWithin(m_start - at, rate, frame->nb_samples) : 0;
        if (skip >= frame->nb_samples)
            return;
        int count = frame->nb_samples - skip;
        if (std::isfinite(m_end))
            count = samplesWithin(m_end - std::max(at, m_start), rate, count);
        if (count <= 0)
            return;
        m_audioCheck.kept(frame);
        if (!m_audioStarted) {
            // Sound that begins after the picture keeps its place in time.
            m_audioStarted = true;
            m_audioPts = std::max<int64_t>(0, ticks((std::max(at, m_start) - m_start) * 48000));
        }
        fitResampler(frame);
        const int bytes = Av::lib().av_get_bytes_per_sample(AVSampleFormat(frame->format));
        const bool planar = Av::lib().av_sample_fmt_is_planar(AVSampleFormat(frame->format));
        const int channels = frame->ch_layout.nb_channels;
        std::vector<const uint8_t *> planes(planar ? channels : 1);
        for (size_t i = 0; i < planes.size(); ++i)
            planes[i] = frame->extended_data[i] + size_t(skip) * bytes * (planar ? 1 : channels);
        resample(planes.data(), count);
    }

    // The sound may change its layout, rate or sample format from one frame to the next
    // (a broadcast going from 5.1 to stereo, or to a slower rate): the resampler is
    // made for what each frame holds, and made again when that changes, after what
    // it still holds of the earlier sound has come out.
    void fitResampler(const AVFrame *frame)
    {
        AVChannelLayout layout {};
        if (frame->ch_layout.nb_channels > 0 && frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            check(Av::lib().av_channel_layout_copy(&layout, &frame->ch_layout), "layout");
        else
            Av::lib().av_channel_layout_default(&layout, std::max(1, frame->ch_layout.nb_channels));
        const int rate = frame->sample_rate > 0 ? frame->sample_rate : m_audioDecoder->sample_rate;
        const bool same = m_swr && m_swrFormat == frame->format && m_swrRate == rate
            && Av::lib().av_channel_layout_compare(&m_swrLayout, &layout) == 0;
        if (same) {
            Av::lib().av_channel_layout_uninit(&layout);
            return;
        }
        if (m_swr) {
            resampleTail();
            m_swr.reset();
        }
        Av::lib().av_channel_layout_uninit(&m_swrLayout);
        m_swrLayout = layout;
        m_swrFormat = frame->format;
        m_swrRate = rate;
        AVCodecContext *aenc = m_audioEncoder.get();
        SwrContext *swr = nullptr;
        check(Av::lib().swr_alloc_set_opts2(&swr, &aenc->ch_layout, aenc->sample_fmt, aenc->sample_rate, &m_swrLayout,
                                            AVSampleFormat(m_swrFormat), m_swrRate, 0, nullptr),
              "resampler");
        m_swr.reset(swr);
        check(Av::lib().swr_init(swr), "resampler init");
    }

    void resample(const uint8_t **in, int count)
    {
        AVCodecContext *aenc = m_audioEncoder.get();
        const int capacity = Av::lib().swr_get_out_samples(m_swr.get(), count);
        if (capacity <= 0)
            return;
        uint8_t **buffer = nullptr;
        check(Av::lib().av_samples_alloc_array_and_samples(&buffer, nullptr, 2, capacity, aenc->sample_fmt, 0),
              "samples");
        const int made = Av::lib().swr_convert(m_swr.get(), buffer, capacity, in, count);
        const int written
            = made > 0 ? Av::lib().av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void **>(buffer), made) : 0;
        Av::lib().av_freep(&buffer[0]);
        Av::lib().av_freep(&buffer);
        check(made, "resample");
        check(written, "fifo");
        drainFifo(false);
    }

    void drainFifo(bool all)
    {
        AVCodecContext *aenc = m_audioEncoder.get();
        if (all) {
            // What the resampler still holds comes out at the end.
            resampleTail();
        }
        const int frameSize = aenc->frame_size > 0 ? aenc->frame_size : 1024;
        while (Av::lib().av_audio_fifo_size(m_fifo.get()) >= frameSize
               || (all && Av::lib().av_audio_fifo_size(m_fifo.get()) > 0)) {
            const int n = std::min(frameSize, Av::lib().av_audio_fifo_size(m_fifo.get()));
            FramePtr frame = makeFrame();
            frame->nb_samples = n;
            frame->format = aenc->sample_fmt;
            frame->sample_rate = aenc->sample_rate;
            check(Av::lib().av_channel_layout_copy(&frame->ch_layout, &aenc->ch_layout), "layout");
            check(Av::lib().av_frame_get_buffer(frame.get(), 0), "audio buffer");
            Av::lib().av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(frame->data), n);
            frame->pts = m_audioPts;
            m_audioPts += n;
            encodeAudio(frame.get());
        }
    }

    void resampleTail()
    {
        if (!m_swr)
            return;
        AVCodecContext *aenc = m_audioEncoder.get();
        const int capacity = Av::lib().swr_get_out_samples(m_swr.get(), 0);
        if (capacity <= 0)
            return;
        uint8_t **buffer = nullptr;
        check(Av::lib().av_samples_alloc_array_and_samples(&buffer, nullptr, 2, capacity, aenc->sample_fmt, 0),
              "samples");
        const int made = Av::lib().swr_convert(m_swr.get(), buffer, capacity, nullptr, 0);
        if (made > 0)
            Av::lib().av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void **>(buffer), made);
        Av::lib().av_freep(&buffer[0]);
        Av::lib().av_freep(&buffer);
    }

    void encodeAudio(const AVFrame *frame) { encode(m_audioEncoder.get(), frame, m_audioOut); }

    FormatInputPtr m_in;
    LengthCheck m_length;
    QString m_inputPath;
    QString m_outputPath;
    QString m_quality;
    int m_maxHeight;
    bool m_keepAudio;
    std::optional<TimeRange> m_range;
    const Control &m_control;

    int m_videoIndex = -1;
    int m_audioIndex = -1;
    CodecContextPtr m_videoDecoder;
    CodecContextPtr m_audioDecoder;
    // The output is declared after the encoders, so it is closed before they are freed.
    CodecContextPtr m_videoEncoder;
    CodecContextPtr m_audioEncoder;
    std::unique_ptr<FormatOutput> m_out;
    AVStream *m_videoOut = nullptr;
    AVStream *m_audioOut = nullptr;
    SwsPtr m_sws;
    SwrPtr m_swr;
    // What m_swr was made to take.
    AVChannelLayout m_swrLayout {};
    int m_swrFormat = AV_SAMPLE_FMT_NONE;
    int m_swrRate = 0;
    AudioFifoPtr m_fifo;
    // Packets read past a seek, to be decoded before the next ones are read.
    std::vector<PacketPtr> m_pending;
    DecodeCheck m_videoCheck;
    DecodeCheck m_audioCheck;

    double m_origin = 0;
    double m_start = 0;
    double m_end = 0;
    double m_total = 0;
    int64_t m_lastVideoPts = std::numeric_limits<int64_t>::min();
    // The source time of the last decoded picture.
    int64_t m_lastSourceTs = AV_NOPTS_VALUE;
    qint64 m_encodedFrames = 0;
    bool m_videoDone = false;
    bool m_audioDone = false;
    bool m_audioStarted = false;
    int64_t m_audioPts = 0;
    double m_audioNext = 0;
};

// Where the first packet of `stream` after a seek to `at` (seconds) lies, and whether it
// is a key frame; none at the end of the file.
struct FirstPacket {
    double at = 0;
    bool key = false;
};

// Decodes what a copy carries over, only to find damage in it (see DecodeCheck): the
// packets themselves go into the copy as they are.
class CopyCheck {
public:
    explicit CopyCheck(AVStream *stream)
        : m_decoder(openDecoder(stream))
    {
        // Deblocking changes no verdict and takes a good part of a decode's time.
        if (m_decoder)
            m_decoder->skip_loop_filter = AVDISCARD_ALL;
    }

    // `packet` null: the end.
    void decode(const AVPacket *packet)
    {
        if (!m_decoder)
            return;
        const int sent = Av::lib().avcodec_send_packet(m_decoder.get(), packet);
        m_check.result(sent);
        for (;;) {
            const int got = Av::lib().avcodec_receive_frame(m_decoder.get(), m_frame.get());
            if (got < 0) {
                m_check.result(got);
                if (got != AVERROR_INVALIDDATA)
                    return;
                continue;
            }
            m_check.kept(m_frame.get());
            Av::lib().av_frame_unref(m_frame.get());
        }
    }

private:
    // A codec that this FFmpeg cannot decode is copied unchecked.
    CodecContextPtr m_decoder;
    FramePtr m_frame = makeFrame();
    DecodeCheck m_check;
};

std::optional<FirstPacket> firstPacketFrom(AVFormatContext *input, int stream, double at)
{
    const AVStream *video = input->streams[stream];
    if (Av::lib().av_seek_frame(input, stream, toStreamTime(at, video->time_base), AVSEEK_FLAG_BACKWARD) < 0)
        return std::nullopt;
    PacketPtr packet = makePacket();
    while (Av::lib().av_read_frame(input, packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            FirstPacket first { seconds(ts, video->time_base), bool(packet->flags & AV_PKT_FLAG_KEY) };
            Av::lib().av_packet_unref(packet.get());
            return first;
        }
        Av::lib().av_packet_unref(packet.get());
    }
    return std::nullopt;
}

}

int64_t followingFrameTime(int64_t last, int64_t step)
{
    int64_t ts = 0;
    if (__builtin_add_overflow(last, step, &ts) || ts > kFarTicks)
        throw corrupt();
    return ts;
}

void transcode(const QString &input, const QString &output, const QString &quality, int maxHeight, bool keepAudio,
               std::optional<TimeRange> range, const Control &control)
{
    control.checkCancelled();
    Transcoder transcoder(input, output, quality, maxHeight, keepAudio, range, control);
    transcoder.run();
}

bool copyToMp4(const QString &input, const QString &output, bool keepAudio, std::optional<TimeRange> range, bool exact,
               const Control &control)
{
    control.checkCancelled();
    FormatInputPtr in = openInput(input);
    const int videoIndex = firstStream(in.get(), AVMEDIA_TYPE_VIDEO);
    if (videoIndex < 0)
        return false;
    checkComplete(in.get());
    LengthCheck length(in.get());
    const AVOutputFormat *mp4 = Av::lib().av_guess_format("mp4", nullptr, nullptr);
    if (!mp4)
        return false;

    // Which input stream goes to which output stream; -1 is left out. An MPEG program
    // or transport stream adds streams as its packets come (a sound that begins half-way
    // through): the output's streams are fixed once it has begun, so those are left out
    // too.
    std::vector<int> mapping(in->nb_streams, -1);
    const auto outputOf = [&mapping](int index) {
        return index >= 0 && std::size_t(index) < mapping.size() ? mapping[index] : -1;
    };
    int next = 0;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream *stream = in->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (type != AVMEDIA_TYPE_VIDEO && !(keepAudio && type == AVMEDIA_TYPE_AUDIO))
            continue;
        if (Av::lib().avformat_query_codec(mp4, stream->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
            return false;
        mapping[i] = next++;
    }

    const AVStream *video = in->streams[videoIndex];
    const double origin = originOf(video);
    // Where the copy's timeline begins. A whole file begins with its earliest kept
    // stream: a transport stream's clock rarely stands at 0 when it begins, and carried
    // over, its time would open the MPEG-4 file with that long an empty stretch.
    double start = 0;
    bool known = false;
    for (std::size_t i = 0; i < mapping.size(); ++i) {
        const AVStream *stream = in->streams[i];
        if (mapping[i] < 0 || stream->start_time == AV_NOPTS_VALUE)
            continue;
        const double at = seconds(stream->start_time, stream->time_base);
        start = known ? std::min(start, at) : at;
        known = true;
    }
    start = std::max(0.0, start);
    double end = std::numeric_limits<double>::infinity();
    double total = videoLength(in.get(), videoIndex);
    if (range) {
        start = origin + std::max(0.0, range->start);
        end = origin + range->end;
        total = range->end - std::max(0.0, range->start);
        // With reordered frames the last kept frames can rest on one shown after the
        // end, which a cut by time stamps would drop: only a cut that runs to the end of
        // the file is copied then.
        if (exact && video->codecpar->video_delay > 0 && range->end < videoLength(in.get(), videoIndex) - 1e-6)
            return false;
        if (range->start > 0) {
            const std::optional<FirstPacket> first = firstPacketFrom(in.get(), videoIndex, start);
            if (!first)
                return false;
            const double frame = video->avg_frame_rate.num > 0 ? 1 / av_q2d(video->avg_frame_rate) : 1.0 / 30;
            if (exact && (!first->key || std::abs(first->at - start) > frame / 2))
                return false;
            start = first->at;
            if (Av::lib().av_seek_frame(in.get(), videoIndex, toStreamTime(start, video->time_base),
                                        AVSEEK_FLAG_BACKWARD)
                < 0)
                return false;
        }
    }

    try {
        FormatOutput out(output, "mp4");
        for (std::size_t i = 0; i < mapping.size(); ++i) {
            if (mapping[i] < 0)
                continue;
            const AVStream *from = in->streams[i];
            AVStream *to = out.addStream();
            check(Av::lib().avcodec_parameters_copy(to->codecpar, from->codecpar), "copy parameters");
            // Keep the source's tag when MPEG-4 knows it for this codec (hvc1 stays hvc1).
            const uint32_t tag = from->codecpar->codec_tag;
            to->codecpar->codec_tag = 0;
            if (tag && Av::lib().av_codec_get_id(mp4->codec_tag, tag) == from->codecpar->codec_id)
                to->codecpar->codec_tag = tag;
            to->time_base = from->time_base;
            to->disposition = from->disposition;
            copySideData(from, to);
        }
        AVDictionary *options = nullptr;
        Av::lib().av_dict_set(&options, "movflags", "+faststart", 0);
        const int began = [&] {
            try {
                out.begin(&options);
                return 0;
            } catch (const AvError &error) {
                return error.code();
            }
        }();
        Av::lib().av_dict_free(&options);
        check(began, "begin output");

        std::vector<bool> done(mapping.size(), false);
        std::vector<std::unique_ptr<CopyCheck>> checks(mapping.size());
        for (std::size_t i = 0; i < mapping.size(); ++i) {
            if (mapping[i] >= 0)
                checks[i] = std::make_unique<CopyCheck>(in->streams[i]);
        }
        const ReadWatch watch(in.get());
        PacketPtr packet = makePacket();
        qint64 videoPackets = 0;
        for (;;) {
            control.checkCancelled();
            const int read = Av::lib().av_read_frame(in.get(), packet.get());
            if (watch.damaged())
                throw corrupt();
            if (read == AVERROR_EOF) {
                length.atEnd(end);
                for (const auto &check : checks) {
                    if (check)
                        check->decode(nullptr);
                }
                break;
            }
            checkRead(read);
            const int index = packet->stream_index;
            length.read(packet.get(), in->streams[index]);
            if (outputOf(index) < 0 || done[index]) {
                Av::lib().av_packet_unref(packet.get());
                continue;
            }
            checkPacket(packet.get());
            const AVStream *from = in->streams[index];
            const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const double at = seconds(ts, from->time_base);
            if (range && at >= end - 1e-6) {
                done[index] = true;
                Av::lib().av_packet_unref(packet.get());
                continue;
            }
            if (range && at < start - 1e-6) {
                Av::lib().av_packet_unref(packet.get());
                continue;
            }
            checks[index]->decode(packet.get());
            if (start != 0) {
                const int64_t offset = toStreamTime(start, from->time_base);
                if (packet->pts != AV_NOPTS_VALUE)
                    packet->pts = difference(packet->pts, offset);
                if (packet->dts != AV_NOPTS_VALUE)
                    packet->dts = difference(packet->dts, offset);
            }
            AVStream *to = out->streams[mapping[index]];
            Av::lib().av_packet_rescale_ts(packet.get(), from->time_base, to->time_base);
            packet->stream_index = to->index;
            packet->pos = -1;
            if (index == videoIndex) {
                ++videoPackets;
                if (total > 0)
                    control.report((at - start) / total);
            }
            out.write(packet.get());
        }
        if (videoPackets == 0)
            return false;
        out.finish();
        return true;
    } catch (const AvError &) {
        return false;
    }
}

}
