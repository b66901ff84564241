import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// A value between two bounds: the label with the stored value beside it, and the
// slider under them.
OptionRow {
    id: range

    // Its place in the form, from the option rows like every value of the row.
    required property int index

    ColumnLayout {
        width: parent.width
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            OptionLabel {
                Layout.fillWidth: true
                text: range.label
            }
            Text {
                objectName: "rangeValue"
                text: range.valueText
                textFormat: Text.PlainText
                font.family: Look.fontFamily
                font.pixelSize: Look.size.body
                color: Color.inkTertiary
            }
        }
        Slider {
            objectName: "optionSlider"
            Layout.fillWidth: true
            from: range.lower
            to: range.upper
            value: range.slider
            palette.dark: Color.brand
            Accessible.name: range.label
            onMoved: range.page.setSliderValue(range.key, value)
        }
    }
}
