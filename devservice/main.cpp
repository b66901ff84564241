/*
 * Runs the local service as a command-line program: it checks the options, builds a DevService
 * from them, starts it, adds one dev account and stays in the event loop until a stop signal. The
 * application object is created before the service, so the service is destroyed while the
 * application still exists. The base URL and the token line go to standard output and errors to
 * standard error. A rejected option value exits with 2, a failed start with 1.
 */
#include "devservice.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends of a socket pair: the signal handler writes to [1] and the notifier watches [0]. It
// is global because a signal handler has no argument to carry context.
int g_signalPipe[2] = { -1, -1 };

// Runs in signal context, where only async-signal-safe calls such as write() are allowed. Qt
// calls, allocations and locks must stay out; the real work happens in the event loop once the
// byte arrives.
void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop instead of the process, so that the service's
// destructor runs and removes its folder of uploads in progress.
void quitOnStopSignals(QCoreApplication &app)
{
    // Without the pair the default signal action stays in place, and a signal ends the process at
    // once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // The handlers are installed last, when the notifier is already watching. A signal that comes
    // before exec() leaves its byte in the socket, and the notifier fires once the loop runs.
    struct sigaction action { };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are restarted where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QString randomToken()
{
    // 32 random bytes are filled as 8 words of 4 bytes. Without padding they become 43 characters
    // of the URL-safe alphabet, so the token fits in a header or a command line as it is.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

void printLine(const QString &line, FILE *stream = stdout)
{
    // Flushed line by line, because stdout into a pipe is block-buffered and a program waiting for
    // the URL would see nothing.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

}

int main(int argc, char *argv[])
{
    // The PDF editor's endpoint draws text, which needs fonts and so a GUI application;
    // the stand-in has no window, so it runs on the off-screen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumaro-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for the Lumaro service, on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the cloud file store."),
                                        QStringLiteral("folder"));
    const QCommandLineOption catalogueOption(QStringLiteral("catalogue"),
                                             QStringLiteral("Tool catalogue file instead of the built-in one."),
                                             QStringLiteral("file"));
    const QCommandLineOption tokenOption(QStringLiteral("token"),
                                         QStringLiteral("Token of the dev account; a random one when absent."),
                                         QStringLiteral("token"));
    const QCommandLineOption minimumBuildOption(QStringLiteral("min-build"),
                                                QStringLiteral("Oldest app build served; older ones get 426."),
                                                QStringLiteral("build"), QStringLiteral("0"));
    // The default is read from a fresh Options, so the number lives in one place.
    const QCommandLineOption keepResultsOption(
        QStringLiteral("keep-results"), QStringLiteral("Seconds a job's results are kept after it ended."),
        QStringLiteral("seconds"), QString::number(DevService::Options().keepResults.count()));
    parser.addOptions({ portOption, dataOption, catalogueOption, tokenOption, minimumBuildOption, keepResultsOption });
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool buildOk = false;
    const qint64 minimumBuild = parser.value(minimumBuildOption).toLongLong(&buildOk);
    bool keepOk = false;
    const qint64 keepResults = parser.value(keepResultsOption).toLongLong(&keepOk);
    // The range check has to come before the narrowing to quint16 below: 65536 would wrap to 0 and
    // silently pick a free port.
    if (!portOk || port > 65535 || !buildOk || minimumBuild < 0 || !keepOk || keepResults < 1
        || !parser.isSet(dataOption) || parser.value(dataOption).isEmpty()) {
        printLine(QStringLiteral("lumaro-service: --data FOLDER is required; --port, --min-build and --keep-results "
                                 "take whole numbers"),
                  stderr);
        return 2;
    }
    if (parser.isSet(tokenOption) && parser.value(tokenOption).isEmpty()) {
        printLine(QStringLiteral("lumaro-service: --token must not be empty"), stderr);
        return 2;
    }

    DevService::Options options;
    options.dataFolder = parser.value(dataOption);
    options.cataloguePath = parser.value(catalogueOption);
    options.port = quint16(port);
    options.minimumBuild = minimumBuild;
    options.keepResults = std::chrono::seconds(keepResults);
    options.recordRequests = false;
    DevService service(options);
    quitOnStopSignals(app);
    if (!service.start()) {
        printLine(QStringLiteral("lumaro-service: ") + service.errorString(), stderr);
        return 1;
    }

    const bool tokenGiven = parser.isSet(tokenOption);
    const QString token = tokenGiven ? parser.value(tokenOption) : randomToken();
    // Added after start(), because with --port 0 the port in the base URL is known only once the
    // service listens.
    service.addAccount(DevService::Account::sample(token, QStringLiteral("dev"), service.baseUrl()));

    printLine(QStringLiteral("lumaro-service listening on ") + service.baseUrl().toString());
    // A token the caller chose is not echoed: it would only end up in logs.
    printLine(tokenGiven ? QStringLiteral("lumaro-service dev account token: as given by --token")
                         : QStringLiteral("lumaro-service dev account token: ") + token);
    return app.exec();
}
