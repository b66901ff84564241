import QtQuick
import QtQuick.Layouts
import Lumaro.Tool

// One option of the form. Each kind of option is a file of its own built on this one
// and lays out its label and control itself; the row's values are the option row
// model's roles.
Item {
    id: field

    // Set by the form; the row writes the option's value through it.
    property ToolPageModel page
    required property string key
    required property string kind
    required property string label
    required property bool showLabel
    required property string value
    required property bool checked
    required property var choices
    required property real lower
    required property real upper
    required property real slider
    required property string valueText
    required property string unit
    required property color color

    Layout.fillWidth: true
    objectName: "option-" + key
    implicitHeight: childrenRect.height
}
