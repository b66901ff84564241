import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Window
import Lumaro.Account

// Takes the run action's place when the service refuses this version of Lumaro.
ColumnLayout {
    id: card
    spacing: AccountCards.look.stack

    RowLayout {
        spacing: Look.space.m
        Symbol {
            name: "exclamationmark.arrow.circlepath"
            size: AccountCards.look.headline
            color: Color.ink
        }
        Text {
            Layout.fillWidth: true
            text: AccountCards.texts.updateRequired
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: AccountCards.look.headline
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
    }

    Text {
        Layout.fillWidth: true
        text: AccountCards.texts.updateRequiredBody
        textFormat: Text.PlainText
        color: Color.inkSecondary
        font.family: Look.fontFamily
        font.pixelSize: Look.size.body
        wrapMode: Text.Wrap
    }

    // The second button goes under the first where the card is too narrow for both,
    // as in a side column in French.
    Flow {
        Layout.fillWidth: true
        spacing: Look.space.m

        SoftButton {
            objectName: "installUpdate"
            text: AccountCards.texts.installUpdate
            fill: Color.brand
            fg: Look.tint.white
            implicitHeight: AccountCards.look.largeButton
            onClicked: AppModel.updater.checkForUpdates()
        }
        SoftButton {
            objectName: "downloadFromWebsite"
            text: AccountCards.texts.downloadFromWebsite
            implicitHeight: AccountCards.look.largeButton
            onClicked: AccountCards.openDownloadPage(AppModel.updater.downloadURL)
        }
    }
}
