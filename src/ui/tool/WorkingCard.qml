import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// The shown run under way: its status and percentage, the bar, and Cancel at the end.
Rectangle {
    id: card

    required property ToolPageModel page
    readonly property alias cancelButton: cancelButton

    objectName: "workingCard"
    implicitHeight: working.implicitHeight + 28
    radius: 13
    color: ToolLook.workingFill
    border.color: ToolLook.workingBorder

    ColumnLayout {
        id: working
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "statusText"
                Layout.fillWidth: true
                text: card.page.statusText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Look.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Color.ink
            }
            Text {
                objectName: "percentText"
                visible: text.length > 0
                text: card.page.percentText
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: 13
                font.weight: Font.Bold
                color: Color.brand
            }
        }
        Item {
            id: bar
            objectName: "progressBar"
            Layout.fillWidth: true
            implicitHeight: 10
            Rectangle {
                anchors.fill: parent
                visible: !card.page.indeterminate
                radius: height / 2
                color: ToolLook.workingBorder
                Rectangle {
                    objectName: "progressFill"
                    height: parent.height
                    radius: height / 2
                    width: Math.max(Math.max(card.page.progressFraction, 0.02) * bar.width, 10)
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop {
                            position: 0
                            color: Color.brand
                        }
                        GradientStop {
                            position: 1
                            color: ToolLook.barEnd
                        }
                    }
                    Behavior on width {
                        NumberAnimation {
                            duration: 250
                        }
                    }
                }
            }
            ProgressBar {
                anchors.fill: parent
                visible: card.page.indeterminate
                indeterminate: true
                palette.dark: Color.brand
            }
        }
        Button {
            id: cancelButton
            objectName: "cancelButton"
            Layout.alignment: Qt.AlignRight
            visible: card.page.runArea === "working"
            flat: true
            padding: 0
            text: ToolTexts.cancel
            Accessible.name: text
            contentItem: Text {
                text: cancelButton.text
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Color.inkTertiary
            }
            background: null
            onClicked: card.page.cancelRun()
        }
    }
}
