import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Window
import Lumaro.Home

// Every control of the run bar: a white label on a rounded fill that dims while
// pressed. A hint (a shortcut) or an arrow may follow the title; a symbol may stand
// in for it.
Button {
    id: button
    property color fill
    property string hint: ""
    property bool arrow: false
    property string symbol: ""

    implicitHeight: 36
    // A click leaves the keys with the grid: the button may go away with the state.
    focusPolicy: Qt.NoFocus
    leftPadding: 14
    rightPadding: 14
    hoverEnabled: true
    Accessible.name: text
    ToolTip.visible: hovered && ToolTip.text !== ""
    ToolTip.delay: 600

    contentItem: Row {
        spacing: 6
        Text {
            visible: button.symbol === ""
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            color: Look.tint.white
            font.family: Look.fontFamily
            font.pixelSize: RunBarLook.button
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Symbol {
            visible: button.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: RunBarLook.title
            color: Look.tint.white
            font.weight: Font.DemiBold
        }
        Text {
            visible: button.hint !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: button.hint
            textFormat: Text.PlainText
            color: Look.tint.white
            opacity: 0.7
            font.family: Look.fontFamily
            font.pixelSize: RunBarLook.hint
        }
        Symbol {
            visible: button.arrow
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow.right"
            size: RunBarLook.hint
            color: Look.tint.white
            font.weight: Font.Bold
        }
    }
    background: Rectangle {
        radius: 10
        color: button.fill
        opacity: button.down ? 0.8 : 1
        border.width: button.visualFocus ? 2 : 0
        border.color: Look.tint.white
    }
}
