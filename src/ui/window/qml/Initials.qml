import QtQuick
import Lumaro.Window

// A dark circle with the account's initials.
Rectangle {
    id: initials
    property var me: null
    property real size: 30

    width: size
    height: size
    radius: size / 2
    color: Color.ink
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        text: initials.me ? WindowRules.initials(initials.me.user.name, initials.me.user.email) : "?"
        textFormat: Text.PlainText
        color: Look.tint.white
        font.family: Look.fontFamily
        font.pixelSize: 0.37 * initials.size
        font.weight: Font.Bold
    }
}
