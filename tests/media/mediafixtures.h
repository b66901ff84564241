#pragma once

#include <QSize>
#include <QString>

#include <vector>

// Short media files made at test time with the FFmpeg libraries, and a probe of what a
// tool wrote.
namespace Fixtures {

// One stretch of a clip's sound: its encoder ("mp2", "ac3", "aac"), rate, channels
// and length.
struct AudioPart {
    const char *encoder = "mp2";
    int rate = 48000;
    int channels = 2;
    double seconds = 1;
};

struct ClipSpec {
    int width = 160;
    int height = 120;
    double seconds = 3;
    int fps = 30;
    bool audio = true;
    // The sound as 16-bit PCM instead of AAC.
    bool pcmAudio = false;
    // Key frame every this many frames.
    int gop = 30;
    // "libx264", "mpeg4" or "mpeg2video".
    const char *videoEncoder = "libx264";
    // Lets the H.264 encoder reorder frames (B-frames), as most cameras' files do.
    bool bframes = false;
    // Bits per second of the video; 0 lets the encoder choose its quality.
    qint64 videoBitRate = 0;
    // Degrees the picture is shown turned by (0, 90, …).
    int rotation = 0;
    // Adds a second picture stream (MPEG-4 part 2, 80 × 60) after the first.
    bool secondVideo = false;
    // Writes random bytes as the video packets: no frame of it decodes.
    bool garbageVideo = false;
    // Seconds added to every time stamp, as camcorders' transport streams begin late.
    double startSeconds = 0;
    // Seconds added to the picture's time stamps only (to the nearest frame), so that
    // the sound begins that long before it.
    double pictureStartSeconds = 0;
    // Writes an MPEG-4 file's index before its data, as phones and web pages do, so
    // that a copy cut short still opens.
    bool fastStart = false;
    // The sound as these parts one after the other in one stream, as a broadcast
    // recording changes its sound mid-way; replaces the 44.1 kHz stereo tone.
    std::vector<AudioPart> audioParts;
    // Seconds of picture before those parts begin.
    double soundStartSeconds = 0;
};

// Writes the clip in the container that the path's extension names (.mp4, .mov, .mkv,
// .avi, .ts, .vob).
void makeClip(const QString &path, const ClipSpec &spec = ClipSpec());

// A tone of `seconds` at 44.1 kHz stereo, in the container of the extension (.wav as
// PCM, .m4a as AAC, .mp3 as MP3).
void makeTone(const QString &path, double seconds, int channels = 2);

struct Probe {
    QString videoCodec;
    QString audioCodec;
    QSize size;
    double duration = 0;
    double videoDuration = 0;
    // Frames of the first video stream that a player shows (an edit list can hide some).
    int shownFrames = 0;
    int audioChannels = 0;
    int audioRate = 0;
    // Seconds of sound the first audio stream holds, from its packets' time stamps.
    double audioDuration = 0;
    double rotation = 0;
    int videoStreams = 0;
    int audioStreams = 0;
    double fps = 0;
    QString format;
};

Probe probe(const QString &path);

// Where the last packet that ends before byte `limit` of the file ends; -1 when none.
qint64 lastPacketEndBefore(const QString &path, qint64 limit);

// Where the bytes of the video packet nearest the middle of the file lie, skipping
// key frames; size 0 when none.
struct Span {
    qint64 pos = 0;
    qint64 size = 0;
};
Span middleVideoPacket(const QString &path);

}
