import QtQuick
import QtQuick.Controls.Basic
import Lumaro.Window
import Lumaro.Home

// A quick conversion of the staged files into another format.
Item {
    id: chip
    property HomeModel page
    property string label: ""
    property string target: ""
    property string slug: ""
    readonly property bool hover: mouse.containsMouse

    objectName: "convertChip-" + target
    implicitWidth: Math.max(HomeLook.convertMinWidth, text.implicitWidth) + 12
    implicitHeight: HomeLook.convertHeight
    Accessible.role: Accessible.Button
    Accessible.name: HomeTexts.convertTo(label)

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: chip.hover ? Color.page : Color.card
        border.width: 1.2
        border.color: chip.hover ? Qt.rgba(Color.brand.r, Color.brand.g, Color.brand.b, 0.55) : Color.stroke
    }
    Text {
        id: text
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        color: Color.ink
        font.family: Look.fontFamily
        font.pixelSize: 14
        font.weight: Font.Bold
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: chip.page.convert(chip.target, chip.slug)
    }
    ToolTip.visible: hover
    ToolTip.text: HomeTexts.convertTo(label)
    ToolTip.delay: 800
}
