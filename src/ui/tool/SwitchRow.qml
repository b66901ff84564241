import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// An option that is on or off: the label and a small switch on one line.
OptionRow {
    id: check

    // Its place in the form, from the option rows like every value of the row.
    required property int index

    RowLayout {
        width: parent.width
        spacing: 8
        OptionLabel {
            Layout.fillWidth: true
            text: check.label
        }
        Switch {
            objectName: "optionSwitch"
            checked: check.checked
            scale: 0.8
            palette.highlight: Color.brand
            Accessible.name: check.label
            onToggled: check.page.setChecked(check.key, checked)
        }
    }
}
