pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// One run: an icon for its state, a title from its files, and below it its progress,
// its result files or its failure. Built from the runner's roles of one job; the page
// that lists it answers Cancel, Open and Show in Finder (`actions`).
RowLayout {
    id: row

    // One job's roles of the runner's model.
    required property var job
    // The page's model: cancelJob(id), openResult(url), revealResult(url).
    required property var actions

    // A row whose job has just left the list reads nothing.
    readonly property string jobState: job?.state ?? ""
    readonly property var outputs: job?.outputs ?? []
    readonly property bool underWay: jobState === "uploading" || jobState === "working"
    // Done with every file: the green check; a file that failed on the way, or the run
    // itself, the orange mark.
    readonly property bool allWorked: jobState === "done" && (job?.failed ?? 0) === 0

    objectName: "jobRow"
    spacing: 10
    Accessible.role: Accessible.ListItem
    Accessible.name: title.text

    Item {
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: 18
        Layout.preferredHeight: 18
        BusyIndicator {
            anchors.fill: parent
            visible: row.underWay
            running: visible
            padding: 0
        }
        Symbol {
            objectName: "jobMark"
            anchors.centerIn: parent
            visible: !row.underWay
            name: row.allWorked ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
            size: 14
            color: row.allWorked ? Color.success : ToolLook.orange
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            id: title
            objectName: "jobTitle"
            Layout.fillWidth: true
            text: ToolTexts.jobTitle(row.job?.inputs ?? [])
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.family: Look.fontFamily
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Color.ink
        }
        // Under way: the bar and its label.
        ProgressBar {
            Layout.fillWidth: true
            visible: row.underWay
            indeterminate: ToolTexts.jobIndeterminate(row.jobState, (row.job?.progress ?? 0))
            value: (row.job?.progress ?? 0)
        }
        Text {
            objectName: "jobProgress"
            visible: row.underWay
            text: ToolTexts.jobProgress(row.jobState, (row.job?.progress ?? 0), (row.job?.onServer ?? false))
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: Look.size.caption
            color: Color.inkTertiary
        }
        // Done: a note when it made nothing, and each result.
        Text {
            objectName: "jobNote"
            visible: row.jobState === "done" && text.length > 0
            text: ToolTexts.jobDoneNote(row.outputs.length, (row.job?.kept ?? 0))
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: 13
            color: Color.inkTertiary
        }
        Text {
            objectName: "jobFailures"
            Layout.fillWidth: true
            visible: row.jobState === "done" && text.length > 0
            text: ToolTexts.jobFailures(row.job?.failed ?? 0)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Look.fontFamily
            font.pixelSize: 13
            color: Color.ink
        }
        Repeater {
            model: row.jobState === "done" ? row.outputs : []
            delegate: RowLayout {
                id: output
                required property url modelData
                Layout.fillWidth: true
                spacing: 6
                objectName: "jobOutput"
                readonly property alias menu: outputMenu
                // The whole row carries its file out of the window; the row stays where
                // it is.
                Drag.active: drag.active
                Drag.dragType: Drag.Automatic
                Drag.supportedActions: Qt.CopyAction
                Drag.mimeData: ({ "text/uri-list": String(output.modelData) })
                DragHandler {
                    id: drag
                    target: null
                }
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: outputMenu.popup()
                }
                Menu {
                    id: outputMenu
                    objectName: "jobOutputMenu"
                    MenuItem {
                        objectName: "jobMenuOpen"
                        text: ToolTexts.open
                        onTriggered: row.actions.openResult(output.modelData)
                    }
                    MenuItem {
                        objectName: "jobMenuReveal"
                        text: ToolTexts.showInFinder
                        onTriggered: row.actions.revealResult(output.modelData)
                    }
                }
                FileIcon {
                    url: output.modelData
                    size: 16
                }
                Text {
                    Layout.fillWidth: true
                    text: decodeURIComponent(String(output.modelData).split("/").pop())
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Look.fontFamily
                    font.pixelSize: 13
                    color: Color.ink
                }
                Text {
                    text: ToolTexts.sizeOf(output.modelData)
                    textFormat: Text.PlainText
                    font.family: Look.fontFamily
                    font.pixelSize: 12
                    color: Color.inkTertiary
                }
                SoftButton {
                    objectName: "jobOpen"
                    text: ToolTexts.open
                    onClicked: row.actions.openResult(output.modelData)
                }
                SoftButton {
                    objectName: "jobReveal"
                    text: ToolTexts.showInFinder
                    ToolTip.visible: hovered
                    ToolTip.text: ToolTexts.showInFinder
                    contentItem: Symbol {
                        name: "magnifyingglass"
                        size: 12
                        color: Color.ink
                    }
                    onClicked: row.actions.revealResult(output.modelData)
                }
            }
        }
        // Failed: the message as it came.
        Text {
            objectName: "jobMessage"
            Layout.fillWidth: true
            visible: row.jobState === "failed"
            text: (row.job?.message ?? "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Look.fontFamily
            font.pixelSize: 13
            color: Color.inkTertiary
        }
    }

    SoftButton {
        objectName: "jobCancel"
        Layout.alignment: Qt.AlignTop
        visible: row.underWay
        text: ToolTexts.cancel
        onClicked: row.actions.cancelJob(String(row.job.jobId))
    }
}
