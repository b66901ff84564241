#pragma once

#include "qmlsingleton.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration>

#include <functional>

class AppModel;
class UserDefaults;
class QQmlEngine;
class QJSEngine;

// One command of the menu bar: where it sits, what it is called (the key table gives
// the title and the shortcut) and when it can be chosen.
struct MenuCommand {
    enum class Menu { application, file, go, help };
    enum class When { always, previousDeck, deckNotEmpty };
    Menu menu;
    const char *name; // the key table's name
    When when = When::always;
    bool dividerBefore = false;
};

// The tray icon as the application drives it; main() installs the desktop's, tests a
// recording one (the offscreen platform has no tray).
class TrayHost {
public:
    virtual ~TrayHost() = default;
    virtual void setShown(bool shown) = 0;
};

// The application as views see it: the "menuBarIcon" setting (the one writer for the
// tray and the Settings window), the menu bar's commands with their enabled states,
// and the actions that the menus, the tray panel and the About window call.
class LumaroApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool menuBarIcon READ menuBarIcon WRITE setMenuBarIcon NOTIFY menuBarIconChanged)
    // [{title, commands: [{name, title, shortcut, keyText, divider}]}], menus in order;
    // `keyText` is the shortcut as this desktop writes it, in the interface's language.
    Q_PROPERTY(QVariantList menus READ menus CONSTANT)
    // The names of the commands that can be chosen now.
    Q_PROPERTY(QStringList enabledCommands READ enabledCommands NOTIFY enabledCommandsChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    // The tray panel's list: "Recent" or "Popular" and at most 6 tools, each as the
    // views see a tool (slug, title, family ...); empty before the catalogue has loaded.
    Q_PROPERTY(QString panelHeader READ panelHeader NOTIFY panelToolsChanged)
    Q_PROPERTY(QVariantList panelTools READ panelTools NOTIFY panelToolsChanged)

public:
    LumaroApp(AppModel &model, UserDefaults &defaults, QObject *parent = nullptr);
    ~LumaroApp() override;

    static LumaroApp &shared();
    static void setShared(LumaroApp *app);
    static LumaroApp *create(QQmlEngine *, QJSEngine *);

    // The whole menu bar, in order.
    static const QList<MenuCommand> &commands();

    bool menuBarIcon() const { return m_menuBarIcon; }
    void setMenuBarIcon(bool shown);
    QVariantList menus() const;
    QStringList enabledCommands() const;
    Q_INVOKABLE bool isEnabled(const QString &name) const;
    QString version() const;
    // The shell windows' sentences, translated, by name; empty for an unknown name.
    Q_INVOKABLE QString text(const QString &name) const;

    // Runs a command of the menu bar; false for an unknown or disabled one.
    Q_INVOKABLE bool trigger(const QString &name);

    // The tray and its panel.
    void setTray(TrayHost *tray);
    static constexpr int panelRows = 6;
    QString panelHeader() const;
    QVariantList panelTools() const;
    // Each closes the panel and brings up the main window first.
    Q_INVOKABLE void panelOpenWindow();
    Q_INVOKABLE void panelDrop(const QList<QUrl> &urls);
    Q_INVOKABLE void panelChooseFiles();
    Q_INVOKABLE void panelOpenTool(const QString &slug);
    Q_INVOKABLE void quitApp();
    std::function<void()> dismissPanel;

    // Seams installed by main(): the file chooser, the update check, the auxiliary
    // windows and quitting.
    std::function<void()> openPanel;
    std::function<void()> checkForUpdates;
    std::function<void()> showSettings;
    std::function<void()> showAbout;
    std::function<void()> quit;

signals:
    void menuBarIconChanged();
    void enabledCommandsChanged();
    void panelToolsChanged();

private:
    AppModel &m_model;
    UserDefaults &m_defaults;
    bool m_menuBarIcon = true;
    TrayHost *m_tray = nullptr;
};
static_assert(QmlSingletonFromCreate<LumaroApp>);
