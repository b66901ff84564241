import QtQuick
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// The shown run failed: its message as it came.
Rectangle {
    id: card

    required property ToolPageModel page

    implicitHeight: failure.implicitHeight + 28
    radius: 13
    color: ToolLook.failureFill

    RowLayout {
        id: failure
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10
        Symbol {
            Layout.alignment: Qt.AlignTop
            name: "exclamationmark.triangle.fill"
            size: 14
            color: ToolLook.orange
        }
        Text {
            objectName: "failureMessage"
            Layout.fillWidth: true
            text: card.page.failureMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Look.fontFamily
            font.pixelSize: 13
            color: Color.ink
        }
    }
}
