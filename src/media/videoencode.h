#pragma once

#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

// The encode work shared by the app's native video tools and the stand-in service:
// plain synchronous functions, called on a worker thread.
namespace Media {

// A tool's failure with its code ("videoCodec", "noVideo", "range", "alreadySmall",
// "noAudio"); the caller turns it into the user's message.
class Failure : public std::exception {
public:
    explicit Failure(QString code);
    const QString &code() const { return m_code; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QByteArray m_what;
};

// The run was cancelled while it worked.
class Cancelled : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled"; }
};

// What a worker asks of its caller: whether to stop, and where to report the fraction
// of the current file done (from any thread; the fraction is not clamped).
struct Control {
    std::function<bool()> cancelled;
    std::function<void(double)> progress;

    // Throws Cancelled once the caller has asked to stop.
    void checkCancelled() const;
    void report(double fraction) const;
};

// A kept time range of a source, in seconds from its start.
struct TimeRange {
    double start = 0;
    double end = 0;
};

// The facts of a file's first video stream that the encode settings are made from.
struct VideoFacts {
    QSizeF natural;
    // The rotation the picture is shown with.
    QTransform transform;
    double fps = 0;
    // Bits per second of the video stream; 0 when the file does not say.
    double dataRate = 0;
};

// Bits per pixel and frame of a quality word; unknown words count as "medium".
double bitsPerPixel(const QString &quality);

// The coded output sides: the natural sides scaled so that the displayed height is at
// most maxHeight (0 or less: no limit), each rounded to an even number, at least 2.
QSize outputSize(QSizeF natural, const QTransform &transform, int maxHeight);

// Bits per second asked of the encoder: frame rate (30 when unknown) × pixels × bits
// per pixel, capped at 80 % of the source's rate except for "high" without a limit.
qint64 videoBitRate(const VideoFacts &facts, QSize size, const QString &quality, int maxHeight);

// The source time of a picture that carries none: `step` ticks after the one before it,
// `last`. Throws Failure("corrupt") when that lies beyond the time stamps a file may
// carry (a picture before it stood near the end of what 64 bits count).
int64_t followingFrameTime(int64_t last, int64_t step);

// Re-encodes the first video stream (H.264) and, when keepAudio is set, the first audio
// stream (AAC, 2 channels, 48 kHz, 128 kbit/s) into an MPEG-4 file at `output`.
// Throws AvError when the input cannot be opened, Failure("corrupt") when the input
// was cut short or its container or data is damaged, Failure("videoCodec") when its video or
// sound cannot be decoded or the output cannot be written, and Cancelled.
// The output file is left for the caller to remove.
void transcode(const QString &input, const QString &output, const QString &quality, int maxHeight, bool keepAudio,
               std::optional<TimeRange> range, const Control &control);

// Copies the video streams (and the audio streams when keepAudio is set) into an
// MPEG-4 file without re-encoding. With a range the copy starts at the range's start
// and stops at its end; when `exact` is set and the copy could not begin and end on
// the frames asked for (the start is no key frame, or frames are reordered and the cut
// ends before the file does), nothing is written. Answers whether the file was written; false also when
// a stream's codec does not fit MPEG-4 or writing fails. Throws Failure("corrupt")
// when the input was cut short or its container or data is damaged (what is copied
// is decoded to find out), and Cancelled.
bool copyToMp4(const QString &input, const QString &output, bool keepAudio, std::optional<TimeRange> range, bool exact,
               const Control &control);

}
