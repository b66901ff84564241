import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// A colour: the label and a swatch that opens the colour dialog, on one line.
OptionRow {
    id: colour

    // Its place in the form, from the option rows like every value of the row.
    required property int index

    RowLayout {
        width: parent.width
        spacing: 8
        OptionLabel {
            Layout.fillWidth: true
            text: colour.label
        }
        Rectangle {
            objectName: "colorWell"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 24
            radius: 6
            color: colour.color
            border.color: Color.stroke
            Accessible.role: Accessible.Button
            Accessible.name: colour.label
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
}
