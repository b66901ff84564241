// run-tool: runs one job through the runner exactly as the app would, from a shell.
//
//   run-tool [-Key value ...] [--token T] [--quit-at LINE] SLUG OPTIONS_JSON FILE...
//
// "-Key value" pairs are the app's own argument domain (-LMBaseURL, -LMSendErrors ...).
// --quit-at quits the app, as its Quit command does, once it prints a line that
// begins with LINE (and is not the job's first "uploading 0.00").
// Prints each state change and each result path on its own line, then each input that
// failed on its own while the others went on ("failed file: PATH: MESSAGE"); exits 0
// when the job is done, 1 when it failed or was cancelled, 2 on a usage error.

#include "api.h"
#include "appconfig.h"
#include "config.h"
#include "engine.h"
#include "enginetarget.h"
#include "nativevideotarget.h"
#include "reporter.h"
#include "runner.h"
#include "tasks.h"
#include "temporaryfiles.h"
#include "translator.h"
#include "userdefaults.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void printLine(const QString &line)
{
    // Qt::endl also flushes, so a process reading the pipe sees each line as soon as it is
    // printed.
    out() << line << Qt::endl;
}

// Returns the exit code, so that main can end with "return usage(...)" before the event loop has
// started. The text goes to standard error, which keeps standard output to the job's own lines.
int usage(const QString &why)
{
    QTextStream(stderr) << "run-tool: " << why << "\n"
                        << "usage: run-tool [-Key value ...] [--token T] [--quit-at LINE] SLUG OPTIONS_JSON FILE...\n";
    return 2;
}

// Progress is cut to two decimals, so close values give the same text and the caller can drop the
// repeat: 0.501 and 0.504 both read "uploading 0.50".
QString describe(const Runner::State &state)
{
    switch (state.kind) {
    case Runner::State::Case::uploading:
        return QStringLiteral("uploading %1").arg(state.progress, 0, 'f', 2);
    case Runner::State::Case::working:
        return QStringLiteral("working %1").arg(state.progress, 0, 'f', 2);
    case Runner::State::Case::done:
        return QStringLiteral("done");
    case Runner::State::Case::failed:
        return QStringLiteral("failed: ") + state.message;
    }
    return {};
}

// What the command line asked for. The coroutine takes it by value, so it stays valid across the
// wait for the tool list.
struct Invocation {
    std::optional<QString> token;
    QString slug;
    OptionValues values;
    QList<QUrl> files;
};

// Loads the tool list, looks the slug up and hands the job to the runner, then returns: the job's
// end is reported by the dataChanged handler in main. exitCode is written here only when no job
// starts, and both pointers must stay valid until the coroutine ends.
QCoro::Task<> run(Runner *runner, Invocation invocation, int *exitCode)
{
    ToolList list;
    try {
        list = co_await API::tools(invocation.token);
    } catch (const std::exception &error) {
        QTextStream(stderr) << "run-tool: the tool list did not load: " << QString::fromUtf8(error.what()) << "\n";
        *exitCode = 1;
        QCoreApplication::exit(1);
        co_return;
    }
    runner->setServerMessages(list.errors.value_or(QMap<QString, QString>()));
    // The lambda holds its own copy of the list, so a copy of the lambda does not depend on this
    // frame.
    const auto lookup = [list](const QString &slug) -> std::optional<Tool> {
        for (const Tool &tool : list.tools) {
            if (tool.slug == slug)
                return tool;
        }
        return std::nullopt;
    };
    runner->restore(lookup);
    const std::optional<Tool> tool = lookup(invocation.slug);
    if (!tool) {
        QTextStream(stderr) << "run-tool: the service has no tool " << invocation.slug << "\n";
        *exitCode = 2;
        QCoreApplication::exit(2);
        co_return;
    }
    runner->start(*tool, invocation.files, invocation.values, invocation.token);
}

}

