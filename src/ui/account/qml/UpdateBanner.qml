import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Window
import Lumaro.Account

// The thin bar under the top bar that announces a newer version. It decides itself
// whether it shows; when it does not, it takes no space.
Item {
    id: banner
    // The version the user put off with "Later"; the main window hands in its setting.
    property string hidden: AppModel.updateBannerHidden
    readonly property string version: AppModel.updater.available ?? ""
    readonly property bool shown: AccountCards.bannerShown(version, AppModel.updater.required, hidden)

    signal later(string version)

    visible: shown
    implicitHeight: shown ? row.implicitHeight + 2 * AccountCards.look.bannerEnds : 0
    implicitWidth: row.implicitWidth + 2 * AccountCards.look.bannerSides
    onLater: version => AppModel.updateBannerHidden = version

    Rectangle {
        anchors.fill: parent
        color: AccountCards.look.bar
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Color.stroke
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: AccountCards.look.bannerSides
        anchors.rightMargin: AccountCards.look.bannerSides
        anchors.topMargin: AccountCards.look.bannerEnds
        anchors.bottomMargin: AccountCards.look.bannerEnds
        spacing: AccountCards.look.stack

        Symbol {
            name: "arrow.down.circle.fill"
            size: AccountCards.look.bannerSymbol
            color: Color.brand
        }
        Text {
            objectName: "bannerText"
            Layout.fillWidth: true
            text: AccountCards.bannerText(banner.version)
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: Look.size.body
            elide: Text.ElideRight
        }
        SoftButton {
            objectName: "installUpdate"
            text: AccountCards.texts.installUpdate
            fill: Color.brand
            fg: Look.tint.white
            topPadding: Look.space.s
            bottomPadding: Look.space.s
            onClicked: AppModel.updater.checkForUpdates()
        }
        Button {
            id: later
            objectName: "later"
            flat: true
            Accessible.name: AccountCards.texts.later
            ToolTip.visible: hovered
            ToolTip.text: AccountCards.texts.later
            hoverEnabled: true
            onClicked: banner.later(banner.version)
            contentItem: Symbol {
                name: "xmark"
                size: Look.size.body
                color: Color.inkSecondary
            }
            background: Rectangle {
                color: "transparent"
                radius: Look.radius.field
                border.width: later.visualFocus ? 2 : 0
                border.color: Color.brand
            }
        }
    }
}
