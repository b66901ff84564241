import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// One choice as a card with a round marker: a preset, or a choice of a short "select"
// option. The caller decides which card is on; a click only asks for it (`picked`).
AbstractButton {
    id: row

    property string title: ""
    property string hint: ""
    property bool on: false
    // A short text at the right end, such as a preset's size estimate.
    property string trailing: ""
    property color trailingColor: Color.inkTertiary

    signal picked

    checkable: false
    hoverEnabled: true
    leftPadding: 14
    rightPadding: 14
    topPadding: 6
    bottomPadding: 6
    implicitHeight: Math.max(52, implicitContentHeight + topPadding + bottomPadding)
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.description: hint
    Accessible.checked: on
    onClicked: picked()

    contentItem: RowLayout {
        spacing: 12
        // A thick brand ring when on, a thin grey one when off.
        Rectangle {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            Layout.alignment: Qt.AlignVCenter
            radius: 9
            color: "transparent"
            border.width: row.on ? 5 : 1.5
            border.color: row.on ? Color.brand : ToolLook.radioRing
            Behavior on border.width {
                NumberAnimation {
                    duration: 120
                    easing.type: Easing.OutQuad
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 1
            Text {
                objectName: "radioTitle"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Look.fontFamily
                font.pixelSize: 14
                font.weight: row.on ? Font.DemiBold : Font.Medium
                color: Color.ink
            }
            Text {
                Layout.fillWidth: true
                visible: row.hint.length > 0
                text: row.hint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Look.fontFamily
                font.pixelSize: 12
                color: Color.inkTertiary
            }
        }
        Text {
            objectName: "radioTrailing"
            Layout.leftMargin: 6
            Layout.alignment: Qt.AlignVCenter
            visible: row.trailing.length > 0
            text: row.trailing
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: 13
            font.weight: Font.Bold
            color: row.trailingColor
        }
    }
    background: Rectangle {
        radius: 12
        color: row.on ? Color.brandTint : Color.card
        border.width: row.on ? 1.5 : 1
        border.color: row.visualFocus ? Color.brandDeep : row.on ? Color.brand : ToolLook.radioBorder
        Behavior on color {
            ColorAnimation {
                duration: 120
                easing.type: Easing.OutQuad
            }
        }
    }
}
