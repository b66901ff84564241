import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Window
import Lumaro.Tool

// A value between two bounds: a slider and the stored value.
OptionRow {
    id: range

    Row {
        width: parent.width
        spacing: 8
        Slider {
            width: parent.width - shown.width - 8
            from: range.lower
            to: range.upper
            value: range.slider
            onMoved: range.page.setSliderValue(range.key, value)
        }
        Text {
            id: shown
            anchors.verticalCenter: parent.verticalCenter
            text: range.valueText
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: Look.size.bodySmall
            color: Color.ink
        }
    }
}
