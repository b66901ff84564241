import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Tool

// A long choice, or a choice in a larger form: the label and a menu on one line.
OptionRow {
    id: menu

    // Its place in the form, from the option rows like every value of the row.
    required property int index

    RowLayout {
        width: parent.width
        spacing: 8
        OptionLabel {
            Layout.fillWidth: true
            text: menu.label
        }
        ComboBox {
            objectName: "optionMenu"
            textRole: "label"
            valueRole: "value"
            model: menu.choices
            currentIndex: menu.choices.findIndex(choice => choice.on)
            Accessible.name: menu.label
            onActivated: index => menu.page.setValue(menu.key, menu.choices[index].value)
        }
    }
}
