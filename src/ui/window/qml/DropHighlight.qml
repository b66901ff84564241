import QtQuick
import Lumaro.Window

// The outline laid over a drop target while files hover over it; clicks pass through.
Item {
    Rectangle {
        anchors.fill: parent
        anchors.margins: 4
        radius: Look.radius.highlight
        color: "transparent"
        border.width: 3
        border.color: Color.brand
    }
}
