import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Window

// The secondary button: a padded label on a soft rounded fill.
Button {
    id: button
    property color fill: Color.fillLight
    property color fg: Color.ink

    leftPadding: 12
    rightPadding: 12
    topPadding: 7
    bottomPadding: 7
    Accessible.name: text

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        color: button.fg
        font.family: Look.fontFamily
        font.pixelSize: Look.size.body
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: Look.radius.softButton
        color: button.fill
        opacity: button.down ? 0.7 : 1
        border.width: button.visualFocus ? 2 : 0
        border.color: Color.brand
    }
}
