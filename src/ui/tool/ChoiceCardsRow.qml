pragma ComponentBehavior: Bound

import QtQuick
import Lumaro.Tool

// A short choice of a small form: one card per choice.
OptionRow {
    id: radios

    Column {
        width: parent.width
        spacing: 8
        Repeater {
            model: radios.choices
            delegate: RadioRow {
                required property var modelData
                width: parent.width
                objectName: "choice-" + modelData.value
                title: modelData.label
                hint: modelData.hint
                on: modelData.on
                onPicked: radios.page.setValue(radios.key, modelData.value)
            }
        }
    }
}
