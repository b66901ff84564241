import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// A typed number: the label, a short right-aligned field and the unit on one line.
OptionRow {
    id: number

    // Its place in the form, from the option rows like every value of the row.
    required property int index

    RowLayout {
        width: parent.width
        spacing: 8
        OptionLabel {
            Layout.fillWidth: true
            text: number.label
        }
        TextField {
            objectName: "numberField"
            Layout.preferredWidth: 90
            horizontalAlignment: TextInput.AlignRight
            text: number.value
            Accessible.name: number.label
            onTextEdited: {
                const typed = text;
                const cursor = cursorPosition;
                number.page.setValue(number.key, typed);
                // The value keeps only what a number is written with; when that leaves
                // the value as it was, nothing tells the field, so it shows the value
                // again and follows it from now on.
                if (typed !== number.value) {
                    text = Qt.binding(() => number.value);
                    cursorPosition = Math.max(0, Math.min(cursor - (typed.length - text.length), text.length));
                }
            }
        }
        Text {
            objectName: "numberUnit"
            visible: number.unit.length > 0
            text: number.unit
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: Look.size.body
            color: Color.inkTertiary
        }
    }
}
