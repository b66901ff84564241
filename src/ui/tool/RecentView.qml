pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Window
import Lumaro.Home
import Lumaro.Tool

// The Recent page: every run newest first, or, while there is none, the tools used
// lately. The page's model holds the rules.
Item {
    id: view

    readonly property RecentPageModel page: pageModel

    objectName: "recentView"

    RecentPageModel {
        id: pageModel
    }

    // The chips of the tools used lately act as they do on the home page: with files
    // staged a click picks the tool for them, otherwise it opens the tool's page.
    HomeModel {
        id: chipActions
        model: pageModel.empty ? AppModel : null
    }

    // At most a readable width, from the page's leading edge.
    ColumnLayout {
        objectName: "recentColumn"
        x: Look.space.page
        y: Look.space.pageTop
        width: Math.min(Look.size.recentWidth, view.width) - 2 * Look.space.page
        height: view.height - 2 * Look.space.pageTop
        spacing: 18

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: ToolTexts.recent
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: 30
                font.weight: Font.Black
                font.letterSpacing: -0.6
                color: Color.ink
            }
            // Only while there is a finished run to clear.
            SoftButton {
                objectName: "clearHistory"
                visible: pageModel.canClear
                text: ToolTexts.clearHistory
                onClicked: pageModel.clearHistory()
            }
        }

        // Nothing run yet: a word, and the tools used lately.
        ColumnLayout {
            objectName: "recentEmpty"
            visible: pageModel.empty
            Layout.fillWidth: true
            Layout.topMargin: 60
            Layout.bottomMargin: 60
            spacing: 10
            Symbol {
                Layout.alignment: Qt.AlignHCenter
                name: "clock"
                size: 30
                color: Color.inkFaint
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: ToolTexts.nothingRunYet
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Color.ink
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: ToolTexts.runsShowUpHere
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Look.fontFamily
                font.pixelSize: Look.size.body
                color: Color.inkTertiary
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 18
                visible: pageModel.recentTools.length > 0
                text: ToolTexts.toolsUsedLately
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Color.inkTertiary
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Repeater {
                    model: view.page.recentTools
                    delegate: RecentChip {
                        required property var modelData
                        page: chipActions
                        tool: modelData
                        slug: modelData.slug
                        title: modelData.title
                        about: modelData.about ?? ""
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "recentList"
            visible: !pageModel.empty
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 18
            model: view.page.jobs
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: card
                required property var model
                readonly property string slug: card.model.slug
                readonly property string title: card.model.title
                objectName: "recentRun-" + slug
                width: list.width
                implicitHeight: content.implicitHeight + 32
                radius: 16
                color: Color.card
                border.color: Color.stroke
                ColumnLayout {
                    id: content
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 10
                    // The header opens the tool's page.
                    Button {
                        id: header
                        objectName: "recentOpen"
                        Layout.fillWidth: true
                        flat: true
                        padding: 0
                        text: card.title
                        Accessible.name: text
                        background: null
                        onClicked: view.page.openTool(card.slug)
                        contentItem: RowLayout {
                            spacing: 10
                            ToolTile {
                                tool: view.page.toolOf(card.slug)
                                size: 28
                                visible: tool !== undefined && tool !== null
                            }
                            // A long tool name gives way before the time and the arrow do.
                            Text {
                                objectName: "recentTitle"
                                Layout.fillWidth: true
                                // Layouts place items on whole pixels: a text held to its fractional width
                                // would lose that fraction and be cut although it fits.
                                Layout.preferredWidth: Math.ceil(implicitWidth)
                                Layout.maximumWidth: Math.ceil(implicitWidth)
                                text: card.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Look.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                                color: Color.ink
                            }
                            Text {
                                text: view.page.startTime(card.model.started)
                                textFormat: Text.PlainText
                                font.family: Look.fontFamily
                                font.pixelSize: 12
                                color: Color.inkFaint
                            }
                            Item {
                                Layout.fillWidth: true
                            }
                            Symbol {
                                objectName: "recentArrow"
                                name: "arrow.right"
                                size: 11
                                font.weight: Font.DemiBold
                                color: Color.inkFaint
                            }
                        }
                    }
                    JobRow {
                        Layout.fillWidth: true
                        job: card.model
                        actions: view.page
                    }
                }
            }
        }
        Item {
            visible: pageModel.empty
            Layout.fillHeight: true
        }
    }
}
