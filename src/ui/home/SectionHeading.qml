import QtQuick
import Lumaro.Window

// A small upper-case heading with its symbol ("Convert to", "Recently used").
Row {
    id: heading
    property string symbol: ""
    property string text: ""
    property color color: Color.inkSecondary

    spacing: 6
    Accessible.role: Accessible.Heading
    Accessible.name: text

    Symbol {
        anchors.verticalCenter: parent.verticalCenter
        visible: heading.symbol.length > 0
        name: heading.symbol
        size: Look.size.caption
        color: heading.color
        font.weight: Font.Bold
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: heading.text.toUpperCase()
        textFormat: Text.PlainText
        color: heading.color
        font.family: Look.fontFamily
        font.pixelSize: Look.size.caption
        font.weight: Font.Bold
        font.letterSpacing: 1
    }
}
