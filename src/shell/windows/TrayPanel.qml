pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Window

// The panel of the tray icon: a drop zone, the recent or popular tools, and the ways to
// the main window and out. The desktop draws it, so it takes the desktop's colours
// (which only the PDF edition follows).
Window {
    id: panel

    property bool dropping: drop.containsDrag
    readonly property Colors colors: Color.desktop

    flags: Qt.Tool | Qt.FramelessWindowHint
    width: Look.size.panelWidth
    height: column.implicitHeight + 2 * Look.space.l
    color: colors.card

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: Look.space.l
        spacing: Look.space.row

        Item {
            id: zone

            objectName: "dropZone"
            Layout.fillWidth: true
            implicitHeight: zoneColumn.implicitHeight + 2 * Look.space.xl
            Accessible.role: Accessible.Grouping
            Accessible.name: LumaroApp.text("dropFiles")

            Rectangle {
                anchors.fill: parent
                radius: Look.radius.panelZone
                color: panel.dropping ? Qt.rgba(panel.colors.brand.r, panel.colors.brand.g, panel.colors.brand.b, Look.opacity.dropFill)
                                      : "transparent"
            }
            DashedOutline {
                anchors.fill: parent
                radius: Look.radius.panelZone
                color: panel.dropping ? panel.colors.brand
                                      : Qt.rgba(panel.colors.inkSecondary.r, panel.colors.inkSecondary.g,
                                                panel.colors.inkSecondary.b, Look.opacity.idleOutline)
            }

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
                spacing: Look.space.panelZone

                Symbol {
                    objectName: "dropSymbol"
                    Layout.alignment: Qt.AlignHCenter
                    name: "arrow.down.doc"
                    size: Look.size.panelSymbol
                    font.weight: Font.Light
                    color: panel.dropping ? panel.colors.brand : panel.colors.inkSecondary
                }

                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: LumaroApp.text("dropFiles")
                    textFormat: Text.PlainText
                    color: panel.colors.ink
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                    font.weight: Font.DemiBold
                }

                LinkButton {
                    Layout.alignment: Qt.AlignHCenter
                    text: LumaroApp.text("chooseFiles")
                    onClicked: LumaroApp.panelChooseFiles()
                }
            }
        }

        Text {
            objectName: "panelHeader"
            visible: LumaroApp.panelTools.length > 0
            leftPadding: Look.space.s
            rightPadding: Look.space.s
            text: LumaroApp.panelHeader
            textFormat: Text.PlainText
            color: panel.colors.inkSecondary
            font.family: Look.fontFamily
            font.pixelSize: Look.size.caption
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            visible: LumaroApp.panelTools.length > 0

            Repeater {
                model: LumaroApp.panelTools

                delegate: AbstractButton {
                    id: row

                    required property var modelData
                    required property int index

                    objectName: "panelRow" + index
                    Layout.fillWidth: true
                    padding: Look.space.s
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    text: row.modelData.title
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: LumaroApp.panelOpenTool(row.modelData.slug)

                    background: Rectangle {
                        radius: Look.radius.panelRow
                        color: row.hovered || row.pressed || row.visualFocus
                               ? Qt.rgba(panel.colors.brand.r, panel.colors.brand.g, panel.colors.brand.b, Look.opacity.rowHover)
                               : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: Look.space.m

                        ToolIcon {
                            objectName: "panelIcon"
                            tool: row.modelData
                            size: Look.size.panelIcon
                            // The row already reads out the tool's name.
                            Accessible.ignored: true
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.text
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: panel.colors.ink
                            font.family: Look.fontFamily
                            font.pixelSize: Look.size.body
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: panel.colors.stroke
        }

        RowLayout {
            Layout.fillWidth: true

            LinkButton {
                text: LumaroApp.text("openLumaro")
                onClicked: LumaroApp.panelOpenWindow()
            }

            Item {
                Layout.fillWidth: true
            }

            LinkButton {
                text: LumaroApp.text("quit")
                onClicked: LumaroApp.quitApp()
            }
        }
    }

    // A button drawn as a link: the accent-coloured sentence alone.
    component LinkButton: AbstractButton {
        id: link

        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: text
        contentItem: Text {
            text: link.text
            textFormat: Text.PlainText
            color: panel.colors.brand
            font.family: Look.fontFamily
            font.pixelSize: Look.size.bodySmall
            font.underline: link.visualFocus
        }
    }
}
