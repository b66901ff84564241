// Cold start: a new process of the application to the first frame of its main window,
// against the in-process stand-in, beside the smallest Qt Quick window started the same
// way in the same run. Prints both medians and their ratio (the goal is at most 1.5).
//
//   bench_cold_start [runs]
#include "appconfig.h"
#include "devservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Milliseconds from starting the program to its "first frame" line, or none.
std::optional<double> firstFrame(const QString &program, const QStringList &arguments, const QString &home)
{
    QDir().mkpath(home + "/run");
    // A runtime folder is meant to be open to its owner alone, hence these permissions, set before
    // the program starts.
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    // The XDG folders are set besides HOME because values inherited from the caller would take
    // precedence over the defaults under HOME.
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    // A platform chosen by the caller is kept, so the same benchmark can run on a real display.
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("QT_LOGGING_RULES", "lumaro.shell.info=true;qt.webenginecontext.info=false");

    QProcess process;
    process.setProcessEnvironment(env);
    // With the channels merged, the one readyRead handler sees the line whether it is written to
    // standard output or standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Collects all output, since the awaited text may arrive split over two reads; it is also what
    // gets printed on failure.
    QByteArray seen;
    QEventLoop loop;
    std::optional<double> result;
    QElapsedTimer clock;
    QObject::connect(&process, &QProcess::readyRead, &loop, [&] {
        seen += process.readAll();
        if (!result && seen.contains("first frame")) {
            result = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    // A program that exits before its first frame ends the wait with no result.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Gives up after a minute. The loop is the timer's receiver, so a timer left from a finished
    // run is dropped with its loop.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // Started just before the process, so creating the process counts too.
    clock.start();
    process.start(program, arguments);
    loop.exec();
    // The program stays open after its first frame, so it is ended here and waited for before the
    // next one starts.
    process.kill();
    process.waitForFinished(5000);
    if (!result)
        std::fprintf(stderr, "%s gave no first frame:\n%s\n", qPrintable(program), seen.constData());
    return result;
}

// Takes a copy, so sorting leaves the caller's list alone. The list must not be empty. For 400,
// 300, 500 and 320 the middle pair is 320 and 400, giving 360.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so the medians have a value to
    // work on.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    // Declared before the service, so the folder is removed only after the service is destroyed.
    QTemporaryDir dir;
    const AppConfig config(QVariantMap {}, QUrl(QStringLiteral("http://127.0.0.1")));
    AppConfig::setShared(&config);
    DevService::Options options;
    options.dataFolder = dir.filePath("service");
    DevService service(options);
    if (!service.start()) {
        std::fprintf(stderr, "The stand-in did not start: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    const QStringList appArguments { "-LMBaseURL", service.baseUrl().toString() };

    QList<double> appTimes;
    QList<double> minimalTimes;
    for (int i = 0; i < runs; ++i) {
        // Each run is a first launch: its own home and runtime folder.
        const auto appTime = firstFrame(LUMARO_APP, appArguments, dir.filePath(QString("app-%1").arg(i)));
        const auto minimalTime = firstFrame(LUMARO_MINIMAL, {}, dir.filePath(QString("minimal-%1").arg(i)));
        // One failed launch ends the benchmark without figures, so both lists hold exactly one
        // time per run.
        if (!appTime || !minimalTime)
            return 1;
        appTimes.append(*appTime);
        minimalTimes.append(*minimalTime);
    }
    const double appMedian = median(appTimes);
    const double minimalMedian = median(minimalTimes);
    std::printf("cold start to the first frame, median of %d runs\n", runs);
    std::printf("  lumaro:         %8.1f ms\n", appMedian);
    std::printf("  minimal window: %8.1f ms\n", minimalMedian);
    // The ratio is printed but not judged: the exit code is 0 even above the goal.
    std::printf("  ratio:          %8.2fx (goal <= 1.50x)\n", appMedian / minimalMedian);
    return 0;
}
