import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// The shown run is done: the green summary, which can be dragged out of the window as
// the run's result, the buttons for the results, the next waiting files, and the way
// back to the options.
ColumnLayout {
    id: done

    required property ToolPageModel page

    spacing: Look.space.l

    Rectangle {
        id: doneCard
        objectName: "doneCard"
        Layout.fillWidth: true
        implicitHeight: summary.implicitHeight + 28
        radius: 13
        color: ToolLook.summaryFill
        Drag.active: cardDrag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction
        Drag.mimeData: String(done.page.dragFile).length > 0 ? { "text/uri-list": String(done.page.dragFile) } : {}
        DragHandler {
            id: cardDrag
            target: null
        }
        RowLayout {
            id: summary
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: Color.success
                Symbol {
                    anchors.centerIn: parent
                    name: "checkmark"
                    size: 17
                    font.weight: Font.Black
                    color: Look.tint.white
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "doneTitle"
                    Layout.fillWidth: true
                    text: done.page.doneTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Look.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: ToolLook.summaryText
                }
                Text {
                    objectName: "doneSubtitle"
                    Layout.fillWidth: true
                    text: done.page.doneSubtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: Look.fontFamily
                    font.pixelSize: 13
                    color: ToolLook.summaryText
                }
                // The files that failed while the others went on, marked as failures are.
                RowLayout {
                    Layout.fillWidth: true
                    visible: done.page.doneFailures.length > 0
                    spacing: 6
                    Symbol {
                        name: "exclamationmark.triangle.fill"
                        size: 12
                        color: ToolLook.orange
                    }
                    Text {
                        objectName: "doneFailures"
                        Layout.fillWidth: true
                        text: done.page.doneFailures
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Look.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: ToolLook.summaryText
                    }
                }
            }
        }
    }
    // One pair for all the results, in equal halves; a lone button fills the row. A run
    // that made nothing and kept nothing has nothing to open or show.
    RowLayout {
        objectName: "resultButtons"
        Layout.fillWidth: true
        visible: done.page.results.length > 0 || done.page.resultsKeptOnly
        spacing: 8
        SoftButton {
            objectName: "openResult"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            visible: done.page.results.length > 0
            fill: Color.ink
            fg: Look.tint.white
            text: ToolTexts.open
            onClicked: done.page.openResults()
        }
        SoftButton {
            objectName: "revealResult"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            fill: Color.fillLight
            fg: Color.ink
            text: ToolTexts.showInFinder
            onClicked: done.page.revealResults()
        }
    }
    // The files that wait beyond the per-run limit, next.
    SoftButton {
        id: runNextButton
        objectName: "runNextButton"
        Layout.fillWidth: true
        visible: done.page.runNextShown
        fill: Color.brand
        fg: Look.tint.white
        text: done.page.runNextText
        onClicked: done.page.runNextBatch()
        contentItem: Item {
            implicitWidth: children[0].implicitWidth
            implicitHeight: children[0].implicitHeight
            Row {
                anchors.centerIn: parent
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: runNextButton.text
                    textFormat: Text.PlainText
                    color: runNextButton.fg
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                    font.weight: Font.DemiBold
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.right"
                    size: 11
                    font.weight: Font.Bold
                    color: runNextButton.fg
                }
            }
        }
    }
    // Back to the options for another run: a brand-coloured word.
    Button {
        id: runAgainButton
        objectName: "runAgainButton"
        // Its own line, so that a long translation wraps within the column instead of
        // widening it.
        Layout.fillWidth: true
        flat: true
        padding: 0
        text: done.page.runAgainText
        Accessible.name: text
        contentItem: Text {
            text: runAgainButton.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            font.family: Look.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Color.brand
        }
        background: null
        onClicked: done.page.runAgain()
    }
}
