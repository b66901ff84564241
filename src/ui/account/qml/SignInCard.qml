import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Window
import Lumaro.Account

// Asks a signed-out user to sign in through the browser. The tool page shows the wide
// form, the account screen the narrow one.
ColumnLayout {
    id: card
    property bool wide: true
    readonly property bool signingIn: AppModel.session.state === WindowRules.SigningIn

    spacing: AccountCards.look.stack

    RowLayout {
        spacing: Look.space.m
        // Both at the top: a title that wraps keeps the symbol beside its first line,
        // and a row that grows while the sentence settles cannot carry it below.
        Symbol {
            objectName: "signInSymbol"
            Layout.alignment: Qt.AlignTop
            name: "person.crop.circle.badge.checkmark"
            size: AccountCards.look.title
            color: Color.ink
        }
        Text {
            objectName: "signInTitle"
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            text: AccountCards.texts.signInTitle
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: AccountCards.look.title
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
    }

    Text {
        objectName: "signInBody"
        Layout.fillWidth: true
        text: AccountCards.texts.signInBody
        textFormat: Text.PlainText
        color: Color.inkSecondary
        font.family: Look.fontFamily
        font.pixelSize: Look.size.body
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.topMargin: AccountCards.look.buttonsTop
        Layout.fillWidth: true
        spacing: AccountCards.look.buttons

        BrandButton {
            objectName: "signInButton"
            text: card.signingIn ? AccountCards.texts.waitingForBrowser : AccountCards.texts.signIn
            color: Color.brand
            radius: card.wide ? AccountCards.look.wideRadius : AccountCards.look.narrowRadius
            Layout.preferredHeight: card.wide ? AccountCards.look.wideHeight : AccountCards.look.narrowHeight
            Layout.fillWidth: true
            Layout.maximumWidth: card.wide ? card.width : AccountCards.look.narrowMaxWidth
            // Pressing it again while the browser is open starts a fresh sign-in.
            onClicked: AppModel.session.signIn()
        }

        Button {
            id: cancel
            objectName: "cancelSignIn"
            visible: card.signingIn
            flat: true
            text: AccountCards.texts.cancel
            Accessible.name: text
            onClicked: AppModel.session.cancelSignIn()
            Layout.alignment: Qt.AlignLeft
            contentItem: Text {
                text: cancel.text
                textFormat: Text.PlainText
                color: Color.inkTertiary
                font.family: Look.fontFamily
                font.pixelSize: Look.size.body
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                color: "transparent"
                radius: Look.radius.field
                border.width: cancel.visualFocus ? 2 : 0
                border.color: Color.brand
            }
        }
    }

    Text {
        objectName: "signInError"
        Layout.fillWidth: true
        visible: text !== ""
        text: AppModel.session.lastError
        textFormat: Text.PlainText
        color: AccountCards.look.warning
        font.family: Look.fontFamily
        font.pixelSize: Look.size.bodySmall
        wrapMode: Text.Wrap
    }
}
