import QtQuick
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// The first card of a tool that makes a new file from its settings, or of an editor
// that takes no files: what the tool does instead of a file list.
ToolCard {
    id: card

    required property ToolPageModel page

    padding: 18
    radius: 18
    readonly property bool editor: page.inputArea === "editorCard"

    objectName: "nothingToAdd"

    ColumnLayout {
        width: parent.width
        spacing: card.editor ? 14 : 8
        Text {
            Layout.fillWidth: true
            text: card.editor ? ToolTexts.visualEditor : ToolTexts.nothingToAdd
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
            color: Color.ink
        }
        Text {
            Layout.fillWidth: true
            text: card.editor ? ToolTexts.visualEditorBody : ToolTexts.nothingToAddBody
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Look.fontFamily
            font.pixelSize: 14
            color: Color.inkSecondary
        }
        BrandButton {
            objectName: "editorCardButton"
            Layout.maximumWidth: 260
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            radius: 13
            visible: card.editor
            // Its own label, also for an AI tool: the run area's names the AI window.
            text: ToolTexts.openEditor
            symbol: "macwindow"
            onClicked: card.page.openEditor()
        }
    }
}
