import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Account

// The Settings window.
ApplicationWindow {
    title: LumaroApp.text("settings")
    width: 480
    height: 420

    // The first tab each time the window opens.
    onVisibleChanged: if (visible) view.showFirstTab()

    SettingsView {
        id: view
        anchors.fill: parent
    }
}
