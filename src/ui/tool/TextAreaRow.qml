import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// A text of several lines: the label over the editor.
OptionRow {
    id: area

    // Its place in the form, from the option rows like every value of the row.
    required property int index

    ColumnLayout {
        width: parent.width
        spacing: 6
        OptionLabel {
            Layout.fillWidth: true
            text: area.label
        }
        TextArea {
            objectName: "textArea"
            Layout.fillWidth: true
            implicitHeight: Math.max(90, contentHeight + topPadding + bottomPadding)
            padding: 6
            text: area.value
            wrapMode: TextEdit.Wrap
            Accessible.name: area.label
            background: Rectangle {
                radius: 10
                color: Color.page
                border.color: Color.stroke
            }
            onTextChanged: {
                if (text !== area.value)
                    area.page.setValue(area.key, text);
            }
        }
    }
}
