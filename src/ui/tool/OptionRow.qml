import QtQuick
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// One option of the form: its label over its control. Each kind of option is a file of
// its own built on this one; the row's values are the option row model's roles.
Column {
    id: field

    default property alias control: holder.data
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
    property bool showTitle: true

    Layout.fillWidth: true
    objectName: "option-" + key
    spacing: field.kind === "radios" ? 8 : 6

    Text {
        visible: field.showTitle && field.showLabel
        text: field.label
        textFormat: Text.PlainText
        font.family: Look.fontFamily
        font.pixelSize: Look.size.body
        font.weight: Font.DemiBold
        color: Color.ink
    }
    Item {
        id: holder
        width: parent.width
        implicitHeight: childrenRect.height
    }
}
