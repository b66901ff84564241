#include "avwrap.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include <string>

namespace Media {

namespace {
std::string describe(const char *what, int code)
{
    if (!Av::available())
        return std::string(what) + ": " + Av::loadError().toStdString();
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Av::lib().av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}
}

AvError::AvError(const char *what, int code)
    : std::runtime_error(describe(what, code))
    , m_code(code)
{
}

int check(int result, const char *what)
{
    if (result < 0)
        throw AvError(what, result);
    return result;
}

FramePtr makeFrame()
{
    FramePtr frame(Av::lib().av_frame_alloc());
    if (!frame)
        throw AvError("av_frame_alloc", AVERROR(ENOMEM));
    return frame;
}

PacketPtr makePacket()
{
    PacketPtr packet(Av::lib().av_packet_alloc());
    if (!packet)
        throw AvError("av_packet_alloc", AVERROR(ENOMEM));
    return packet;
}

Q_LOGGING_CATEGORY(lcMedia, "lumaro.media", QtWarningMsg)

namespace {

// The reader that a ReadWatch of this thread watches, and whether it reported damage.
thread_local const void *t_watched = nullptr;
thread_local bool t_damaged = false;

void logLine(void *source, int level, const char *format, va_list arguments)
{
    if (source && source == t_watched && level <= AV_LOG_ERROR)
        t_damaged = true;
    // The default writer keeps to the level set below.
    Av::lib().av_log_default_callback(source, level, format, arguments);
}

}

void quietLibraries()
{
    // FFmpeg writes its own notes to stderr; they follow our logging category instead.
    static std::once_flag once;
    std::call_once(once, [] {
        Av::lib().av_log_set_level(lcMedia().isDebugEnabled() ? AV_LOG_INFO : AV_LOG_QUIET);
        Av::lib().av_log_set_callback(logLine);
    });
}

ReadWatch::ReadWatch(const AVFormatContext *input)
{
    t_watched = input;
    t_damaged = false;
}

ReadWatch::~ReadWatch()
{
    t_watched = nullptr;
    t_damaged = false;
}

bool ReadWatch::damaged() const
{
    return t_damaged;
}

namespace {

// `watched`, when given, learns the context as soon as it exists, before anything of
// the file is read.
FormatInputPtr openWith(const QString &path, AVIOInterruptCB interrupt, const AVFormatContext **watched)
{
    // Every piece of video work begins here: without the libraries it ends here too.
    if (!Av::available())
        throw AvError("open", AVERROR(ENOSYS));
    quietLibraries();
    AVFormatContext *context = Av::lib().avformat_alloc_context();
    if (!context)
        throw AvError("open", AVERROR(ENOMEM));
    context->interrupt_callback = interrupt;
    if (watched)
        *watched = context;
    const QByteArray name = QFile::encodeName(path);
    // A file is read as itself only: playlists and concat lists, which would make the
    // libraries open other files or network addresses named inside a user's file, are
    // not among the containers, and no protocol but plain files is allowed.
    AVDictionary *options = nullptr;
    Av::lib().av_dict_set(&options, "protocol_whitelist", "file", 0);
    Av::lib().av_dict_set(&options, "format_whitelist",
                          "mov,matroska,avi,mpegts,mpeg,flv,asf,mxf,nut,ivf,dv,rm,wav,w64,aiff,caf,mp3,aac,flac,ogg,"
                          "amr,ac3,eac3,dts,truehd,wv,ape,tta,au,voc,gif,h264,hevc,m4v,mpegvideo",
                          0);
    // On failure this frees the context allocated above.
    const int opened = Av::lib().avformat_open_input(&context, name.constData(), nullptr, &options);
    Av::lib().av_dict_free(&options);
    check(opened, "open");
    FormatInputPtr owned(context);
    check(Av::lib().avformat_find_stream_info(context, nullptr), "stream info");
    return owned;
}

}

FormatInputPtr openInput(const QString &path, AVIOInterruptCB interrupt)
{
    return openWith(path, interrupt, nullptr);
}

ReadBudget::ReadBudget(qint64 bytes, std::chrono::milliseconds time)
    : m_bytes(bytes)
    , m_deadline(time)
{
}

int ReadBudget::interrupt(void *opaque)
{
    auto *budget = static_cast<ReadBudget *>(opaque);
    const AVIOContext *io = budget->m_input ? budget->m_input->pb : nullptr;
    if ((io && io->bytes_read > budget->m_bytes) || budget->m_deadline.hasExpired())
        budget->m_spent = true;
    return budget->m_spent ? 1 : 0;
}

FormatInputPtr openInput(const QString &path, ReadBudget &budget)
{
    return openWith(path, AVIOInterruptCB { &ReadBudget::interrupt, &budget }, &budget.m_input);
}

FormatOutput::FormatOutput(const QString &path, const char *format)
    : m_path(path)
{
    if (!Av::available())
        throw AvError("output", AVERROR(ENOSYS));
    quietLibraries();
    const QByteArray name = QFile::encodeName(path);
    check(Av::lib().avformat_alloc_output_context2(&m_context, nullptr, format, name.constData()), "output");
}

FormatOutput::~FormatOutput()
{
    if (m_context && !(m_context->oformat->flags & AVFMT_NOFILE))
        Av::lib().avio_closep(&m_context->pb);
    Av::lib().avformat_free_context(m_context);
}

AVStream *FormatOutput::addStream()
{
    AVStream *stream = Av::lib().avformat_new_stream(m_context, nullptr);
    if (!stream)
        throw AvError("new stream", AVERROR(ENOMEM));
    return stream;
}

void FormatOutput::begin(AVDictionary **options)
{
    const QByteArray name = QFile::encodeName(m_path);
    if (!(m_context->oformat->flags & AVFMT_NOFILE))
        check(Av::lib().avio_open(&m_context->pb, name.constData(), AVIO_FLAG_WRITE), "create output");
    check(Av::lib().avformat_write_header(m_context, options), "write header");
}

void FormatOutput::write(AVPacket *packet)
{
    check(Av::lib().av_interleaved_write_frame(m_context, packet), "write");
}

void FormatOutput::finish()
{
    check(Av::lib().av_write_trailer(m_context), "write trailer");
}

int firstStream(AVFormatContext *input, AVMediaType type)
{
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *stream = input->streams[i];
        if (stream->codecpar->codec_type != type)
            continue;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        return int(i);
    }
    return -1;
}

