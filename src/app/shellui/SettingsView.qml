import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App

// PLACEHOLDER until the account's Settings view lands: the tray setting only.
Pane {
    Switch {
        text: LumaroApp.text("showInTray")
        Accessible.name: text
        checked: LumaroApp.menuBarIcon
        onToggled: LumaroApp.menuBarIcon = checked
    }
}
