#include "api.h"
#include "appconfig.h"
#include "appmodel.h"
#include "appshell.h"
#include "attention.h"
#include "config.h"
#include "deckmodel.h"
#include "deferredweb.h"
#include "desktopappearance.h"
#include "externalopener.h"
#include "filedialog.h"
#include "handoff.h"
#include "lumaroapp.h"
#include "nativevideo.h"
#include "nativevideotarget.h"
#include "pagecounts.h"
#include "palette.h"
#include "reporter.h"
#include "runner.h"
#include "secretstore.h"
#include "session.h"
#include "shellwindows.h"
#include "symbols.h"
#include "tasks.h"
#include "temporaryfiles.h"
#include "texts.h"
#include "toolstyle.h"
#include "translator.h"
#include "updateprompt.h"
#include "updater.h"
#include "userdefaults.h"
#include "workspace.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Lumaro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_MainPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_WindowPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_HomePlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ToolPlugin)

namespace {

// For the whole-app smoke test only (LUMARO_CHECK_QML set): every QML file of the
// application's modules is compiled, and made when it needs nothing from a caller, so
// that a warning in any of them shows in the process's output.
void checkAllQml(QQmlEngine &engine)
{
    int checked = 0;
    QDirIterator it(QStringLiteral(":/qt/qml/Lumaro"), { QStringLiteral("*.qml") }, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + file));
        if (!component.isReady()) {
            qWarning("%s: %s", qPrintable(file), qPrintable(component.errorString()));
            continue;
        }
        QFile source(file);
        if (source.open(QIODevice::ReadOnly) && !source.readAll().contains("required property")) {
            std::unique_ptr<QObject> made(component.create());
            if (!made)
                qWarning("%s: %s", qPrintable(file), qPrintable(component.errorString()));
        }
        ++checked;
    }
    qCInfo(lcShell, "qml checked: %d files", checked);
}

// How long after launch the main window comes up.
constexpr int launchShowDelayMs = 600;

// The browser and the main window as this desktop offers them.
class ShellWorkspace final : public Workspace {
public:
    std::function<void()> raise;

    void openURL(const QUrl &url) override { ExternalOpener::shared().openURL(url); }
    void activateApp() override
    {
        if (raise)
            raise();
    }
};

// A finished run seen from elsewhere: the main window asks for attention once and the
// tray icon's tooltip carries the marker.
class ShellAttention final : public Attention {
public:
    std::function<QQuickWindow *()> window;
    QPointer<QSystemTrayIcon> tray;

    bool isApplicationActive() const override { return QGuiApplication::applicationState() == Qt::ApplicationActive; }
    void requestAttention() override
    {
        if (QQuickWindow *main = window ? window() : nullptr)
            main->alert(0);
    }
    void setBadge(const QString &label) override
    {
        if (tray)
            tray->setToolTip(label.isEmpty() ? QStringLiteral("Lumaro") : QStringLiteral("Lumaro (%1)").arg(label));
    }
};

// The tray's icon is the panel's symbol, in the desktop's text colour.
QIcon trayIcon()
{
    return Symbols::icon(QStringLiteral("doc.on.doc"), QGuiApplication::palette().color(QPalette::WindowText));
}

// The web engine is loaded after the window is up; what it asks of the windows must be
// in place before the application object, as when it is linked: their graphics contexts
// shared with it, and a graphics interface that it can draw into.
void prepareForWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    switch (QQuickWindow::graphicsApi()) {
    case QSGRendererInterface::OpenGL:
    case QSGRendererInterface::Vulkan:
    case QSGRendererInterface::Metal:
    case QSGRendererInterface::Direct3D11:
        break;
    default:
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
}

class DesktopTray final : public TrayHost {
public:
    QSystemTrayIcon icon;

    void setShown(bool shown) override { icon.setVisible(shown); }
};

}

