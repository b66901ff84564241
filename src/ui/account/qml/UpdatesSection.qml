import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Window
import Lumaro.Account

// The beta switch, the update status and the check button.
ColumnLayout {
    id: section
    required property UpdateToggles toggles
    property bool titled: true
    // Settings puts its Version row between the switches and the check button, and
    // says nothing of the status.
    property bool showsStatus: true
    spacing: 0

    Text {
        visible: section.titled
        Layout.bottomMargin: Look.space.l
        text: AccountRules.texts.updates
        textFormat: Text.PlainText
        color: Color.ink
        font.family: Look.fontFamily
        font.pixelSize: Look.size.sectionTitle
        font.weight: Font.Bold
    }

    component ToggleRow: RowLayout {
        id: toggleRow
        property alias label: label.text
        property alias checked: toggle.checked
        signal toggled(bool on)
        Layout.fillWidth: true
        Layout.topMargin: Look.space.row
        Layout.bottomMargin: Look.space.row
        Text {
            id: label
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: Look.size.dropTitle
            elide: Text.ElideRight
        }
        Switch {
            id: toggle
            Layout.alignment: Qt.AlignVCenter
            Accessible.name: label.text
            onToggled: toggleRow.toggled(checked)
        }
    }

    // No switch to install updates by themselves: the app never installs one here, it
    // opens the download page.
    ToggleRow {
        objectName: "betaToggle"
        label: AccountRules.texts.betaVersions
        checked: section.toggles.beta
        onToggled: on => section.toggles.beta = on
    }
    Rectangle { visible: section.showsStatus; Layout.fillWidth: true; implicitHeight: 1; color: Color.fill }
    RowLayout {
        visible: section.showsStatus
        Layout.fillWidth: true
        Layout.topMargin: Look.space.row
        Layout.bottomMargin: Look.space.row
        Text {
            objectName: "updateStatus"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: AccountRules.updateStatus(AppModel.updater.available)
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: Look.size.dropTitle
            elide: Text.ElideRight
        }
        SoftButton {
            objectName: "checkForUpdates"
            text: AccountRules.texts.checkForUpdates
            onClicked: AppModel.updater.checkForUpdates()
        }
    }
}
