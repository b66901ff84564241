import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Window

// The secondary button: a padded label on a soft rounded fill, after an optional
// symbol.
Button {
    id: button
    property color fill: Color.fillLight
    property color fg: Color.ink
    property string symbol: ""

    leftPadding: 12
    rightPadding: 12
    topPadding: 7
    bottomPadding: 7
    Accessible.name: text

    // The label stays centred when the button is stretched wider than its content.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: Look.space.cell
            Symbol {
                visible: button.symbol !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: button.symbol
                size: Look.size.body
                color: button.fg
            }
            Text {
                objectName: "softButtonLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                color: button.fg
                font.family: Look.fontFamily
                font.pixelSize: Look.size.body
                font.weight: Font.DemiBold
            }
        }
    }
    background: Rectangle {
        radius: Look.radius.softButton
        color: button.fill
        opacity: button.down ? 0.7 : 1
        border.width: button.visualFocus ? 2 : 0
        border.color: Color.brand
    }
}
