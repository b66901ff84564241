import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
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
    implicitWidth: contentItem.implicitWidth
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    text: label
    Accessible.role: Accessible.MenuItem
    Accessible.name: label

    background: Rectangle {
        radius: Look.radius.menuRow
        color: row.hovered || row.visualFocus ? Color.fillLight : "transparent"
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
            color: row.color
        }
        Text {
            Layout.leftMargin: 10
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: row.label
            textFormat: Text.PlainText
            color: row.color
            font.family: Look.fontFamily
            font.pixelSize: Look.size.body
        }
        Text {
            Layout.rightMargin: 8
            Layout.alignment: Qt.AlignVCenter
            visible: row.hint.length > 0
            text: row.hint
            textFormat: Text.PlainText
            color: Color.inkFaint
            font.family: Look.fontFamily
            font.pixelSize: Look.size.captionLarge
        }
    }
}
