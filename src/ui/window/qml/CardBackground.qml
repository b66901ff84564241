import QtQuick
import Qt5Compat.GraphicalEffects
import Lumaro.Window

// The card fill with its 1 pt border and a soft shadow; put the content over it.
Item {
    id: card
    property real radius: Look.radius.card

    DropShadow {
        anchors.fill: fill
        source: fill
        color: Qt.rgba(15 / 255, 23 / 255, 42 / 255, 0.05)
        radius: 12
        samples: 25
        verticalOffset: 8
    }
    Rectangle {
        id: fill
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
