import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// An option that is on or off: the label and a small switch on one line.
OptionRow {
    id: check

    // Its place in the form, from the option rows like every value of the row.
    required property int index

    RowLayout {
        width: parent.width
        spacing: 8
        OptionLabel {
            Layout.fillWidth: true
            text: check.label
        }
        Switch {
            id: control
            objectName: "optionSwitch"
            checked: check.checked
            padding: 0
            implicitWidth: control.implicitIndicatorWidth
            implicitHeight: control.implicitIndicatorHeight
            Accessible.name: check.label
            onToggled: check.page.setChecked(check.key, checked)
            // The Basic style draws its own grey track whatever the palette says, so the
            // small switch is drawn here, in the brand colour while on.
            indicator: Rectangle {
                objectName: "switchTrack"
                implicitWidth: Look.size.switchWidth
                implicitHeight: Look.size.switchHeight
                x: control.leftPadding
                y: control.topPadding + (control.availableHeight - height) / 2
                radius: height / 2
                color: control.checked ? Color.brand : Color.fill
                border.width: control.visualFocus ? 2 : 0
                border.color: Color.brandDeep
                Rectangle {
                    readonly property real inset: (parent.height - height) / 2
                    x: control.checked ? parent.width - width - inset : inset
                    anchors.verticalCenter: parent.verticalCenter
                    width: Look.size.switchKnob
                    height: width
                    radius: width / 2
                    color: Look.tint.white
                    Behavior on x {
                        EaseOut {
                            duration: Look.duration.profile
                        }
                    }
                }
            }
            contentItem: null
        }
    }
}
