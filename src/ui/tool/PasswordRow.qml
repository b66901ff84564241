import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Tool

// A secret, typed masked.
OptionRow {
    id: secret

    TextField {
        width: parent.width
        echoMode: TextInput.Password
        onTextEdited: secret.page.setValue(secret.key, text)
    }
}
