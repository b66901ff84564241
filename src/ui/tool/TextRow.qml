import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Tool

// Any other option: the label over a line of text.
OptionRow {
    id: plain

    // Its place in the form, from the option rows like every value of the row.
    required property int index

    ColumnLayout {
        width: parent.width
        spacing: 6
        OptionLabel {
            Layout.fillWidth: true
            text: plain.label
        }
        TextField {
            objectName: "textField"
            Layout.fillWidth: true
            text: plain.value
            Accessible.name: plain.label
            onTextEdited: plain.page.setValue(plain.key, text)
        }
    }
}
