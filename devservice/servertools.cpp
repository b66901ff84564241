/*
 * Runs the media tools on a list of input files and reports one result or one failure for the
 * whole list. runServerTool() sends video slugs to runVideoTool() and the two audio slugs to
 * audioTool(), which drives an Mp3Encoder. The encoder passes data through a fixed chain: packets
 * are decoded, resampled, collected in a FIFO, cut into encoder-sized frames, encoded and written.
 * Errors travel as exceptions up to runServerTool(), which turns them into failure codes and
 * deletes the outputs made so far.
 */
#include "servertools.h"

#include "avwrap.h"
#include "presets.h"
#include "videotools.h"

#include <QFile>

#include <cmath>
#include <vector>

namespace Media {

namespace {

const QString kCompressAudio = QStringLiteral("compress-audio");
const QString kVideoToMp3 = QStringLiteral("video-to-mp3");

// The sample rates an MP3 can have; any other source rate is resampled to 44.1 kHz.
int mp3Rate(int rate)
{
    // A source at 96000 Hz is not in the list and becomes 44100, while one at 22050 keeps its
    // rate.
    for (int allowed : { 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000 }) {
        if (rate == allowed)
            return rate;
    }
    return 44100;
}

// Serves for one conversion: construct it, then call run() once. It keeps a reference to the
// Control, which must outlive it. FFmpeg objects sit in owning members, so an exception at any
// step releases them.
class Mp3Encoder {
public:
    Mp3Encoder(const QString &input, const QString &output, int kbps, bool mono, const Control &control)
        : m_in(openInput(input))
        , m_output(output)
        , m_kbps(kbps)
        , m_mono(mono)
        , m_control(control)
    {
    }

    void run()
    {
        m_index = firstStream(m_in.get(), AVMEDIA_TYPE_AUDIO);
        if (m_index < 0)
            throw Failure(QStringLiteral("noAudio"));
        AVStream *stream = m_in->streams[m_index];
        m_decoder = openDecoder(stream);
        if (!m_decoder)
            throw Failure(QStringLiteral("unsupported"));
        const AVCodec *lame = Av::lib().avcodec_find_encoder_by_name("libmp3lame");
        if (!lame)
            throw Failure(QStringLiteral("unsupported"));
        m_encoder.reset(Av::lib().avcodec_alloc_context3(lame));
        AVCodecContext *enc = m_encoder.get();
        // Rate, sample format and channel layout must be set before the encoder is opened; the
        // resampler and FIFO below are then built to match them.
        enc->sample_rate = mp3Rate(m_decoder->sample_rate);
        enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
        // Surround sources are mixed down to two channels by the resampler; a mono source stays
        // mono even when mono was not asked for.
        const int channels = m_mono ? 1 : std::clamp(m_decoder->ch_layout.nb_channels, 1, 2);
        Av::lib().av_channel_layout_default(&enc->ch_layout, channels);
        enc->bit_rate = int64_t(m_kbps) * 1000;
        // One tick is one sample, which lets m_pts simply count samples.
        enc->time_base = AVRational { 1, enc->sample_rate };
        check(Av::lib().avcodec_open2(enc, lame, nullptr), "open mp3 encoder");

        m_out = std::make_unique<FormatOutput>(m_output, "mp3");
        m_stream = m_out->addStream();
        // Copied only after avcodec_open2(), because opening the encoder completes its parameters.
        check(Av::lib().avcodec_parameters_from_context(m_stream->codecpar, enc), "mp3 parameters");
        m_stream->time_base = enc->time_base;

        SwrContext *swr = nullptr;
        check(Av::lib().swr_alloc_set_opts2(&swr, &enc->ch_layout, enc->sample_fmt, enc->sample_rate,
                                            &m_decoder->ch_layout, m_decoder->sample_fmt, m_decoder->sample_rate, 0,
                                            nullptr),
              "resampler");
        m_swr.reset(swr);
        check(Av::lib().swr_init(swr), "resampler init");
        // The FIFO is needed because decoded frames rarely have the length the encoder wants. The
        // size is only a starting value, as the FIFO grows on writing.
        m_fifo.reset(
            Av::lib().av_audio_fifo_alloc(enc->sample_fmt, channels, enc->frame_size > 0 ? enc->frame_size : 1152));
        if (!m_fifo)
            throw AvError("fifo", AVERROR(ENOMEM));
        m_out->begin();

        // Zero stands for an unknown length, and decode() then reports no progress.
        m_duration = m_in->duration > 0 ? double(m_in->duration) / AV_TIME_BASE : 0;
        PacketPtr packet = makePacket();
        for (;;) {
            // Asked once per packet, so a cancelled job stops after little extra work.
            m_control.checkCancelled();
            const int read = Av::lib().av_read_frame(m_in.get(), packet.get());
            if (read == AVERROR_EOF)
                break;
            check(read, "read");
            if (packet->stream_index == m_index)
                decode(packet.get());
            Av::lib().av_packet_unref(packet.get());
        }
        // The stages are emptied in the order the data flows: decoder, resampler, FIFO, encoder,
        // then the file. Each one may still hold samples, and another order would cut off the end
        // of the sound.
        decode(nullptr);
        convert(nullptr, 0);
        drain(true);
        encode(nullptr);
        m_out->finish();
    }

private:
    // Feeds one packet and takes out every frame it yields, so the decoder has room for the next
    // packet. A null packet starts the final flush.
    void decode(const AVPacket *packet)
    {
        const int sent = Av::lib().avcodec_send_packet(m_decoder.get(), packet);
        // A damaged packet is skipped instead of failing the whole file.
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR_EOF)
            check(sent, "decode");
        FramePtr frame = makeFrame();
        for (;;) {
            const int got = Av::lib().avcodec_receive_frame(m_decoder.get(), frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            if (got == AVERROR_INVALIDDATA)
                continue;
            check(got, "decoded frame");
            convert(const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
            if (m_duration > 0 && frame->best_effort_timestamp != AV_NOPTS_VALUE)
                m_control.report(seconds(frame->best_effort_timestamp, m_in->streams[m_index]->time_base) / m_duration);
            Av::lib().av_frame_unref(frame.get());
        }
    }

    // Resamples one decoded frame into the FIFO. Null input with a count of 0 fetches the samples
    // that the resampler still holds back.
    void convert(const uint8_t **in, int count)
    {
        AVCodecContext *enc = m_encoder.get();
        const int capacity = Av::lib().swr_get_out_samples(m_swr.get(), count);
        if (capacity <= 0)
            return;
        uint8_t **buffer = nullptr;
        check(Av::lib().av_samples_alloc_array_and_samples(&buffer, nullptr, enc->ch_layout.nb_channels, capacity,
                                                           enc->sample_fmt, 0),
              "samples");
        const int made = Av::lib().swr_convert(m_swr.get(), buffer, capacity, in, count);
        if (made > 0)
            Av::lib().av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void **>(buffer), made);
        // Freed before `made` is checked, because check() may throw. The first call frees the
        // sample memory, the second the array of channel pointers, so their order matters.
        Av::lib().av_freep(&buffer[0]);
        Av::lib().av_freep(&buffer);
        check(made, "resample");
        drain(false);
    }

