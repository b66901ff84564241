/*
 * Serves the menu bar, the tray panel and the tray icon setting from one object over the model. A
 * static command table drives the menu bar: menus() joins it with the key table's titles and
 * shortcuts, isEnabled() asks the model about a command's condition, and trigger() checks that
 * answer before it dispatches by name. Enabled names and panel rows are not stored but worked out
 * on each read, and the constructor relays model signals so that views know when to read again.
 * The panel's window, drop, chooser and tool actions share panelOpenWindow().
 */
#include "lumaroapp.h"

#include "appmodel.h"
#include "config.h"
#include "droppedurls.h"
#include "keytable.h"
#include "sharedinstance.h"
#include "texts.h"
#include "userdefaults.h"
#include "workspace.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QVariantMap>

namespace {

const QString menuBarIconKey = QStringLiteral("menuBarIcon");

QString menuTitle(MenuCommand::Menu menu)
{
    switch (menu) {
    case MenuCommand::Menu::application:
        return QStringLiteral("Lumaro");
    case MenuCommand::Menu::file:
        return Texts::tr("File");
    case MenuCommand::Menu::go:
        return Texts::tr("Go");
    case MenuCommand::Menu::help:
        return Texts::tr("Help");
    }
    return {};
}

}

LumaroApp::LumaroApp(AppModel &model, UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_defaults(defaults)
{
    // Registered before the read below, so with nothing stored the icon starts out shown.
    m_defaults.registerDefaults({ { menuBarIconKey, true } });
    m_menuBarIcon = m_defaults.value(menuBarIconKey).toBool();
    // enabledCommands() is worked out anew on each read, so these connections only say when to
    // read again. A new condition in isEnabled() needs its model signal added here, or menus keep
    // a stale state.
    connect(&m_model, &AppModel::previousDeckChanged, this, &LumaroApp::enabledCommandsChanged);
    connect(&m_model, &AppModel::deckChanged, this, &LumaroApp::enabledCommandsChanged);
    connect(&m_model, &AppModel::stagedChanged, this, &LumaroApp::enabledCommandsChanged);
    connect(&m_model, &AppModel::pathChanged, this, &LumaroApp::enabledCommandsChanged);
    connect(&m_model, &AppModel::deckQueriesChanged, this, &LumaroApp::panelToolsChanged);
    connect(&m_model, &AppModel::toolsChanged, this, &LumaroApp::panelToolsChanged);
}

LumaroApp::~LumaroApp()
{
    SharedInstance<LumaroApp>::forget(this);
}

LumaroApp &LumaroApp::shared()
{
    return SharedInstance<LumaroApp>::get("LumaroApp");
}

void LumaroApp::setShared(LumaroApp *app)
{
    SharedInstance<LumaroApp>::set(app);
}

LumaroApp *LumaroApp::create(QQmlEngine *, QJSEngine *)
{
    LumaroApp *app = &shared();
    // Without this the QML engine would own the object that create() returns and delete it on
    // shutdown, though C++ code holds it too.
    QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    return app;
}

const QList<MenuCommand> &LumaroApp::commands()
{
    using M = MenuCommand::Menu;
    using W = MenuCommand::When;
    // Entries of one menu must stay together: menus() starts a new menu whenever the value
    // changes, so a file command placed after the go commands would yield a second File menu.
    static const QList<MenuCommand> table {
        { M::application, "about" },
        { M::application, "checkForUpdates" },
        { M::application, "settings", W::always, true },
        { M::application, "quit", W::always, true },
        { M::file, "openFiles" },
        { M::file, "findTool" },
        { M::go, "allTools" },
        { M::go, "recent" },
        { M::go, "myFiles" },
        { M::go, "account" },
        { M::go, "backToOriginals", W::previousDeck, true },
        { M::go, "clearDeck", W::deckNotEmpty },
        { M::help, "help" },
        { M::help, "contactSupport" },
    };
    return table;
}

void LumaroApp::setMenuBarIcon(bool shown)
{
    // Setting the same value again ends here, with no write, no tray call and no signal.
    if (shown == m_menuBarIcon)
        return;
    m_menuBarIcon = shown;
    m_defaults.setValue(menuBarIconKey, shown);
    if (m_tray)
        m_tray->setShown(shown);
    emit menuBarIconChanged();
}

void LumaroApp::setTray(TrayHost *tray)
{
    // Only the pointer is kept and nothing here deletes the host, so it must outlive this object
    // or be replaced with nullptr. The setting is applied at once because the constructor read it
    // before any tray was set.
    m_tray = tray;
    if (m_tray)
        m_tray->setShown(m_menuBarIcon);
}

QString LumaroApp::panelHeader() const
{
    // The same tests in the same order as in panelTools(), so that header and rows agree.
    if (m_model.tools().isEmpty())
        return {};
    return m_model.recentTools().isEmpty() ? Texts::tr("Popular") : Texts::tr("Recent");
}

QVariantList LumaroApp::panelTools() const
{
    if (m_model.tools().isEmpty())
        return {};
    QList<Tool> tools = m_model.recentTools();
    if (tools.isEmpty())
        tools = m_model.popularTools();
    QVariantList rows;
    // mid() stops at the end of a short list: twelve recent tools give the first six rows, four
    // give four.
    for (const Tool &tool : tools.mid(0, panelRows))
        rows.append(AppModel::toolForViews(tool));
    return rows;
}

void LumaroApp::panelOpenWindow()
{
    if (dismissPanel)
        dismissPanel();
    m_model.showMainWindow();
}

void LumaroApp::panelDrop(const QList<QUrl> &urls)
{
    const QList<QUrl> files = droppedURLs(urls);
    panelOpenWindow();
    m_model.addFiles(files);
}

void LumaroApp::panelChooseFiles()
{
    panelOpenWindow();
    if (openPanel)
        openPanel();
}

void LumaroApp::panelOpenTool(const QString &slug)
{
    // Held by value, so showing the window cannot leave it dangling; an unknown slug still brings
    // the window up.
    const std::optional<Tool> tool = m_model.tool(slug);
    panelOpenWindow();
    if (!tool)
        return;
    m_model.openToolPage(*tool);
}

void LumaroApp::quitApp()
{
    if (quit)
        quit();
}

QVariantList LumaroApp::menus() const
{
    QVariantList menus;
    // Empty until the first command, so the first close() adds no menu; afterwards each change of
    // menu files the items gathered so far.
    std::optional<MenuCommand::Menu> current;
    QVariantList items;
    const auto close = [&] {
        if (current)
            menus.append(QVariantMap { { QStringLiteral("title"), menuTitle(*current) },
                                       { QStringLiteral("commands"), items } });
        items.clear();
    };
    for (const MenuCommand &command : commands()) {
        if (current != command.menu) {
            close();
            current = command.menu;
        }
        const QString name = QLatin1String(command.name);
        items.append(QVariantMap { { QStringLiteral("name"), name },
                                   { QStringLiteral("title"), KeyTable::title(name) },
                                   { QStringLiteral("shortcut"), KeyTable::sequence(name) },
                                   { QStringLiteral("keyText"), KeyTable::nativeText(name) },
                                   { QStringLiteral("divider"), command.dividerBefore } });
    }
    // No change of menu follows the last group, so it is added here.
    close();
    return menus;
}

bool LumaroApp::isEnabled(const QString &name) const
{
    for (const MenuCommand &command : commands()) {
        if (QLatin1String(command.name) != name)
            continue;
        switch (command.when) {
        case MenuCommand::When::always:
            return true;
        case MenuCommand::When::previousDeck:
            return m_model.hasPreviousDeck();
        case MenuCommand::When::deckNotEmpty:
            return !m_model.deck().isEmpty();
        }
    }
    // Unknown names end up here, which makes trigger() refuse them too.
    return false;
}

QStringList LumaroApp::enabledCommands() const
{
    QStringList names;
    for (const MenuCommand &command : commands()) {
        if (isEnabled(QLatin1String(command.name)))
            names.append(QLatin1String(command.name));
    }
    return names;
}

QString LumaroApp::version() const
{
    return QCoreApplication::applicationVersion();
}

QString LumaroApp::text(const QString &name) const
{
    const QVariantMap texts {
        { QStringLiteral("dropFiles"), Texts::tr("Drop files here") },
        { QStringLiteral("chooseFiles"), Texts::tr("Choose Files…") },
        { QStringLiteral("openLumaro"), Texts::tr("Open Lumaro") },
        { QStringLiteral("quit"), Texts::tr("Quit") },
        { QStringLiteral("settings"), Texts::tr("Settings") },
        { QStringLiteral("about"), Texts::tr("About Lumaro") },
        { QStringLiteral("showInTray"), Texts::tr("Show Lumaro in the tray") },
        { QStringLiteral("version"), Texts::tr("Version %1").arg(version()) },
    };
    return texts.value(name).toString();
}

bool LumaroApp::trigger(const QString &name)
{
    if (!isEnabled(name))
        return false;
    const auto showPage = [this](AppModel::Section section) {
        // Done even when the section is already current, so choosing the same page again still
        // empties the path.
        m_model.setPath({});
        if (m_model.section() != section)
            m_model.setSection(section);
    };
    const auto call = [](const std::function<void()> &action) {
        // Calling an empty std::function would throw; an action that is not installed is skipped,
        // and trigger() still returns true.
        if (action)
            action();
    };
    // A name added to commands() needs a branch here as well, or it shows as enabled while
    // trigger() returns false.
    if (name == QLatin1String("about"))
        call(showAbout);
    else if (name == QLatin1String("checkForUpdates"))
        call(checkForUpdates);
    else if (name == QLatin1String("settings"))
        call(showSettings);
    else if (name == QLatin1String("quit"))
        call(quit);
    else if (name == QLatin1String("openFiles"))
        call(openPanel);
    else if (name == QLatin1String("findTool"))
        m_model.setPaletteShown(true);
    else if (name == QLatin1String("allTools")) {
        showPage(AppModel::Section::home);
        m_model.setSearch(QString());
    } else if (name == QLatin1String("recent"))
        showPage(AppModel::Section::recent);
    else if (name == QLatin1String("myFiles"))
        showPage(AppModel::Section::files);
    else if (name == QLatin1String("account"))
        showPage(AppModel::Section::account);
    else if (name == QLatin1String("backToOriginals"))
        m_model.backToOriginals();
    else if (name == QLatin1String("clearDeck"))
        m_model.clearDeck();
    else if (name == QLatin1String("help"))
        Workspace::shared().openURL(siteURL(QStringLiteral("/support")));
    else if (name == QLatin1String("contactSupport"))
        Workspace::shared().openURL(siteURL(QStringLiteral("/contact")));
    else
        return false;
    return true;
}
