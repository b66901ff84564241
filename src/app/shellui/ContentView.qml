import QtQuick
import QtQuick.Controls
import Lumaro.App

// PLACEHOLDER until the window's own ContentView lands: the page and the deck as text.
Pane {
    id: content

    Accessible.name: "Lumaro"

    Column {
        anchors.centerIn: parent
        spacing: 8

        Label {
            text: "Lumaro"
            font.pixelSize: 24
        }

        Label {
            text: AppModel.loadError
            visible: text.length > 0
        }

        Label {
            text: AppModel.deck.length + " / " + AppModel.section
        }
    }
}
