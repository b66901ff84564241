import QtQuick
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// Everything about the run of the tool: what can be set before it, and the run area.
ToolCard {
    id: card

    required property ToolPageModel page

    objectName: "optionsCard"

    ColumnLayout {
        width: parent.width
        spacing: 10
        enabled: card.page.formEnabled
        Text {
            text: card.page.optionsTitle
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: Look.size.body
            font.weight: Font.DemiBold
            color: Color.ink
        }
        OptionsForm {
            Layout.fillWidth: true
            page: card.page
        }
    }
    RunArea {
        width: parent.width
        page: card.page
    }
}
