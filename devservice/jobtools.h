#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// The work of the stand-in's server tools, one function per slug. Each runs on a
// worker thread, reads its inputs, writes its results into the given folder and
// throws `JobTools::Failure` with a failure code when it cannot.
namespace JobTools {

struct Input {
    QString path;
    QString name; // as the client sent it
};

struct Output {
    QString path;
    QString name;
    QString type;
};

struct Failure {
    QString code;
};

using Options = QMap<QString, QString>;
// Percent, 0 to 100.
using Progress = std::function<void(double)>;
// Whether the job is to stop (the stand-in is shutting down); long work polls it.
using Stopped = std::function<bool()>;
using Run = std::function<QList<Output>(const QList<Input> &inputs, const Options &options, const QString &folder,
                                        const Progress &progress, const Stopped &stopped)>;

// The tool's function; nothing for a slug the stand-in does not run.
std::optional<Run> find(const QString &slug);

// The extractive summary of a text: its best-scored sentences, in reading order.
QString summarize(const QString &text, int sentences);

}
