import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Window
import Lumaro.Home
import Lumaro.Tool

// The one main window: its menu bar, built from the application's command table, and
// the content view.
ApplicationWindow {
    id: window

    title: "Lumaro"
    width: 1440
    height: 900
    minimumWidth: 1000
    minimumHeight: 640
    palette.window: "#ffffff"

    // True once the menus have their items.
    property bool menusFilled: false

    // Makes the menus' items and their shortcuts; the shell calls it once the window has
    // drawn its first frame, which shows only the menus' titles.
    function fillMenus() {
        if (window.menusFilled)
            return;
        window.menusFilled = true;
        const menus = LumaroApp.menus;
        for (let i = 0; i < menus.length; ++i) {
            const menu = bar.menuAt(i);
            for (const command of menus[i].commands) {
                if (command.divider)
                    menu.addItem(separatorComponent.createObject(bar));
                menu.addItem(itemComponent.createObject(bar, { command: command }));
            }
        }
    }

    menuBar: MenuBar {
        id: bar

        Component.onCompleted: {
            for (const entry of LumaroApp.menus)
                bar.addMenu(menuComponent.createObject(bar, { title: entry.title }));
        }
    }

    Component {
        id: menuComponent

        Menu {}
    }

    Component {
        id: separatorComponent

        MenuSeparator {}
    }

    Component {
        id: itemComponent

        MenuItem {
            id: item

            required property var command

            Accessible.name: item.command.title
            action: Action {
                text: item.command.title
                shortcut: item.command.shortcut
                enabled: LumaroApp.enabledCommands.indexOf(item.command.name) >= 0
                onTriggered: LumaroApp.trigger(item.command.name)
            }
        }
    }

    ContentView {
        anchors.fill: parent
        homePage: Component {
            HomeView {}
        }
        toolPage: Component {
            ToolView {}
        }
        recentPage: Component {
            RecentView {}
        }
        onOpenSettings: LumaroApp.trigger("settings")
    }
}
