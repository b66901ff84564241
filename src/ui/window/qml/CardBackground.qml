import QtQuick
import Lumaro.Window

// The card fill with its 1 pt border and a soft shadow; put the content over it.
Item {
    id: card
    property real radius: Look.radius.card

    SoftShadow {
        anchors.fill: parent
        radius: card.radius
        color: Qt.rgba(15 / 255, 23 / 255, 42 / 255, 0.05)
        blur: 12
        offsetY: 8
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: Color.card
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: Color.stroke
    }
}