int main(int argc, char *argv[])
{
    const QDateTime started = QDateTime::currentDateTime();
    prepareForWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumaro"));
    // The tray keeps the application running without windows.
    QApplication::setQuitOnLastWindowClosed(false);

    // The shared instances live on this stack for the life of the process.
    const AppConfig config = AppConfig::compiled(QStringLiteral(LUMARO_URL_SCHEME));
    AppConfig::setShared(&config);
    QApplication::setApplicationVersion(appVersion());

    // A later launch of the same edition hands its arguments to the running app.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    Handoff handoff(appURLScheme());
    switch (handoff.claim({ arguments, QDir::currentPath() })) {
    case Handoff::Outcome::delivered:
        return 0;
    case Handoff::Outcome::failed:
        return 1;
    case Handoff::Outcome::listening:
    case Handoff::Outcome::alone:
        break;
    }
    // What an earlier process of the app left in the temporary folder goes now.
    const TemporaryFiles temporaries(started);
    // The window needs the bundled faces, which take a while to read.
    Fonts::preload();

    UserDefaults defaults(UserDefaults::standardFileName(appURLScheme()), QCoreApplication::arguments());
    UserDefaults::setShared(&defaults);
    defaults.registerDefaults({ { QStringLiteral("ApplePersistenceIgnoreState"), true } });
    SystemSecretStore secrets;
    SecretStore::setShared(&secrets);
    QNetworkAccessManager network;
    API::setNetwork(&network);
    installTranslations(interfaceLanguage());
    ShellWorkspace workspace;
    Workspace::setShared(&workspace);
    DesktopOpener opener;
    ExternalOpener::setShared(&opener);

    Session session;
    ShellAttention attention;
    Runner runner(defaults, &attention);
    // Runs end while the event loop can still finish their transfers and clean up.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &runner, [&runner] { runner.quit(); });
    NativeVideoTarget native;
    runner.setNative(&native);
    Reporter reporter(network, defaults);
    Updater updater;
    AppModel model(session, runner, updater, defaults);
    AppModel::setShared(&model);

    // The look: the palette (following the desktop's appearance where the edition
    // does), page counts read off the main thread, and where each tool runs.
    DesktopAppearance appearance;
    Color color(&appearance);
    Color::setShared(&color);
    PageCounts pageCounts(&app);
    PageCounts::setShared(&pageCounts);
    ToolStyle toolStyle(nullptr);
    ToolStyle::setShared(&toolStyle);
    toolStyle.setNativeSlugs(NativeVideo::slugs().values());
    // Loading FFmpeg takes longer than the window takes to open, so whether it is there
    // is learnt off the main thread; without it the video tools are no tools of this
    // machine.
    QThreadPool::globalInstance()->start([&toolStyle] {
        if (!NativeVideo::available())
            QMetaObject::invokeMethod(&toolStyle, [&toolStyle] { toolStyle.setNativeSlugs({}); });
    });

    QQmlEngine engine;
    WindowModule::install(&engine);

    // The local engine and the editors' windows, from the module loaded by the start-up.
    DeferredWeb web(WebParts::Setup {
                        .qml = engine,
                        .runner = runner,
                        .reporter = reporter,
                        .token = [&session] { return session.bearer(); },
                        .toolsChanged = [&toolStyle, &web] { toolStyle.setEngineTools(web.parts()->toolList()); },
                        .readyChanged = [&web] { qCInfo(lcShell, "engine: %d tools", int(web.tools().size())); },
                    },
                    [](const WebParts::Setup &setup) {
                        return DeferredWeb::loadModule(QCoreApplication::applicationDirPath(), setup);
                    });
    runner.setEngine(&web);
    model.openEditor = [&web](const Tool &tool, const QList<QUrl> &files) {
        web.openEditor(tool, files);
    };
    model.localSlugs = [&web, &native] {
        return web.tools() + native.slugs();
    };
    // Both lists reach the look as they change, the engine's when it is up.
    QObject::connect(&toolStyle, &ToolStyle::modesChanged, &model, &AppModel::localSlugsChanged);
    SystemFileChooser chooser;
    FileChooser::setShared(&chooser);

    LumaroApp lumaro(model, defaults);
    LumaroApp::setShared(&lumaro);
    AppShell shell(model, &attention);
    ShellWindows windows(engine, shell);
    // The first frame of each main window, for the launch tests and the benchmark.
    QObject::connect(&windows, &ShellWindows::mainWindowMade, &windows, [](QQuickWindow *window) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
            qCInfo(lcShell, "first frame");
            QObject::disconnect(*connection);
        });
    });
    attention.window = [&windows] {
        return windows.mainWindow();
    };

    model.activate = [&windows] {
        windows.raiseMain();
    };
    model.beep = [] {
        QApplication::beep();
    };
    workspace.raise = model.activate;
    // Until a main window's start-up stores it again, the opener is the same.
    model.showWindow = [&windows] {
        windows.showMain();
    };
    // A link that adds files asks first, in a box of the main window.
    model.confirmLinkFiles = [&windows](const QList<QUrl> &files, std::function<void(const QList<QUrl> &)> accepted) {
        windows.confirmLinkFiles(files, std::move(accepted));
    };

    // The main window's start-up: its opener, the engine.
    shell.beforeLoad = [&model, &windows, &web] {
        model.showWindow = [&windows] {
            windows.showMain();
        };
        // Loading the web engine and bringing up its browser hold the interface thread
        // for a while: a window that is opening shows itself first. Does nothing when the
        // engine already runs.
        afterFirstFrame(windows.mainWindow(), [&web] { web.start(); });
    };

    lumaro.openPanel = [&model] {
        FileChooser::Request request;
        const QList<QUrl> files = FileChooser::shared().choose(request);
        if (!files.isEmpty())
            model.addFiles(files);
    };
    lumaro.checkForUpdates = [&updater] {
        updater.checkForUpdates();
    };
    lumaro.showSettings = [&windows] {
        windows.showSettings();
    };
    lumaro.showAbout = [&windows] {
        windows.showAbout();
    };
    lumaro.quit = [] {
        QCoreApplication::quit();
    };

    // The tray, where the desktop has one.
    std::unique_ptr<DesktopTray> tray;
    std::unique_ptr<QMenu> trayMenu;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray = std::make_unique<DesktopTray>();
        tray->icon.setIcon(trayIcon());
        tray->icon.setToolTip(QStringLiteral("Lumaro"));
        attention.tray = &tray->icon;
        trayMenu = std::make_unique<QMenu>();
        trayMenu->addAction(Texts::tr("Open Lumaro"), &lumaro, &LumaroApp::panelOpenWindow);
        trayMenu->addAction(Texts::tr("Quit"), &lumaro, &LumaroApp::quitApp);
        tray->icon.setContextMenu(trayMenu.get());
        QObject::connect(&tray->icon, &QSystemTrayIcon::activated, &windows,
                         [&windows, &tray](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                                 windows.showPanel(tray->icon.geometry(), QCursor::pos());
                         });
        lumaro.dismissPanel = [&windows] {
            windows.hidePanel();
        };
        lumaro.setTray(tray.get());
    }

    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &shell, [&shell](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            shell.activated();
    });
    QObject::connect(&handoff, &Handoff::received, &shell,
                     [&shell](const QStringList &handed, const QString &folder) { shell.open(handed, folder); });

    // The first launch: the main window opens as soon as the event loop runs, and is
    // brought forward again shortly after (the desktop may have raised another window
    // meanwhile); the launch's own open request is carried out once the window's start-up
    // has loaded the catalogue, or failed to.
    QTimer::singleShot(0, &windows, [&windows] { windows.showMain(); });
    QTimer::singleShot(launchShowDelayMs, &model, [&model] { model.showMainWindow(); });
    if (!AppShell::parse(arguments, QDir::currentPath()).bare())
        shell.open(arguments, QDir::currentPath());
    updater.startChecks();
    windows.followUpdates(updater.prompt());

    // The editors' files come with the web module, so the check waits for it.
    if (qEnvironmentVariableIsSet("LUMARO_CHECK_QML"))
        QObject::connect(&web, &DeferredWeb::loadSettled, &engine, [&engine] { checkAllQml(engine); });

    const int status = app.exec();
    web.close();
    AppModel::setShared(nullptr);
    LumaroApp::setShared(nullptr);
    return status;
}
