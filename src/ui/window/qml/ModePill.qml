import QtQuick
import Lumaro.Window

// Where a tool runs: symbol and caption on a capsule.
Rectangle {
    id: pill
    property int mode: ToolStyle.Server
    readonly property color foreground: ToolStyle.modeForeground(mode)

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 6
    radius: height / 2
    color: ToolStyle.modeBackground(mode)
    Accessible.role: Accessible.StaticText
    Accessible.name: caption.text

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: ToolStyle.modeSymbol(pill.mode)
            size: Look.size.modeSymbol
            color: pill.foreground
        }
        Text {
            id: caption
            anchors.verticalCenter: parent.verticalCenter
            text: ToolStyle.modeCaption(pill.mode)
            textFormat: Text.PlainText
            color: pill.foreground
            font.family: Look.fontFamily
            font.pixelSize: Look.size.caption
            font.weight: Font.DemiBold
        }
    }
}
