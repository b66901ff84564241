import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    id: window
    property var titles: []
    property string status: ""
    // The session as one line, and the way to start a browser sign-in, until the
    // account screens exist.
    property string account: ""
    signal signInRequested()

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

    footer: RowLayout {
        Label {
            Layout.fillWidth: true
            padding: 12
            text: window.account
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
        Button {
            Layout.margins: 6
            text: "Sign in"
            onClicked: window.signInRequested()
        }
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
