import QtQuick
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// Everything about the run of the tool: its heading with the options form, or what an
// editor does, or that there is nothing to set; where the run goes; and the run area.
ToolCard {
    id: card

    required property ToolPageModel page

    objectName: "optionsCard"
    padding: 20
    spacing: 14
    radius: 18

    ColumnLayout {
        width: parent.width
        spacing: 10
        enabled: card.page.formEnabled
        Text {
            objectName: "optionsHeading"
            Layout.fillWidth: true
            text: card.page.optionsHeading
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Look.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
            color: Color.ink
        }
        Text {
            objectName: "optionsText"
            Layout.fillWidth: true
            visible: card.page.optionsBody !== "form"
            text: card.page.optionsText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Look.fontFamily
            font.pixelSize: 13
            color: card.page.optionsBody === "explanation" ? Color.inkSecondary : Color.inkTertiary
        }
        OptionsForm {
            Layout.fillWidth: true
            visible: card.page.optionsBody === "form"
            page: card.page
        }
    }
    // Where the run goes: this machine, or the service.
    RowLayout {
        objectName: "whereItRuns"
        width: parent.width
        visible: card.page.whereItRuns.length > 0
        spacing: 8
        Symbol {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            name: card.page.whereItRuns === "here" ? "laptopcomputer" : "icloud"
            size: 12
            color: card.page.whereItRuns === "here" ? Color.fromHex(0x0B7A43, 0x6FDC9C) : Color.fromHex(0x4A4F5C, 0xC2C6D0)
        }
        Text {
            objectName: "whereItRunsText"
            Layout.fillWidth: true
            text: card.page.whereItRunsText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Look.fontFamily
            font.pixelSize: Look.size.note
            color: Color.inkSecondary
        }
    }
    RunArea {
        width: parent.width
        page: card.page
    }
}
