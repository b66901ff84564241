pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// The Recent page: every run newest first, or, while there is none, the tools used
// lately. The page's model holds the rules.
Item {
    id: view

    readonly property RecentPageModel page: model

    objectName: "recentView"

    RecentPageModel {
        id: model
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Look.space.l
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: ToolTexts.recent
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: Look.size.barTitle
                font.weight: Font.Bold
                color: Color.ink
            }
            Button {
                objectName: "clearHistory"
                visible: !model.empty
                enabled: model.canClear
                text: ToolTexts.clearHistory
                onClicked: model.clearHistory()
            }
        }

        // Nothing run yet: a word, and the tools used lately.
        ColumnLayout {
            objectName: "recentEmpty"
            visible: model.empty
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: ToolTexts.nothingRunYet
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: Look.size.cardName
                font.weight: Font.DemiBold
                color: Color.ink
            }
            Text {
                Layout.fillWidth: true
                text: ToolTexts.runsShowUpHere
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Look.fontFamily
                font.pixelSize: Look.size.body
                color: Color.inkSecondary
            }
            Text {
                visible: model.recentTools.length > 0
                text: ToolTexts.toolsUsedLately
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: Look.size.bodySmall
                font.weight: Font.DemiBold
                color: Color.ink
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: view.page.recentTools
                    delegate: Button {
                        required property var modelData
                        objectName: "recentTool-" + modelData.slug
                        text: modelData.title
                        onClicked: view.page.openTool(modelData.slug)
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "recentList"
            visible: !model.empty
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: view.page.jobs
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: card
                required property string slug
                required property string title
                required property string state
                required property string message
                required property var started
                required property var outputs
                objectName: "recentRun-" + slug
                width: list.width
                implicitHeight: 64
                radius: 12
                color: Look.tint.white
                border.color: Color.stroke
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16
                    width: parent.width - 32
                    spacing: 2
                    Text {
                        text: card.title
                        textFormat: Text.PlainText
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.body
                        font.weight: Font.DemiBold
                        color: Color.ink
                    }
                    Text {
                        width: parent.width
                        elide: Text.ElideRight
                        text: view.page.startTime(card.started) + (card.message.length > 0 ? " · " + card.message : "")
                        textFormat: Text.PlainText
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.caption
                        color: card.state === "failed" ? "#c62828" : Color.inkSecondary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.page.openTool(card.slug)
                }
            }
        }
        Item {
            visible: model.empty
            Layout.fillHeight: true
        }
    }
}
