import QtQuick
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// The page's header: the tool's tile, its title with where it runs, and its description.
RowLayout {
    id: header

    required property var tool

    spacing: 18

    ToolTile {
        objectName: "toolHeaderTile"
        Layout.alignment: Qt.AlignVCenter
        tool: header.tool
        size: 62
        glow: true
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                objectName: "toolTitle"
                // The whole title wherever the line has room for it; cut short only
                // when the pill would not fit beside it.
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: header.tool ? header.tool.title : ""
                textFormat: Text.PlainText
                // Eliding measures without the tight tracking and would cut a title that
                // fits; only a title wider than its room is cut.
                elide: implicitWidth > width + 0.5 ? Text.ElideRight : Text.ElideNone
                font.family: Look.fontFamily
                font.pixelSize: 32
                font.weight: Font.Black
                font.letterSpacing: -0.8
                color: Color.ink
            }
            ModePill {
                id: modePill
                objectName: "toolModePill"
                Layout.alignment: Qt.AlignVCenter
                // Read again when the engine's or the native tools change.
                mode: ToolStyle.engineTools.length >= 0 && ToolStyle.nativeSlugs.length >= 0
                      ? ToolStyle.modeForTool(header.tool) : ToolStyle.Server
            }
            Item {
                Layout.fillWidth: true
            }
        }
        Text {
            Layout.fillWidth: true
            text: header.tool ? header.tool.about : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Look.fontFamily
            font.pixelSize: 14
            color: ToolLook.aboutText
        }
    }
}
