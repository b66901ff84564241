import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Tool

// An option that is on or off.
OptionRow {
    id: check

    showTitle: false

    Switch {
        text: check.label
        checked: check.checked
        onToggled: check.page.setChecked(check.key, checked)
    }
}
