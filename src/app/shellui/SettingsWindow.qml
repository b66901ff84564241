import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App

// The Settings window.
ApplicationWindow {
    title: LumaroApp.text("settings")
    width: 560
    height: 420

    SettingsView {
        anchors.fill: parent
    }
}
