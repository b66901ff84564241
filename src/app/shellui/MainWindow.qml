import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Window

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

    menuBar: MenuBar {
        id: bar

        Component.onCompleted: {
            for (const entry of LumaroApp.menus) {
                const menu = menuComponent.createObject(bar, { title: entry.title });
                for (const command of entry.commands) {
                    if (command.divider)
                        menu.addItem(separatorComponent.createObject(bar));
                    menu.addItem(itemComponent.createObject(bar, { command: command }));
                }
                bar.addMenu(menu);
            }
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
        onOpenSettings: LumaroApp.trigger("settings")
        onChooseForTool: tool => AppModel.openPanel()
    }
}
