import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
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

        delegate: MenuBarItem {
            id: title

            // True while a click on the title goes through: the bar opens or closes
            // the menu itself then.
            property bool clicking: false

            onReleased: {
                title.clicking = true;
                Qt.callLater(() => title.clicking = false);
            }

            // The bar leaves its menu mode when a menu closes, except when Escape closed
            // it under the pointer: it then keeps the title highlighted, opens the next
            // menu the pointer passes over, and takes the next click on the title for a
            // close. Leaving as a click on the title does, the keys stay where they were.
            Connections {
                target: title.menu

                function onClosed() {
                    if (title.clicking || !title.highlighted || !title.hovered)
                        return;
                    const focused = window.activeFocusItem;
                    title.triggered();
                    if (focused)
                        focused.forceActiveFocus();
                }
            }

            // Drawn highlighted while its menu is open or the bar has the keys, not for
            // a title the bar still marks after its menu closed.
            background: Rectangle {
                implicitWidth: Look.size.menuBar
                implicitHeight: Look.size.menuBar
                color: title.down || (title.menu && title.menu.visible) || (title.highlighted && bar.activeFocus)
                       ? title.palette.mid : "transparent"
            }
        }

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
            // The title, and at the far end its key as this desktop writes it: the Basic
            // style's items show no key of their own.
            contentItem: RowLayout {
                spacing: Look.space.xl
                Text {
                    Layout.fillWidth: true
                    text: item.text
                    textFormat: Text.PlainText
                    font: item.font
                    color: item.palette.windowText
                    verticalAlignment: Text.AlignVCenter
                }
                Text {
                    objectName: "menuKey"
                    visible: text.length > 0
                    text: item.command.keyText
                    textFormat: Text.PlainText
                    font: item.font
                    color: Color.inkTertiary
                    verticalAlignment: Text.AlignVCenter
                }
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