CodecContextPtr openDecoder(AVStream *stream, int threads)
{
    const AVCodec *codec = Av::lib().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecContextPtr context(Av::lib().avcodec_alloc_context3(codec));
    if (!context)
        return nullptr;
    if (Av::lib().avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return nullptr;
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    if (Av::lib().avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

VideoFacts videoFacts(AVFormatContext *input, int index)
{
    const AVStream *stream = input->streams[index];
    VideoFacts facts;
    facts.natural = QSizeF(stream->codecpar->width, stream->codecpar->height);
    size_t size = 0;
    const uint8_t *data = Av::lib().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (data && size >= 9 * sizeof(int32_t)) {
        int32_t matrix[9];
        memcpy(matrix, data, sizeof matrix);
        // The upper 2 × 2 part is 16.16 fixed point; only the turn and mirror matter here.
        facts.transform
            = QTransform(matrix[0] / 65536.0, matrix[1] / 65536.0, matrix[3] / 65536.0, matrix[4] / 65536.0, 0, 0);
    }
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        facts.fps = av_q2d(stream->avg_frame_rate);
    if (stream->codecpar->bit_rate > 0) {
        facts.dataRate = double(stream->codecpar->bit_rate);
    } else if (input->bit_rate > 0) {
        double others = 0;
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            if (int(i) != index)
                others += double(std::max<int64_t>(0, input->streams[i]->codecpar->bit_rate));
        }
        // The libraries spread the file's bits over the container's whole length, which
        // for a picture that begins late (a clock that stood at 1000 s, sound that began
        // long before) is far more than the picture's own.
        double total = double(input->bit_rate);
        const int64_t size = input->pb ? Av::lib().avio_size(input->pb) : -1;
        const double length = videoLength(input, index);
        if (size > 0 && length > 0)
            total = double(size) * 8 / length;
        if (total > others)
            facts.dataRate = total - others;
    }
    return facts;
}

double seconds(int64_t ts, AVRational base)
{
    if (ts == AV_NOPTS_VALUE)
        return 0;
    return double(ts) * av_q2d(base);
}

double statedEnd(const AVFormatContext *input)
{
    double end = std::numeric_limits<double>::quiet_NaN();
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *stream = input->streams[i];
        if (stream->duration <= 0 || stream->duration == AV_NOPTS_VALUE || stream->start_time == AV_NOPTS_VALUE)
            continue;
        const double streamEnd
            = seconds(stream->start_time, stream->time_base) + seconds(stream->duration, stream->time_base);
        if (!(streamEnd <= end))
            end = streamEnd;
    }
    if (!std::isnan(end) || input->duration <= 0 || input->duration == AV_NOPTS_VALUE)
        return end;
    // The container's length may count from time 0 or from its first time stamp: the
    // nearer end is the one a whole file surely reaches.
    const double length = double(input->duration) / AV_TIME_BASE;
    const double start = input->start_time == AV_NOPTS_VALUE ? 0 : double(input->start_time) / AV_TIME_BASE;
    return std::min(length, start + length);
}

double videoLength(const AVFormatContext *input, int video)
{
    const AVStream *stream = input->streams[video];
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE)
        return seconds(stream->duration, stream->time_base);
    const double start = stream->start_time == AV_NOPTS_VALUE ? 0 : seconds(stream->start_time, stream->time_base);
    const double end = statedEnd(input);
    return end > start ? end - start : 0;
}

}
