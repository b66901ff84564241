import QtQuick
import Lumaro.Window

// A white card with a border around one part of the tool page.
Rectangle {
    default property alias content: inner.data
    property int padding: 16
    property alias spacing: inner.spacing

    implicitHeight: inner.childrenRect.height + 2 * padding
    radius: 14
    color: Look.tint.white
    border.color: Color.stroke

    Column {
        id: inner
        x: parent.padding
        y: parent.padding
        width: parent.width - 2 * parent.padding
        spacing: 12
    }
}