    // With 3000 samples waiting and a frame size of 1152, two frames go out and 696 samples stay
    // for the next call. When `all` is set, they go out as a last, shorter frame; that is allowed
    // only at the end of the stream.
    void drain(bool all)
    {
        AVCodecContext *enc = m_encoder.get();
        const int frameSize = enc->frame_size > 0 ? enc->frame_size : 1152;
        while (Av::lib().av_audio_fifo_size(m_fifo.get()) >= frameSize
               || (all && Av::lib().av_audio_fifo_size(m_fifo.get()) > 0)) {
            const int n = std::min(frameSize, Av::lib().av_audio_fifo_size(m_fifo.get()));
            FramePtr frame = makeFrame();
            frame->nb_samples = n;
            frame->format = enc->sample_fmt;
            frame->sample_rate = enc->sample_rate;
            check(Av::lib().av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout), "layout");
            check(Av::lib().av_frame_get_buffer(frame.get(), 0), "audio buffer");
            Av::lib().av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(frame->data), n);
            // Timestamps come from the running sample count, not from the source: the frames start
            // at 0, 1152, 2304 and so on.
            frame->pts = m_pts;
            m_pts += n;
            encode(frame.get());
        }
    }

    // Sends one frame and writes every packet that is ready; a null frame makes the encoder give
    // up what it still holds.
    void encode(const AVFrame *frame)
    {
        check(Av::lib().avcodec_send_frame(m_encoder.get(), frame), "encode");
        PacketPtr packet = makePacket();
        for (;;) {
            const int got = Av::lib().avcodec_receive_packet(m_encoder.get(), packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            check(got, "encoded packet");
            // The muxer may replace the stream's time base when it writes the header, so the
            // conversion uses the stream's current value.
            Av::lib().av_packet_rescale_ts(packet.get(), m_encoder->time_base, m_stream->time_base);
            packet->stream_index = m_stream->index;
            m_out->write(packet.get());
        }
    }

    FormatInputPtr m_in;
    QString m_output;
    int m_kbps;
    bool m_mono;
    const Control &m_control;
    int m_index = -1;
    CodecContextPtr m_decoder;
    CodecContextPtr m_encoder;
    std::unique_ptr<FormatOutput> m_out;
    AVStream *m_stream = nullptr;
    SwrPtr m_swr;
    AudioFifoPtr m_fifo;
    int64_t m_pts = 0;
    double m_duration = 0;
};

// A missing or unreadable value gives the fallback; others are rounded and limited, so 500 becomes
// 320 and 3 becomes 8.
int bitrateOption(const QMap<QString, QString> &options, int fallback)
{
    const std::optional<double> kbps = decimalNumberText(options.value(QStringLiteral("bitrate")));
    if (!kbps || !std::isfinite(*kbps))
        return fallback;
    // libmp3lame's own bounds.
    return std::clamp(int(std::lround(*kbps)), 8, 320);
}

QString audioTool(const QString &slug, const QString &input, const QString &folder,
                  const QMap<QString, QString> &options, const Control &control)
{
    const bool compress = slug == kCompressAudio;
    // Compressing defaults to 96 kbit/s and extracting from video to 192; the mono option counts
    // for compressing only.
    const int kbps = bitrateOption(options, compress ? 96 : 192);
    const bool mono = compress && options.value(QStringLiteral("mono")) == QLatin1String("true");
    const QString name = baseName(input) + (compress ? QStringLiteral("-compressed.mp3") : QStringLiteral(".mp3"));
    const QString output = uniquePath(folder, name);
    try {
        Mp3Encoder encoder(input, output, kbps, mono, control);
        encoder.run();
    } catch (...) {
        // The encoder is already destroyed by unwinding here, so its output is closed before the
        // partial file is removed.
        QFile::remove(output);
        throw;
    }
    return output;
}

}

