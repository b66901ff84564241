pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// One input file of the tool page: its thumbnail, name and details, and on the right
// its status in the shown run. The page's input model gives every text; the row only
// lays them out and hands moves and removals back.
Rectangle {
    id: row

    required property url url
    required property string name
    required property int order
    required property string details
    required property string status
    required property real progress
    required property string statusText
    required property string percent
    required property string after
    required property real fraction
    required property string reason
    property bool canMove: false

    signal move(int step)
    signal remove
    signal reveal

    readonly property bool hover: pointer.hovered

    objectName: "input-" + name
    implicitHeight: line.implicitHeight + 16
    radius: 12
    color: ToolLook.rowFill
    border.color: Color.stroke
    Accessible.role: Accessible.ListItem
    Accessible.name: name

    HoverHandler {
        id: pointer
    }

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 12

        Symbol {
            visible: row.canMove
            name: "line.3.horizontal"
            size: 10
            color: ToolLook.handle
        }
        Text {
            visible: row.canMove
            Layout.preferredWidth: 16
            text: String(row.order)
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Color.inkTertiary
        }
        PageThumb {
            url: row.url
            Layout.preferredWidth: 44
            Layout.preferredHeight: 56
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                Layout.fillWidth: true
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.family: Look.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Color.ink
            }
            Text {
                Layout.fillWidth: true
                text: row.details
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Look.fontFamily
                font.pixelSize: 13
                color: Color.inkTertiary
            }
            // A file that failed while the others of its run went on says why.
            Text {
                objectName: "reason"
                Layout.fillWidth: true
                visible: row.reason.length > 0
                text: row.reason
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Look.fontFamily
                font.pixelSize: 13
                color: ToolLook.orange
            }
        }
        // The status column.
        ColumnLayout {
            Layout.minimumWidth: 80
            Layout.maximumWidth: 230
            Layout.preferredWidth: 150
            Layout.leftMargin: 8
            spacing: 6
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: row.status === "done" ? 5 : 6
                Text {
                    objectName: "statusLine"
                    text: row.statusText
                    textFormat: Text.PlainText
                    font.family: Look.fontFamily
                    font.pixelSize: 13
                    font.weight: row.status === "working" || row.after.length > 0 ? Font.Normal
                        : row.status === "done" ? Font.Bold : Font.Medium
                    color: row.status === "failed" ? ToolLook.orange
                        : row.status === "done" && row.after.length === 0 ? ToolLook.doneText
                        : Color.inkTertiary
                }
                Text {
                    objectName: "percent"
                    visible: text.length > 0
                    text: row.status === "working" ? row.percent : row.after
                    textFormat: Text.PlainText
                    font.family: Look.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: row.status === "working" ? Color.brand : ToolLook.doneText
                }
            }
            // The bar: brand while working, green once done, orange when it failed.
            Item {
                Layout.fillWidth: true
                implicitHeight: 6
                visible: row.status !== "ready"
                Rectangle {
                    objectName: "barTrack"
                    anchors.fill: parent
                    visible: !(row.status === "working" && row.progress < 0)
                    radius: 3
                    color: Color.fill
                    Rectangle {
                        objectName: "barFill"
                        height: parent.height
                        radius: 3
                        width: parent.width * row.fraction
                        color: row.status === "working" ? Color.brand : row.status === "done" ? Color.success
                            : ToolLook.orange
                        opacity: row.status === "failed" ? 0.5 : 1
                        Behavior on width {
                            NumberAnimation { duration: 250 }
                        }
                    }
                }
                ProgressBar {
                    anchors.fill: parent
                    visible: row.status === "working" && row.progress < 0
                    indeterminate: true
                }
            }
        }
    }

    // Remove, on a ready row under the pointer.
    Button {
        objectName: "removeInput"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 6
        width: 18
        height: 18
        visible: row.hover && row.status === "ready"
        padding: 0
        Accessible.name: ToolTexts.remove
        ToolTip.visible: hovered
        ToolTip.text: ToolTexts.remove
        contentItem: Symbol {
            name: "xmark"
            size: 9
            font.weight: Font.Bold
            color: Color.inkTertiary
        }
        background: Rectangle {
            radius: 9
            color: Color.fillLight
        }
        onClicked: row.remove()
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    Menu {
        id: menu
        MenuItem {
            visible: row.canMove
            height: visible ? implicitHeight : 0
            text: ToolTexts.moveUp
            onTriggered: row.move(-1)
        }
        MenuItem {
            visible: row.canMove
            height: visible ? implicitHeight : 0
            text: ToolTexts.moveDown
            onTriggered: row.move(1)
        }
        MenuItem {
            text: ToolTexts.showInFinder
            onTriggered: row.reveal()
        }
        MenuItem {
            text: ToolTexts.remove
            onTriggered: row.remove()
        }
    }
}
