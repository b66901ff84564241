pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Lumaro.Window
import Lumaro.Tool

// Next steps, on the page's own grey rather than a white card; nothing while the page
// suggests none.
Rectangle {
    id: card

    required property ToolPageModel page

    objectName: "nextSteps"
    visible: nextRows.count > 0
    implicitHeight: nextColumn.implicitHeight + 32
    radius: 18
    color: Color.page
    border.color: Color.fill

    ColumnLayout {
        id: nextColumn
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8
        Text {
            objectName: "nextStepsHeading"
            Layout.leftMargin: 2
            Layout.rightMargin: 2
            Layout.bottomMargin: 2
            text: card.page.nextStepsHeading
            textFormat: Text.PlainText
            font.family: Look.fontFamily
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 0.9
            font.capitalization: Font.AllUppercase
            color: Color.inkFaint
        }
        Repeater {
            id: nextRows
            model: card.page.nextStepRows
            delegate: NextStepRow {
                Layout.fillWidth: true
                onClicked: card.page.continueWith(slug)
            }
        }
    }
}
