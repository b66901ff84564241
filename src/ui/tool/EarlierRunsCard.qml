pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// Earlier runs of this tool, the shown one left out. The page places it under the
// files in two columns and under the options in one.
ToolCard {
    id: card

    required property ToolPageModel page

    padding: 16
    radius: 16
    spacing: 10

    RowLayout {
        width: parent.width
        Text {
            Layout.fillWidth: true
            text: ToolTexts.earlierRuns.toUpperCase()
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 0.9
            color: Color.inkFaint
        }
        Button {
            objectName: "clearEarlier"
            visible: card.page.earlierHasFinished
            flat: true
            text: ToolTexts.clear
            Accessible.name: text
            contentItem: Text {
                text: ToolTexts.clear
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: 12
                color: Color.brand
            }
            background: null
            onClicked: card.page.clearFinished()
        }
    }
    Repeater {
        model: card.page.toolJobs
        delegate: JobRow {
            required property var model
            width: parent ? parent.width : 0
            job: model
            actions: card.page
            visible: card.page.earlierShown.indexOf(String(model.jobId)) >= 0
        }
    }
    Button {
        objectName: "seeAllInRecent"
        visible: card.page.earlierLeadsToRecent
        flat: true
        text: ToolTexts.seeAllInRecent(card.page.earlierCount)
        Accessible.name: text
        contentItem: Text {
            text: ToolTexts.seeAllInRecent(card.page.earlierCount) + "  " + Look.glyph("arrow.right")
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Color.brand
        }
        background: null
        onClicked: card.page.seeAllInRecent()
    }
}
