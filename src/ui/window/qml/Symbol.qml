import QtQuick
import Lumaro.Window

// One symbol of the bundled symbol face, sized like text.
Text {
    id: symbol
    property string name: ""
    property real size: Look.size.body
    text: Look.glyph(name)
    font.family: Look.symbolFamily
    font.pixelSize: size
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
