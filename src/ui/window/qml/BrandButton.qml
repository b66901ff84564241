import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window

// The primary button: a full-width filled rectangle with a white label, after an
// optional symbol.
Button {
    id: button
    property real radius: 12
    property color color: Color.brand
    property string symbol: ""

    implicitHeight: 44
    opacity: enabled ? 1 : 0.45
    hoverEnabled: true
    Accessible.name: text

    // The symbol and the label stay together in the middle; the label gives way when
    // the button is narrower than both.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        RowLayout {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: Look.space.m
            Symbol {
                objectName: "brandButtonSymbol"
                visible: button.symbol !== ""
                name: button.symbol
                size: Look.size.brandButton
                color: Look.tint.white
            }
            Text {
                Layout.fillWidth: true
                text: button.text
                textFormat: Text.PlainText
                color: Look.tint.white
                font.family: Look.fontFamily
                font.pixelSize: Look.size.brandButton
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }
    background: Item {
        SoftShadow {
            anchors.fill: parent
            visible: button.enabled
            radius: button.radius
            color: Qt.rgba(button.color.r, button.color.g, button.color.b, 0.3)
            blur: 10
            offsetY: 6
        }
        Rectangle {
            anchors.fill: parent
            radius: button.radius
            color: button.down ? Color.brandDeep : button.color
            border.width: button.visualFocus ? 2 : 0
            border.color: Color.brandDeep
        }
    }
}
