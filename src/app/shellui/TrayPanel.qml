import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumaro.App

// The panel of the tray icon: a drop zone, the recent or popular tools, and the ways to
// the main window and out.
Window {
    id: panel

    property bool dropping: drop.containsDrag

    flags: Qt.Tool | Qt.FramelessWindowHint
    width: 280
    height: column.implicitHeight + 24
    color: palette.window

    SystemPalette {
        id: palette
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Rectangle {
            id: zone

            Layout.fillWidth: true
            implicitHeight: zoneColumn.implicitHeight + 32
            radius: 10
            color: panel.dropping ? Qt.rgba(palette.highlight.r, palette.highlight.g, palette.highlight.b, 0.08) : "transparent"
            border.width: 1.5
            border.color: panel.dropping ? palette.highlight : Qt.rgba(0.5, 0.5, 0.5, 0.5)
            Accessible.role: Accessible.Grouping
            Accessible.name: LumaroApp.text("dropFiles")

            DropArea {
                id: drop

                anchors.fill: parent
                keys: ["text/uri-list"]
                onDropped: dropEvent => {
                    dropEvent.accept(Qt.CopyAction);
                    LumaroApp.panelDrop(dropEvent.urls);
                }
            }

            ColumnLayout {
                id: zoneColumn

                anchors.centerIn: parent
                spacing: 6

                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "⤓"
                    font.pixelSize: 26
                    font.weight: Font.Light
                    color: panel.dropping ? palette.highlight : palette.placeholderText
                    Accessible.ignored: true
                }

                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: LumaroApp.text("dropFiles")
                    font.bold: true
                }

                Button {
                    Layout.alignment: Qt.AlignHCenter
                    text: LumaroApp.text("chooseFiles")
                    flat: true
                    Accessible.name: text
                    onClicked: LumaroApp.panelChooseFiles()
                }
            }
        }

        Label {
            objectName: "panelHeader"
            visible: LumaroApp.panelTools.length > 0
            leftPadding: 4
            rightPadding: 4
            text: LumaroApp.panelHeader
            color: palette.placeholderText
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            visible: LumaroApp.panelTools.length > 0

            Repeater {
                model: LumaroApp.panelTools

                delegate: ItemDelegate {
                    id: row

                    required property var modelData

                    Layout.fillWidth: true
                    topPadding: 4
                    bottomPadding: 4
                    leftPadding: 4
                    rightPadding: 4
                    text: row.modelData.title
                    Accessible.name: row.modelData.title
                    background: Rectangle {
                        radius: 5
                        color: row.hovered || row.pressed ? Qt.rgba(palette.highlight.r, palette.highlight.g, palette.highlight.b, 0.18) : "transparent"
                    }
                    onClicked: LumaroApp.panelOpenTool(row.modelData.slug)
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: palette.mid
        }

        RowLayout {
            Layout.fillWidth: true

            Button {
                text: LumaroApp.text("openLumaro")
                flat: true
                Accessible.name: text
                onClicked: LumaroApp.panelOpenWindow()
            }

            Item {
                Layout.fillWidth: true
            }

            Button {
                text: LumaroApp.text("quit")
                flat: true
                Accessible.name: text
                onClicked: LumaroApp.quitApp()
            }
        }
    }
}
