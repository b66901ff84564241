import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Tool

// A long choice, or a choice in a larger form: a menu.
OptionRow {
    id: menu

    ComboBox {
        width: parent.width
        textRole: "label"
        valueRole: "value"
        model: menu.choices
        currentIndex: menu.choices.findIndex(choice => choice.on)
        onActivated: index => menu.page.setValue(menu.key, menu.choices[index].value)
    }
}
