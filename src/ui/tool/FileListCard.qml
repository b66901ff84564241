pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// The tool's input files: how many with their size and pages, a hint, the notice of
// files waiting for a later run, one row per file, and the add button that is also
// where files are dropped.
ToolCard {
    id: card

    required property ToolPageModel page

    padding: 18
    radius: 18

    objectName: "inputArea"

    ColumnLayout {
        width: parent.width
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 2
            Layout.rightMargin: 2
            spacing: 8
            Text {
                objectName: "countText"
                Layout.alignment: Qt.AlignBaseline
                text: card.page.countText
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Color.ink
            }
            Text {
                objectName: "sizeText"
                Layout.alignment: Qt.AlignBaseline
                visible: text.length > 0
                text: card.page.sizeText
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: 13
                color: Color.inkFaint
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                objectName: "hintText"
                Layout.alignment: Qt.AlignBaseline
                text: card.page.hintText
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: 12
                color: Color.inkFaint
            }
        }
        // Files wait beyond what one run takes.
        RowLayout {
            Layout.fillWidth: true
            visible: card.page.overLimitText.length > 0
            spacing: 6
            Symbol {
                name: "hourglass"
                size: 12
                font.weight: Font.DemiBold
                color: Color.brand
            }
            Text {
                objectName: "overLimit"
                Layout.fillWidth: true
                text: card.page.overLimitText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Look.fontFamily
                font.pixelSize: 13
                color: Color.ink
            }
        }
        Repeater {
            id: inputRows
            model: card.page.inputs
            delegate: FileStatusRow {
                required property int index
                Layout.fillWidth: true
                canMove: card.page.canMove
                onMove: step => card.page.moveInput(index, step)
                onRemove: card.page.removeInput(url)
                onReveal: card.page.revealResult(url)
            }
        }
        Button {
            id: addButton
            objectName: "addFiles"
            Layout.fillWidth: true
            implicitHeight: inputRows.count > 0 ? 52 : 120
            visible: card.page.addShown
            text: card.page.dropZoneText
            Accessible.name: text
            ToolTip.visible: hovered && card.page.acceptedText.length > 0
            ToolTip.text: card.page.acceptedText
            onClicked: card.page.chooseFiles()
            contentItem: RowLayout {
                spacing: 8
                Item {
                    Layout.fillWidth: true
                }
                Symbol {
                    name: "plus"
                    size: 13
                    font.weight: Font.DemiBold
                    color: Color.inkSecondary
                }
                Text {
                    text: addButton.text
                    textFormat: Text.PlainText
                    font.family: Look.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: Color.inkSecondary
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            background: Rectangle {
                radius: 12
                color: card.page.dropping ? Color.brandTint : ToolLook.dropFill
                DashedOutline {
                    anchors.fill: parent
                    radius: 12
                    color: card.page.dropping ? Color.brand : ToolLook.dropBorder
                    lineWidth: Look.size.hairline
                }
            }
        }
    }
}
