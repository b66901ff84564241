import QtQuick
import Lumaro.Window

// The tool's symbol in white on a rounded tile of its colour, with an optional glow.
Item {
    id: tile
    property var tool
    property real size: 40
    property bool glow: false
    readonly property color toolColor: ToolStyle.colors(tool)

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: tool ? (tool.name ?? "") : ""

    SoftShadow {
        objectName: "glow"
        anchors.fill: parent
        visible: tile.glow
        radius: 0.27 * tile.size
        color: Qt.rgba(tile.toolColor.r, tile.toolColor.g, tile.toolColor.b, 0.33)
        blur: 0.16 * tile.size
        offsetY: 0.08 * tile.size
    }
    Rectangle {
        anchors.fill: parent
        radius: 0.27 * tile.size
        color: tile.toolColor
    }
    Symbol {
        anchors.centerIn: parent
        name: ToolStyle.symbol(tile.tool)
        size: 0.44 * tile.size
        color: Look.tint.white
        font.weight: Font.Medium
    }
}
