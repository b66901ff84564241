import QtQuick
import Lumaro.Window

// An option's label in the form.
Text {
    objectName: "optionLabel"
    textFormat: Text.PlainText
    elide: Text.ElideRight
    font.family: Look.fontFamily
    font.pixelSize: 13
    font.weight: Font.DemiBold
    color: Color.ink
}
