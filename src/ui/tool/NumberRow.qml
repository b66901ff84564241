import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Tool

// A typed number.
OptionRow {
    id: number

    TextField {
        width: parent.width
        text: number.value
        onTextEdited: {
            const cursor = cursorPosition;
            number.page.setValue(number.key, text);
            cursorPosition = Math.min(cursor, text.length);
        }
    }
}
