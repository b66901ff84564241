import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Window
import Lumaro.Tool

// A text of several lines.
OptionRow {
    id: area

    TextArea {
        width: parent.width
        implicitHeight: Math.max(72, contentHeight + topPadding + bottomPadding)
        text: area.value
        wrapMode: TextEdit.Wrap
        background: Rectangle {
            color: Look.tint.white
            border.color: Color.stroke
        }
        onTextChanged: {
            if (text !== area.value)
                area.page.setValue(area.key, text);
        }
    }
}
