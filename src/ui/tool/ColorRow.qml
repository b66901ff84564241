import QtQuick
import QtQuick.Dialogs
import Lumaro.Window
import Lumaro.Tool

// A colour: a swatch that opens the colour dialog.
OptionRow {
    id: colour

    Rectangle {
        width: 44
        height: 24
        radius: 6
        color: colour.color
        border.color: Color.stroke
        MouseArea {
            anchors.fill: parent
            onClicked: dialog.open()
        }
        ColorDialog {
            id: dialog
            selectedColor: colour.color
            onAccepted: colour.page.setColorValue(colour.key, selectedColor)
        }
    }
}
