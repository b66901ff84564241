import QtQuick
import QtQuick.Controls.Basic
import Lumaro.App

// The name and version of the application.
ApplicationWindow {
    title: LumaroApp.text("about")
    width: 320
    height: 180
    flags: Qt.Dialog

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
