import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// One suggested tool: its tile, title and why, and an arrow that leans on hover.
AbstractButton {
    id: nextRow

    required property string slug
    required property string title
    required property string why
    required property var tool

    objectName: "nextStep-" + slug
    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 9
    bottomPadding: 9
    Accessible.name: title
    Accessible.description: why

    background: Rectangle {
        radius: 12
        color: ToolLook.rowFill
        border.color: nextRow.hovered ? ToolLook.nextHoverBorder : Color.stroke
        Behavior on border.color {
            ColorAnimation {
                duration: 160
                easing.type: Easing.OutQuad
            }
        }
    }
    contentItem: RowLayout {
        spacing: 12
        ToolTile {
            tool: nextRow.tool
            size: 32
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                Layout.fillWidth: true
                text: nextRow.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Look.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Color.ink
            }
            Text {
                Layout.fillWidth: true
                text: nextRow.why
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Look.fontFamily
                font.pixelSize: 12
                color: Color.inkTertiary
            }
        }
        Symbol {
            name: "arrow.right"
            size: 11
            font.weight: Font.DemiBold
            color: Color.inkFaint
            transform: Translate {
                x: nextRow.hovered ? 2 : 0
                Behavior on x {
                    NumberAnimation {
                        duration: 160
                        easing.type: Easing.OutQuad
                    }
                }
            }
        }
    }
}
