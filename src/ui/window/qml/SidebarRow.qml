import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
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
    // Laid out without ids: ids inside a control's content would stop Qt Quick from
    // deferring it.
    contentItem: RowLayout {
        spacing: 0
        Symbol {
            Layout.leftMargin: 8
            Layout.preferredWidth: 18
            Layout.alignment: Qt.AlignVCenter
            name: row.symbol
            size: Look.size.body
            color: Look.tint.white
        }
        Text {
            Layout.leftMargin: 8
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: row.text
            textFormat: Text.PlainText
            color: Look.tint.white
            elide: Text.ElideRight
            font.family: Look.fontFamily
            font.pixelSize: Look.size.body
            font.weight: row.active ? Font.DemiBold : Font.Normal
        }
        Text {
            Layout.leftMargin: 4
            Layout.rightMargin: 8
            Layout.alignment: Qt.AlignVCenter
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