bool isServerMediaTool(const QString &slug)
{
    return videoToolSlugs().contains(slug) || slug == kCompressAudio || slug == kVideoToMp3;
}

// Outputs are in the order of the inputs. The first failure ends the run, so a result holds either
// all outputs or a failure code with none.
ServerToolResult runServerTool(const QString &slug, const QList<QString> &inputs, const QMap<QString, QString> &options,
                               const QString &outputFolder, std::function<bool()> cancelled,
                               std::function<void(double)> progress)
{
    ServerToolResult result;
    // Also removes the finished outputs of earlier inputs, because the job fails as a whole.
    const auto fail = [&result](const QString &code, const QString &message) {
        for (const QString &path : std::as_const(result.outputs))
            QFile::remove(path);
        result.outputs.clear();
        result.failureCode = code;
        result.message = message;
        return result;
    };
    if (!isServerMediaTool(slug))
        return fail(QStringLiteral("unsupported"), QStringLiteral("not a media tool: ") + slug);

    const int count = int(inputs.size());
    for (int i = 0; i < count; ++i) {
        Control control;
        control.cancelled = cancelled;
        // Maps the progress of one file onto the whole list: the second of four files at one half
        // reports (1 + 0.5) / 4 = 0.375. The clamp keeps a timestamp beyond the stated duration
        // from reaching into the next file's share.
        control.progress = [progress, i, count](double f) {
            if (progress)
                progress((i + std::clamp(f, 0.0, 1.0)) / count);
        };
        try {
            if (videoToolSlugs().contains(slug)) {
                // The runner keeps an original that did not get smaller, so the server
                // hands back every result.
                result.outputs.append(runVideoTool(slug, inputs.at(i), outputFolder, options, false, control));
            } else {
                result.outputs.append(audioTool(slug, inputs.at(i), outputFolder, options, control));
            }
        } catch (const Failure &failure) {
            // No other engine stands behind the server: a codec it cannot handle is a
            // file it cannot read.
            const QString code
                = failure.code() == QLatin1String("videoCodec") || failure.code() == QLatin1String("unknownTool")
                ? QStringLiteral("unsupported")
                : failure.code();
            return fail(code, QStringLiteral("%1: %2").arg(inputs.at(i), failure.code()));
        } catch (const Cancelled &) {
            return fail(QStringLiteral("cancelled"), QStringLiteral("cancelled"));
        } catch (const AvError &error) {
            return fail(QStringLiteral("unsupported"),
                        QStringLiteral("%1: %2").arg(inputs.at(i), QString::fromUtf8(error.what())));
        } catch (const std::exception &error) {
            return fail(QStringLiteral("generic"), QString::fromUtf8(error.what()));
        }
    }
    return result;
}

}
