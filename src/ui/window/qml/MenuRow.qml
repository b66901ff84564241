import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Window

// One row of the profile menu: symbol, label and an optional shortcut hint.
AbstractButton {
    id: row
    property string label: ""
    // The row's symbol name (AbstractButton keeps `icon` for itself).
    property string symbol: ""
    property string hint: ""
    property color color: Color.ink

    implicitHeight: Look.size.menuRow
    implicitWidth: content.implicitWidth + 16
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    text: label
    Accessible.role: Accessible.MenuItem
    Accessible.name: label

    background: Rectangle {
        radius: Look.radius.menuRow
        color: row.hovered || row.visualFocus ? Color.fillLight : "transparent"
    }
    contentItem: Item {
        Row {
            id: content
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Symbol {
                width: 18
                anchors.verticalCenter: parent.verticalCenter
                name: row.symbol
                size: Look.size.body
                color: row.color
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.label
                textFormat: Text.PlainText
                color: row.color
                font.family: Look.fontFamily
                font.pixelSize: Look.size.body
            }
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: row.hint.length > 0
            text: row.hint
            textFormat: Text.PlainText
            color: Color.inkFaint
            font.family: Look.fontFamily
            font.pixelSize: Look.size.captionLarge
        }
    }
}
