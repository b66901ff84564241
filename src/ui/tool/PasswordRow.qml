import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Tool

// A secret: the label over a masked field that shows the stored value masked.
OptionRow {
    id: secret

    // Its place in the form, from the option rows like every value of the row.
    required property int index

    ColumnLayout {
        width: parent.width
        spacing: 6
        OptionLabel {
            Layout.fillWidth: true
            text: secret.label
        }
        TextField {
            objectName: "passwordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            text: secret.value
            Accessible.name: secret.label
            onTextEdited: secret.page.setValue(secret.key, text)
        }
    }
}
