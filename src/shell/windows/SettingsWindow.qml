import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Account
import Lumaro.Shell

// The Settings window.
ApplicationWindow {
    id: settings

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

        // Escape and Ctrl+W close it, as this desktop's secondary windows close. Inside
        // the view, so that a dialog open over the view keeps Escape for itself.
        Shortcut {
            sequences: [Shortcuts.sequence("dismissWindow"), Shortcuts.sequence("closeWindow")]
            onActivated: settings.close()
        }
    }
}
