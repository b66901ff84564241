import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Shell

// The result of an update check that the user asked for.
Window {
    id: dialog

    required property UpdatePrompt prompt

    title: prompt.title
    visible: prompt.shown
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    width: 440
    height: body.implicitHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    onClosing: dialog.prompt.dismiss()

    Pane {
        id: body

        anchors.fill: parent
        padding: 20

        ColumnLayout {
            anchors.fill: parent
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: dialog.prompt.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.bold: true
                Accessible.role: Accessible.Heading
            }

            Label {
                Layout.fillWidth: true
                text: dialog.prompt.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 8
                spacing: 8

                Button {
                    visible: dialog.prompt.dismissText !== ""
                    text: dialog.prompt.dismissText
                    Accessible.name: text
                    onClicked: dialog.prompt.dismiss()
                }

                Button {
                    text: dialog.prompt.acceptText
                    highlighted: true
                    focus: true
                    Accessible.name: text
                    onClicked: dialog.prompt.accept()
                }
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        onActivated: dialog.prompt.dismiss()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: dialog.prompt.accept()
    }
}
