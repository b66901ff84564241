#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <exception>
#include <functional>

// The video tools that run on this machine with the FFmpeg libraries instead of on the
// service's server: compress, convert to MP4, mute and trim.
class NativeVideo {
public:
    NativeVideo() = delete;

    // A run stopped by `cancel`; its outputs are gone with its temporary folder.
    class Cancelled : public std::exception {
    public:
        const char *what() const noexcept override { return "cancelled"; }
    };

    // "compress-video", "mov-to-mp4", "mute-video", "trim-video".
    static QSet<QString> slugs();

    // Whether the FFmpeg libraries are there to run them; loads them on the first call,
    // from any thread. Without them the tools are not this machine's to run.
    static bool available();

    // Runs the tool on the inputs one after another, off the main thread, and returns
    // one output per input, in order, all in a new "lm-native-<uuid>" folder of the
    // system's temporary folder, which the caller removes once it has placed them.
    // `progress` gets the whole run's fraction on the main thread, every 0.3 s while
    // it works. `runId` names the run for `cancel` (may be empty).
    // Throws APIError::tool with the failure code ("videoCodec", "corrupt" also for a
    // file that cannot be opened as a video, "noVideo", "unknownTool", "range",
    // "alreadySmall"), APIError::failed for a temporary folder that cannot be made, and
    // Cancelled. A run that fails removes its temporary folder.
    static QCoro::Task<QList<QUrl>> run(QString slug, QList<QUrl> inputs, QMap<QString, QString> values,
                                        std::function<void(double)> progress, QString runId = QString());

    // Stops the run of that id: its encode loop ends at the next frame or packet and the
    // run throws Cancelled. An id of no running run is ignored. Main thread only.
    static void cancel(const QString &runId);

    // The whole run's fraction when input `index` of `count` is `fraction` done; the
    // fraction is kept between 0 and 1.
    static double runFraction(double fraction, int index, int count);
};
