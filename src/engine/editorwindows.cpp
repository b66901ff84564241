/*
 * Keeps a table from tool slug to a window and its web page, and drives both from opening to
 * closing. Opening a tool either reuses its entry or makes page, then window, then entry; hiding a
 * window removes the entry and schedules both objects for deletion. All windows share one profile,
 * one refresh timer and one saved frame. In an edition other than the PDF one, "edit-pdf" bypasses
 * the table and goes to another program or to the service's site.
 */
#include "editorwindows.h"

#include "appconfig.h"
#include "config.h"
#include "editorcompanion.h"
#include "editorweb.h"
#include "userdefaults.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>
#include <QScreen>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumaro_EditorPlugin)

Q_DECLARE_LOGGING_CATEGORY(lcEditor)

namespace {

// Not owned: the destructor clears it only if it still points to the instance being destroyed.
EditorWindows *g_shared = nullptr;

const QString frameKey = QStringLiteral("LMEditor");
constexpr QSize contentSize(1180, 820);
constexpr QSize minimumSize(720, 520);

}

// The lambda keeps a reference, so the caller's profile must outlive this object.
EditorWindows::EditorWindows(QQmlEngine &engine, QQuickWebEngineProfile &profile, QObject *parent)
    : EditorWindows(
        engine, [&profile] { return &profile; }, parent)
{
}

EditorWindows::EditorWindows(QQmlEngine &engine, std::function<QQuickWebEngineProfile *()> makeProfile, QObject *parent)
    : QObject(parent)
    , findCompanion(EditorCompanion::find)
    , startCompanion(EditorCompanion::start)
    , m_engine(engine)
    , m_makeProfile(std::move(makeProfile))
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

// Made on first use and then reused, so the editors share one profile. It is not deleted here; its
// lifetime is up to whoever supplied the factory.
QQuickWebEngineProfile *EditorWindows::profile()
{
    if (!m_profile)
        m_profile = m_makeProfile();
    return m_profile;
}

EditorWindows::~EditorWindows()
{
    // Disconnecting comes first: a window hidden by its own deletion would otherwise call
    // closed(), which erases from m_open while this loop walks it.
    for (const Entry &entry : std::as_const(m_open)) {
        if (entry.window)
            entry.window->disconnect(this);
        delete entry.window;
    }
    if (g_shared == this)
        g_shared = nullptr;
}

QQuickWebEngineProfile *EditorWindows::makeProfile(QObject *parent)
{
    auto *profile = new QQuickWebEngineProfile(parent);
    // A storage name makes the profile persistent, apart from the engine's.
    profile->setStorageName(QStringLiteral("editors"));
    profile->setOffTheRecord(false);
    profile->setHttpUserAgent(profile->httpUserAgent() + QStringLiteral(" LumaroMac/") + appVersion());
    return profile;
}

EditorWindows &EditorWindows::shared()
{
    // setShared() must have run before the first call.
    Q_ASSERT(g_shared);
    return *g_shared;
}

void EditorWindows::setShared(EditorWindows *windows)
{
    g_shared = windows;
}

EditorWeb *EditorWindows::web(const QString &slug) const
{
    // An unknown slug yields a default Entry, hence null.
    return m_open.value(slug).web;
}

QQuickWindow *EditorWindows::window(const QString &slug) const
{
    return m_open.value(slug).window;
}

void EditorWindows::open(const Tool &tool, const QList<QUrl> &files)
{
    if (tool.slug == QLatin1String("edit-pdf") && !AppConfig::shared().isPdfEdition()) {
        handOffPdf(files);
        return;
    }

    QQuickWindow *window = nullptr;
    const auto existing = m_open.constFind(tool.slug);
    // Either pointer can turn null when its object is destroyed elsewhere; such a stale entry is
    // replaced by the insert below.
    if (existing != m_open.cend() && existing->window && existing->web) {
        existing->web->setToken(token());
        if (!files.isEmpty())
            existing->web->sendFiles(files);
        window = existing->window;
    } else {
        // The page lives exactly as long as its window (see makeWindow).
        auto *web = new EditorWeb(tool.slug, tool.title(), token(), profile());
        web->setPending(files);
        if (!m_refresh) {
            m_refresh = new QTimer(this);
            m_refresh->setInterval(refreshInterval);
            connect(m_refresh, &QTimer::timeout, this, &EditorWindows::refreshTokens);
            m_refresh->start();
        }
        window = makeWindow(web);
        // Without a window nothing is tied to the page's lifetime yet, so it is deleted by hand
        // and no entry is made.
        if (!window) {
            delete web;
            return;
        }
        m_open.insert(tool.slug, Entry { window, web });
        // Copied because the lambda outlives the caller's tool reference.
        const QString slug = tool.slug;
        // A closed window is hidden; nothing else hides an editor window.
        connect(window, &QWindow::visibleChanged, this, [this, slug](bool visible) {
            if (!visible)
                closed(slug);
        });
        Q_EMIT windowOpened(slug);
    }
    window->show();
    window->raise();
    window->requestActivate();
}

