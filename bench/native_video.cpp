// The native video code beside the ffmpeg command line on the same 1080p clip, with
// the same encoder settings, in the same run: compress (x264 at the "medium" rate,
// 720p, AAC), convert to MP4 re-encoded ("high", no height limit), convert by stream
// copy, and a stream-copy trim beside "ffmpeg -c copy". Each is timed three times;
// the medians and their ratio are printed with the goal.
//
// Needs the ffmpeg program (Debian package "ffmpeg", installed by scripts/setup).

#include "avwrap.h"
#include "mediafixtures.h"
#include "videoencode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Takes the middle of three runs, so one slow run does not count: 2.0, 3.5 and 2.1 s give 2.1. The
// index returned is tied to the number of runs, and both must change together.
double medianSeconds(const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

// The ffmpeg program with an argument list; never through a shell.
void runFfmpeg(const QString &program, QStringList arguments)
{
    // Prepending builds the front of the list backwards: the program receives "-y -v error" and
    // then the caller's arguments. "-y" is needed because the output path is reused and ffmpeg
    // would otherwise ask before overwriting. The list is a copy, so the caller can pass the same
    // one for each run.
    arguments.prepend(QStringLiteral("error"));
    arguments.prepend(QStringLiteral("-v"));
    arguments.prepend(QStringLiteral("-y"));
    QProcess process;
    process.start(program, arguments);
    // Waits up to ten minutes. The wait also returns false when the program could not be started,
    // so the exit code is read only after a finished run. A failure ends the benchmark, as its
    // time would mean nothing in a median.
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", process.readAllStandardError().constData());
        std::exit(1);
    }
}

// A ratio below 1 means the native code was faster. Against a goal of 1.15, 2.2 s beside 2.0 s
// gives 1.10 and passes, while 2.4 s gives 1.20 and misses. The result is printed and not passed
// on.
void row(const char *what, double native, double cli, double goal)
{
    const double ratio = native / cli;
    std::printf("%-26s native %7.3f s   ffmpeg %7.3f s   ratio %5.2f   goal <= %.2f  %s\n", what, native, cli, ratio,
                goal, ratio <= goal ? "ok" : "MISSED");
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // Checked before the clip is made, so a missing program ends the run at once.
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "the ffmpeg program is missing; run scripts/setup\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("source.mov"));
    // The length has to cover the trim further down, which ends at second 4. Fields not set here
    // keep the defaults of the spec, among them the frame rate printed later.
    Fixtures::ClipSpec spec;
    spec.width = 1920;
    spec.height = 1080;
    spec.seconds = 6;
    spec.videoBitRate = 10000000;
    Fixtures::makeClip(input, spec);
    // Both sides write to this one path, each run replacing the result of the one before.
    const QString out = dir.filePath(QStringLiteral("out.mp4"));

    // The settings the transcoder derives from the source, for the command line.
    Media::VideoFacts facts;
    {
        // The block closes the input before any timed work starts; the facts are kept.
        Media::FormatInputPtr in = Media::openInput(input);
        facts = Media::videoFacts(in.get(), Media::firstStream(in.get(), AVMEDIA_TYPE_VIDEO));
    }
    const Media::Control control;

    // Works out size and bit rate with the Media helpers and hands them to ffmpeg as plain
    // numbers, so a change to those rules reaches both sides. The size comes first because the
    // rate depends on it.
    const auto compareEncode = [&](const char *what, const QString &quality, int maxHeight) {
        const QSize size = Media::outputSize(facts.natural, facts.transform, maxHeight);
        const qint64 rate = Media::videoBitRate(facts, size, quality, maxHeight);
        const double native
            = medianSeconds([&] { Media::transcode(input, out, quality, maxHeight, true, std::nullopt, control); });
        // These options have to follow the settings of the native encoder, or the ratio compares
        // different work. The question mark in "0:a:0?" makes the audio optional, so a clip
        // without sound would not fail.
        const QStringList arguments {
            QStringLiteral("-i"),
            input,
            QStringLiteral("-map"),
            QStringLiteral("0:v:0"),
            QStringLiteral("-map"),
            QStringLiteral("0:a:0?"),
            QStringLiteral("-vf"),
            QStringLiteral("scale=%1:%2:flags=bicubic").arg(size.width()).arg(size.height()),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-preset"),
            QStringLiteral("fast"),
            QStringLiteral("-profile:v"),
            QStringLiteral("high"),
            QStringLiteral("-b:v"),
            QString::number(rate),
            QStringLiteral("-c:a"),
            QStringLiteral("aac"),
            QStringLiteral("-b:a"),
            QStringLiteral("128k"),
            QStringLiteral("-ar"),
            QStringLiteral("48000"),
            QStringLiteral("-ac"),
            QStringLiteral("2"),
            QStringLiteral("-movflags"),
            QStringLiteral("+faststart"),
            out,
        };
        // This time includes starting the ffmpeg process on each run, while the native code runs
        // inside the benchmark.
        const double cli = medianSeconds([&] { runFfmpeg(ffmpeg, arguments); });
        row(what, native, cli, 1.15);
    };

    std::printf("1080p clip, %g s, %d fps\n", spec.seconds, spec.fps);
    compareEncode("compress (medium, 720p)", QStringLiteral("medium"), 720);
    compareEncode("convert, encoded (high)", QStringLiteral("high"), 0);

    {
        const double native = medianSeconds([&] { Media::copyToMp4(input, out, true, std::nullopt, true, control); });
        // "0:v" and "0:a?" take all video and audio streams, unlike the encode above, which maps
        // the first of each. Packets are copied without being decoded.
        const double cli = medianSeconds([&] {
            runFfmpeg(ffmpeg,
                      { QStringLiteral("-i"), input, QStringLiteral("-map"), QStringLiteral("0:v"),
                        QStringLiteral("-map"), QStringLiteral("0:a?"), QStringLiteral("-c"), QStringLiteral("copy"),
                        QStringLiteral("-movflags"), QStringLiteral("+faststart"), out });
        });
        row("convert, stream copy", native, cli, 1.2);
    }
    {
        const Media::TimeRange range { 1, 4 };
        // A false result is reported on stderr but its time still enters the median, so that
        // message means the native figure is not that of a copy.
        const double native = medianSeconds([&] {
            if (!Media::copyToMp4(input, out, true, range, true, control))
                std::fprintf(stderr, "the trim was not copied\n");
        });
        // The native range is given as start and end, ffmpeg's as start and length: 4 - 1 = 3 s.
        // "-ss" stands before "-i" so that ffmpeg seeks in the input instead of reading and
        // discarding the first second.
        const double cli = medianSeconds([&] {
            runFfmpeg(ffmpeg,
                      { QStringLiteral("-ss"), QStringLiteral("1"), QStringLiteral("-i"), input, QStringLiteral("-t"),
                        QStringLiteral("3"), QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
                        QStringLiteral("0:a?"), QStringLiteral("-c"), QStringLiteral("copy"),
                        QStringLiteral("-movflags"), QStringLiteral("+faststart"), out });
        });
        row("trim 1-4 s, stream copy", native, cli, 1.2);
    }
    // A missed goal does not change the exit code; a missing or failing ffmpeg makes it 1.
    return 0;
}