int main(int argc, char *argv[])
{
    // Read before any other work, so that files this process makes later are not older than the
    // time given to TemporaryFiles below.
    const QDateTime started = QDateTime::currentDateTime();
    // The local web engine's pages need a GUI application and their schemes before
    // it exists; a shell driver has no display of its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Engine::registerSchemes();
    // Qt reads this attribute while the application object is built, so it has to be set before
    // that.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("run-tool"));
    const AppConfig config = AppConfig::compiled(QStringLiteral("lumaro"));
    // Only the address is shared. The object is a local of main and so lasts until main returns.
    AppConfig::setShared(&config);
    QNetworkAccessManager network;
    API::setNetwork(&network);
    // The full argument list goes in here, which is why the loop below skips "-Key value" pairs
    // without reading them.
    UserDefaults defaults(UserDefaults::standardFileName(appURLScheme()), QCoreApplication::arguments());
    UserDefaults::setShared(&defaults);
    installTranslations(interfaceLanguage());
    // Declared ahead of the runner and the engine, so it is destroyed after both.
    const TemporaryFiles temporaries(started);

    Invocation invocation;
    std::optional<QString> quitAt;
    QStringList positional;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // The two long options are recognised at any position, a "-Key value" pair only before the
        // first positional argument. In "-LMSendErrors NO merge-pdf {} -x.pdf" the pair is
        // skipped, merge-pdf is the slug and "-x.pdf" is a file. A lone "-" and an unknown
        // "--name" count as positional.
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--token")) {
            if (i + 1 >= arguments.size())
                return usage(QStringLiteral("--token needs a value"));
            invocation.token = arguments.at(++i);
        } else if (argument == QLatin1String("--quit-at")) {
            if (i + 1 >= arguments.size())
                return usage(QStringLiteral("--quit-at needs a value"));
            quitAt = arguments.at(++i);
        } else if (positional.isEmpty() && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))
                   && !argument.startsWith(QLatin1String("--"))) {
            ++i; // a "-Key value" pair of the argument domain
        } else {
            positional.append(argument);
        }
    }
    if (positional.size() < 2)
        return usage(QStringLiteral("a slug and the options are needed"));
    invocation.slug = positional.at(0);
    QJsonParseError parseError;
    const QJsonDocument options = QJsonDocument::fromJson(positional.at(1).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !options.isObject())
        return usage(QStringLiteral("OPTIONS_JSON must be a JSON object"));
    const QJsonObject object = options.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        try {
            // Option values travel as text whatever their JSON type; one that cannot be converted
            // ends the run as a usage error.
            invocation.values.insert(it.key(), JSONValue::fromJson(it.value()).text());
        } catch (const DecodeError &) {
            return usage(QStringLiteral("option values are texts, numbers, flags or null"));
        }
    }
    for (const QString &file : positional.mid(2)) {
        const QFileInfo info(file);
        if (!info.isFile())
            return usage(QStringLiteral("no such file: ") + file);
        invocation.files.append(QUrl::fromLocalFile(info.absoluteFilePath()));
    }

    Runner runner(defaults);
    // Quitting leaves exec(), and aboutToQuit is the point where the runner is told to end its
    // runs. The handler below is still connected then, so a cancelled job can print its last line
    // and set the exit code.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &runner, [&runner] { runner.quit(); });
    NativeVideoTarget native;
    runner.setNative(&native);
    Engine engine(Engine::defaultFolder());
    Reporter reporter(network, defaults);
    connectEngine(engine, runner, reporter);
    EngineRunTarget engineTarget(engine);
    runner.setEngine(&engineTarget);
    engine.start();
    // -1 means that no end was recorded yet; see the return at the bottom.
    int exitCode = -1;
    QString last;
    // Row 0 is taken as this run's job, and changes to other rows are passed over.
    QObject::connect(&runner, &QAbstractItemModel::dataChanged, &app, [&](const QModelIndex &index) {
        if (index.row() != 0)
            return;
        const Runner::State state = runner.jobs().constFirst().state;
        const QString line = describe(state);
        if (line != last)
            printLine(line);
        last = line;
        // A prefix such as "uploading 0." also matches the opening "uploading 0.00"; leaving that
        // line out moves the quit to the next one, for example "uploading 0.01".
        if (quitAt && line.startsWith(*quitAt) && line != QLatin1String("uploading 0.00")) {
            QCoreApplication::quit();
            return;
        }
        if (!state.isFinished())
            return;
        for (const QUrl &output : state.outputs)
            printLine(output.toLocalFile());
        for (const Runner::FileFailure &failure : runner.jobs().constFirst().failedInputs)
            printLine(QStringLiteral("failed file: %1: %2").arg(failure.input.toLocalFile(), failure.message));
        exitCode = state.kind == Runner::State::Case::done ? 0 : 1;
        // Settings are written out before the process is told to exit.
        defaults.sync();
        QCoreApplication::exit(exitCode);
    });
    Tasks::start(run(&runner, invocation, &exitCode), "run a tool from the shell");
    const int code = app.exec();
    // The recorded code wins over the loop's: after quit() the loop returns 0, while a cancelled
    // job has set 1.
    return exitCode >= 0 ? exitCode : code;
}
