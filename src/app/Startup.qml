import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    property var titles: []
    property string status: ""

    width: 520
    height: 640
    visible: true
    title: "Lumaro"

    header: Label {
        padding: 12
        text: window.status
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }

    ListView {
        anchors.fill: parent
        clip: true
        model: window.titles
        delegate: Label {
            required property string modelData
            padding: 8
            text: modelData
            textFormat: Text.PlainText
        }
    }
}
