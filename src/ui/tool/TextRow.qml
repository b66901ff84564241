import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Tool

// Any other option: a line of text.
OptionRow {
    id: plain

    TextField {
        width: parent.width
        text: plain.value
        onTextEdited: plain.page.setValue(plain.key, text)
    }
}
