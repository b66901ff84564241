import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Window

// One navigation row of the sidebar: symbol, title and an optional count.
AbstractButton {
    id: row
    property string symbol: ""
    property bool active: false
    property int count: -1

    implicitHeight: Look.size.sidebarRow
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: count >= 0 ? text + " " + count : text

    background: Rectangle {
        radius: Look.radius.sidebarRow
        color: row.active ? Qt.rgba(1, 1, 1, 0.2) : row.visualFocus ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
    }
    contentItem: Item {
        Symbol {
            id: glyph
            x: 8
            width: 18
            anchors.verticalCenter: parent.verticalCenter
            name: row.symbol
            size: Look.size.body
            color: Look.tint.white
        }
        Text {
            anchors.left: glyph.right
            anchors.leftMargin: 8
            anchors.right: countText.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: row.text
            textFormat: Text.PlainText
            color: Look.tint.white
            elide: Text.ElideRight
            font.family: Look.fontFamily
            font.pixelSize: Look.size.body
            font.weight: row.active ? Font.DemiBold : Font.Normal
        }
        Text {
            id: countText
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: row.count >= 0
            text: row.count >= 0 ? String(row.count) : ""
            textFormat: Text.PlainText
            color: Look.tint.white
            opacity: 0.6
            font.family: Look.fontFamily
            font.pixelSize: Look.size.captionLarge
        }
    }
}
