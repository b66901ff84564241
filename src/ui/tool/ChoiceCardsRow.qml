pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Lumaro.Tool

// A short choice of a small form: its label over one card per choice; a form of one
// option leaves the label to the card's heading.
OptionRow {
    id: radios

    // Its place in the form, from the option rows like every value of the row.
    required property int index

    ColumnLayout {
        width: parent.width
        spacing: 8
        OptionLabel {
            Layout.fillWidth: true
            visible: radios.showLabel
            text: radios.label
        }
        Repeater {
            model: radios.choices
            delegate: RadioRow {
                required property var modelData
                Layout.fillWidth: true
                objectName: "choice-" + modelData.value
                title: modelData.label
                hint: modelData.hint
                on: modelData.on
                onPicked: radios.page.setValue(radios.key, modelData.value)
            }
        }
    }
}
