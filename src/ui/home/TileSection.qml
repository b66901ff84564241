import QtQuick
import Lumaro.Window
import Lumaro.Home

// A titled grid of cells without a group's count or shortening.
Column {
    id: section
    property HomeModel page
    property string title: ""
    property HomeToolList tools
    property alias grid: grid

    spacing: 14

    Row {
        width: section.width
        spacing: 10
        Text {
            id: heading
            text: section.title
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: HomeLook.sectionTitle
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Rectangle {
            anchors.verticalCenter: heading.verticalCenter
            width: Math.max(0, section.width - heading.width - 10)
            height: 1
            color: Color.stroke
        }
    }
    ToolGrid {
        id: grid
        width: section.width
        page: section.page
        tools: section.tools
    }
}
