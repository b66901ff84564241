import QtQuick
import Lumaro.App
import Lumaro.Window

// Stands where the home, tool, recent, files and account pages go.
Rectangle {
    color: Color.page
    Text {
        objectName: "pageTitle"
        anchors.centerIn: parent
        text: AppModel.path.length > 0 ? (AppModel.path[AppModel.path.length - 1].title ?? "")
                                       : WindowRules.barTitle(AppModel.group)
        textFormat: Text.PlainText
        color: Color.inkTertiary
        font.family: Look.fontFamily
        font.pixelSize: Look.size.barTitle
    }
}
