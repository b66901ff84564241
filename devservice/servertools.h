#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// The media tools of the stand-in service, as plain synchronous functions for its job
// worker threads. The four video tools share their encode code with the app's native
// runs; the audio tools encode MP3 with libmp3lame.
namespace Media {

struct ServerToolResult {
    // The output files, one per input, in the input order; empty on failure.
    QList<QString> outputs;
    // Empty on success; else a failure code of the catalogue: "noVideo", "noAudio",
    // "range", "unsupported" (a file these libraries cannot read or the tool cannot
    // handle), "badOptions", "cancelled" or "generic".
    QString failureCode;
    // A short English line for the service's log; never shown to users.
    QString message;

    bool ok() const { return failureCode.isEmpty(); }
};

// The slugs runServerTool knows: the four video tools, "compress-audio" and
// "video-to-mp3".
bool isServerMediaTool(const QString &slug);

// Runs one tool over all inputs, writing each output into `outputFolder` under a name
// no other file there has. `cancelled` is polled between frames; `progress` gets the
// whole run's fraction (0 to 1) on the calling thread. On any failure the outputs
// written so far are removed.
ServerToolResult runServerTool(const QString &slug, const QList<QString> &inputs, const QMap<QString, QString> &options,
                               const QString &outputFolder, std::function<bool()> cancelled,
                               std::function<void(double)> progress);

}