bool EditorWindows::handOffPdf(const QList<QUrl> &files)
{
    if (const std::optional<QString> program = findCompanion ? findCompanion() : std::nullopt) {
        // The companion works for the same service as this app, also when this launch
        // was pointed at another one ("-LMBaseURL" on its command line); "--" keeps a
        // file from being read as a setting.
        QStringList arguments { QStringLiteral("-LMBaseURL"), baseURL().toString() };
        for (const QUrl &file : files) {
            if (!file.isLocalFile())
                continue;
            // Size 2 means no file was added yet, so the separator goes in once: /a.pdf and /b.pdf
            // give -LMBaseURL, the address, --, /a.pdf, /b.pdf. Without local files it is left
            // out.
            if (arguments.size() == 2)
                arguments.append(QStringLiteral("--"));
            arguments.append(file.toLocalFile());
        }
        if (startCompanion && startCompanion(*program, arguments))
            return true;
        qCDebug(lcEditor) << "the PDF edition did not start";
    }
    // Reached when no program was found or it did not start; the files are not passed on.
    EditorWeb::openOutside(siteURL(QStringLiteral("/app/pdf")));
    return false;
}

QQuickWindow *EditorWindows::makeWindow(EditorWeb *web)
{
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumaro/Editor/EditorWindow.qml")));
    // Set as an initial property so that the window's bindings find the page when first evaluated.
    QObject *object = component.createWithInitialProperties({ { QStringLiteral("web"), QVariant::fromValue(web) } });
    auto *window = qobject_cast<QQuickWindow *>(object);
    // Null both when creation failed and when the root object is no window; in the second case the
    // object still has to be deleted.
    if (!window) {
        qCWarning(lcEditor) << "the editor window could not be made:" << component.errorString();
        delete object;
        return nullptr;
    }
    // The window's bindings read the page until the window is gone.
    connect(window, &QObject::destroyed, web, &QObject::deleteLater);
    window->setMinimumSize(minimumSize);
    // Placed before the save connections exist, so positioning a new window does not itself write
    // a frame.
    placeWindow(window);
    const auto save = [this, window]() {
        saveFrame(window);
    };
    connect(window, &QWindow::xChanged, this, save);
    connect(window, &QWindow::yChanged, this, save);
    connect(window, &QWindow::widthChanged, this, save);
    connect(window, &QWindow::heightChanged, this, save);
    return window;
}

void EditorWindows::placeWindow(QQuickWindow *window)
{
    const QVariantList frame = UserDefaults::shared().value(frameKey).toList();
    if (frame.size() == 4) {
        QRect rect(frame.at(0).toInt(), frame.at(1).toInt(), frame.at(2).toInt(), frame.at(3).toInt());
        // A saved 600x900 becomes 720x900.
        rect.setSize(rect.size().expandedTo(minimumSize));
        // A frame saved on a screen that is gone would put the window out of reach.
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (const QScreen *screen : screens) {
            // Any overlap with a screen's available area is enough, so a window partly off screen
            // stays where it was.
            if (screen->availableGeometry().intersects(rect)) {
                window->setGeometry(rect);
                return;
            }
        }
    }
    QRect rect(QPoint(), contentSize);
    // On an available area of 1920x1080 at the origin, the default size lands at (370, 130). With
    // no screen at all it stays at the origin.
    if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        rect.moveCenter(screen->availableGeometry().center());
    window->setGeometry(rect);
}

void EditorWindows::saveFrame(QQuickWindow *window)
{
    const QRect rect = window->geometry();
    // An empty geometry must not overwrite the last usable frame.
    if (rect.isEmpty())
        return;
    UserDefaults::shared().setValue(frameKey, QVariantList { rect.x(), rect.y(), rect.width(), rect.height() });
}

void EditorWindows::closed(const QString &slug)
{
    const auto it = m_open.find(slug);
    if (it == m_open.end())
        return;
    // Copied since erasing invalidates the iterator. The entry goes before windowClosed is
    // emitted, so a listener that reopens the tool gets a new window.
    const Entry entry = *it;
    m_open.erase(it);
    if (entry.window) {
        saveFrame(entry.window);
        entry.window->disconnect(this);
        // Deferred because this runs inside the window's own visibleChanged signal. The disconnect
        // above spares the destroyed connection, whose receiver is the page, so the page still
        // follows its window.
        entry.window->deleteLater();
    }
    if (!entry.window && entry.web)
        entry.web->deleteLater();
    Q_EMIT windowClosed(slug);
}

void EditorWindows::refreshTokens()
{
    // Read once so that the open pages get the same value; none is passed on too, replacing an
    // earlier token.
    const std::optional<QString> current = token();
    for (const Entry &entry : std::as_const(m_open)) {
        if (entry.web)
            entry.web->setToken(current);
    }
}
