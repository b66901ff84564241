import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Shell
import Lumaro.Window
import Lumaro.Account
import Lumaro.Tool

// The end of the options card: one thing at a time, by the page's run area: the update
// or sign-in card, the editor button, the run button, or the shown run's progress,
// summary or failure.
ColumnLayout {
    id: runArea

    required property ToolPageModel page

    objectName: "runArea"
    spacing: 8

    // Each shortcut only while its button shows and takes clicks.
    Shortcut {
        sequence: Shortcuts.sequence("run")
        enabled: runButton.visible && runButton.enabled
        onActivated: runArea.page.run()
    }
    Shortcut {
        sequence: Shortcuts.sequence("cancelRun")
        enabled: working.cancelButton.visible
        onActivated: runArea.page.cancelRun()
    }

    SignInCard {
        objectName: "toolSignInCard"
        // A set width, so that its sentences wrap before the layout places the button
        // under them.
        Layout.preferredWidth: runArea.width
        visible: runArea.page.runArea === "signIn"
        wide: true
    }
    UpdateRequiredCard {
        objectName: "toolUpdateRequiredCard"
        Layout.preferredWidth: runArea.width
        visible: runArea.page.runArea === "updateRequired"
    }
    // The size warning in the system's orange with its triangle, or the "at least"
    // notice in the quiet grey.
    RowLayout {
        objectName: "readyNotice"
        Layout.fillWidth: true
        visible: runArea.page.readyNotice.length > 0 && runArea.page.runArea === "ready"
        spacing: 6
        Symbol {
            objectName: "readyWarning"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            visible: runArea.page.readyWarns
            name: "exclamationmark.triangle"
            size: 12
            color: ToolLook.orange
        }
        Text {
            objectName: "readyNoticeText"
            Layout.fillWidth: true
            text: runArea.page.readyNotice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Look.fontFamily
            font.pixelSize: Look.size.note
            color: runArea.page.readyWarns ? ToolLook.orange : Color.inkTertiary
        }
    }
    BrandButton {
        id: runButton
        objectName: "runButton"
        Layout.fillWidth: true
        Layout.preferredHeight: 50
        radius: 13
        visible: runArea.page.runArea === "ready"
        enabled: !runArea.page.runDisabled
        text: runArea.page.runButtonText
        onClicked: runArea.page.run()
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: runButton.text
                    textFormat: Text.PlainText
                    color: Look.tint.white
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.brandButton
                    font.weight: Font.DemiBold
                }
                // The shortcut as the desktop writes it.
                Text {
                    objectName: "runHint"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Shortcuts.nativeText("run")
                    textFormat: Text.PlainText
                    color: Look.tint.white
                    opacity: 0.7
                    font.family: Look.fontFamily
                    font.pixelSize: 12
                }
            }
        }
    }
    BrandButton {
        objectName: "editorButton"
        Layout.fillWidth: true
        Layout.preferredHeight: 50
        radius: 13
        visible: runArea.page.runArea === "editorButton"
        text: runArea.page.editorButtonText
        onClicked: runArea.page.openEditor()
    }
    WorkingCard {
        id: working
        Layout.fillWidth: true
        page: runArea.page
        visible: runArea.page.runArea === "working"
    }
    DoneSummary {
        Layout.fillWidth: true
        page: runArea.page
        visible: runArea.page.runArea === "done"
    }
    FailureView {
        Layout.fillWidth: true
        page: runArea.page
        visible: runArea.page.runArea === "failed"
    }
    SoftButton {
        objectName: "tryAgainButton"
        visible: runArea.page.runArea === "failed"
        fill: Color.fillLight
        fg: Color.ink
        text: ToolTexts.tryAgain
        onClicked: runArea.page.tryAgain()
    }
}
