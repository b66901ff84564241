import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Shell

// The name and version of the application.
ApplicationWindow {
    id: about

    title: LumaroApp.text("about")
    width: 320
    height: 180
    flags: Qt.Dialog

    // Escape and Ctrl+W close it, as this desktop's secondary windows close.
    Shortcut {
        sequences: [Shortcuts.sequence("dismissWindow"), Shortcuts.sequence("closeWindow")]
        onActivated: about.close()
    }

    Column {
        anchors.centerIn: parent
        spacing: 6

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Lumaro"
            font.pixelSize: 20
            font.bold: true
        }

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: LumaroApp.text("version")
        }
    }
}
