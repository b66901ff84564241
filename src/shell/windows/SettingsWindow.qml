import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Account

// The Settings window.
ApplicationWindow {
    title: LumaroApp.text("settings")
    // A fixed size: the tabs are laid out for it.
    width: 480
    height: 420
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    // The first tab each time the window opens.
    onVisibleChanged: if (visible) view.showFirstTab()

    SettingsView {
        id: view
        anchors.fill: parent
    }
}
