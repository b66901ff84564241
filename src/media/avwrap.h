#pragma once

// Small owners of FFmpeg's objects, so that every way out of an encode (an error, a
// cancel, the end) frees them exactly once.

#include "avlib.h"

#include "videoencode.h"

#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace Media {

// A failure of an FFmpeg call, with the library's own text; callers turn it into a
// failure code of the tool.
class AvError : public std::runtime_error {
public:
    AvError(const char *what, int code);
    int code() const { return m_code; }

private:
    int m_code;
};

// Throws AvError when `result` is negative; returns it otherwise.
int check(int result, const char *what);

struct FormatInputDeleter {
    void operator()(AVFormatContext *context) const { Av::lib().avformat_close_input(&context); }
};
using FormatInputPtr = std::unique_ptr<AVFormatContext, FormatInputDeleter>;

struct CodecContextDeleter {
    void operator()(AVCodecContext *context) const { Av::lib().avcodec_free_context(&context); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

struct FrameDeleter {
    void operator()(AVFrame *frame) const { Av::lib().av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

struct PacketDeleter {
    void operator()(AVPacket *packet) const { Av::lib().av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

struct SwsDeleter {
    void operator()(SwsContext *context) const { Av::lib().sws_freeContext(context); }
};
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

struct SwrDeleter {
    void operator()(SwrContext *context) const { Av::lib().swr_free(&context); }
};
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;

struct AudioFifoDeleter {
    void operator()(AVAudioFifo *fifo) const { Av::lib().av_audio_fifo_free(fifo); }
};
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

FramePtr makeFrame();
PacketPtr makePacket();

// Sends FFmpeg's own log lines to the "lumaro.media" category's level: none unless its
// debug output is on. Called by openInput; writers that open no input call it too.
void quietLibraries();

// Whether the reader of `input` reported damage while this lives, on this thread.
// FFmpeg's readers skip what they cannot read of a damaged file (a Matroska cluster
// with spoilt bytes) and go on from the next part they recognise, saying so only in
// their log as an error.
class ReadWatch {
public:
    explicit ReadWatch(const AVFormatContext *input);
    ~ReadWatch();
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;
    bool damaged() const;
};

// An input file opened and its streams read; throws AvError. `interrupt`, when it has
// a callback, is polled through every blocking read, so a caller can give up on a file
// that is slow or never ends (the libraries then fail with AVERROR_EXIT).
FormatInputPtr openInput(const QString &path, AVIOInterruptCB interrupt = {});

// What reading one file may cost: bytes read from it, and time. Some containers are
// read by looking for the next packet, through any stretch of bytes that holds none
// (a hole of zeros in a recording): a bound on packets says nothing of those.
class ReadBudget {
public:
    ReadBudget(qint64 bytes, std::chrono::milliseconds time);
    ReadBudget(const ReadBudget &) = delete;
    ReadBudget &operator=(const ReadBudget &) = delete;

    // Whether a read of the file was stopped because the budget was spent; what the
    // libraries made of the file then comes of a part of what they meant to read.
    bool spent() const { return m_spent; }

private:
    friend FormatInputPtr openInput(const QString &path, ReadBudget &budget);
    static int interrupt(void *opaque);

    qint64 m_bytes;
    QDeadlineTimer m_deadline;
    const AVFormatContext *m_input = nullptr;
    bool m_spent = false;
};

// An input opened as above, every read of it held to the budget, which must outlive
// it. A spent budget ends the reads of the open, or any later one, early (see spent()).
FormatInputPtr openInput(const QString &path, ReadBudget &budget);

// An output file being written: the muxer context and its file. The destructor closes
// the file and frees the context whether or not the trailer was written.
class FormatOutput {
public:
    // `format` is the muxer's short name ("mp4", "mp3").
    FormatOutput(const QString &path, const char *format);
    ~FormatOutput();
    FormatOutput(const FormatOutput &) = delete;
    FormatOutput &operator=(const FormatOutput &) = delete;

    AVFormatContext *get() const { return m_context; }
    AVFormatContext *operator->() const { return m_context; }
    AVStream *addStream();
    // Opens the file and writes the header with the muxer options given.
    void begin(AVDictionary **options = nullptr);
    void write(AVPacket *packet);
    void finish();

private:
    AVFormatContext *m_context = nullptr;
    QString m_path;
};

// The first stream of the type that is real media (a cover picture is not a video).
int firstStream(AVFormatContext *input, AVMediaType type);

// A decoder opened for the stream; null when FFmpeg has none or it does not open.
// `threads` 0 lets the decoder choose; work that already runs on a pool of its own
// asks for 1.
CodecContextPtr openDecoder(AVStream *stream, int threads = 0);

// The facts of a video stream: its coded size, the display matrix it carries, the
// nominal frame rate and the data rate (the stream's own, else what the container's
// total leaves after the other streams).
VideoFacts videoFacts(AVFormatContext *input, int stream);

// Seconds of a timestamp in the stream's time base.
double seconds(int64_t ts, AVRational base);

// Where the file's streams end, in its own time, as its header states; NaN when it
// states no length. A stream's length counts from its own start, while a container's
// whole length (Matroska, MPEG-4 with a late first edit) counts from time 0.
double statedEnd(const AVFormatContext *input);

// Seconds from the first time stamp of the video stream to its end, as the header
// states; 0 when it does not say.
double videoLength(const AVFormatContext *input, int video);

}
