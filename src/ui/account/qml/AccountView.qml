import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Window
import Lumaro.Account

// The account screen: the account's header with the Macs and the update switches when
// signed in; the sign-in card and the update switches otherwise.
ScrollView {
    id: view
    readonly property var me: AppModel.session.me
    readonly property bool signedIn: AccountRules.showsSignedInFace(AppModel.session.state, me)
    readonly property DevicesModel macs: DevicesModel {
        session: AppModel.session
    }
    readonly property UpdateToggles toggles: UpdateToggles {
        updater: AppModel.updater
    }
    contentWidth: availableWidth

    Component.onCompleted: {
        view.toggles.load();
        if (signedIn)
            view.macs.load();
    }

    ColumnLayout {
        width: view.availableWidth - 2 * Look.space.page
        x: Look.space.page
        y: Look.space.pageTop
        spacing: Look.space.page

        // Signed in: the header.
        RowLayout {
            id: header
            objectName: "accountHeader"
            visible: view.signedIn
            Layout.fillWidth: true
            spacing: Look.space.avatarGap
            readonly property bool tight: AccountRules.tight(width)

            Rectangle {
                implicitWidth: Look.size.avatarLarge
                implicitHeight: Look.size.avatarLarge
                radius: width / 2
                color: "transparent"
                Initials {
                    anchors.fill: parent
                    size: Look.size.avatarLarge
                    me: view.me
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: Look.size.avatarRing
                    border.color: Look.tint.white
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Look.space.nameLines
                Text {
                    objectName: "displayName"
                    Layout.fillWidth: true
                    text: AccountRules.displayName(view.me)
                    textFormat: Text.PlainText
                    color: Color.ink
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.pageTitle
                    font.weight: Font.Black
                    font.letterSpacing: Look.size.pageTitleTracking
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "email"
                    visible: AccountRules.hasEmail(view.me)
                    text: AccountRules.email(view.me)
                    textFormat: Text.PlainText
                    color: Color.inkTertiary
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.dropTitle
                }
            }
            SoftButton {
                objectName: "accountPage"
                text: AccountRules.accountLinkLabel(header.tight) + " ↗"
                ToolTip.visible: hovered
                ToolTip.text: AccountRules.accountLinkTooltip()
                hoverEnabled: true
                onClicked: AccountRules.openAccountPage(view.me)
            }
            Button {
                id: signOut
                objectName: "signOut"
                flat: true
                text: AccountRules.texts.signOut
                Accessible.name: text
                leftPadding: Look.space.l
                onClicked: AppModel.session.signOut()
                contentItem: Text {
                    text: signOut.text
                    textFormat: Text.PlainText
                    color: Look.tint.signOut
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.dropTitle
                    font.weight: Font.DemiBold
                }
                background: Item {}
            }
        }

        // Signed in: the two cards side by side.
        RowLayout {
            visible: view.signedIn
            Layout.fillWidth: true
            spacing: Look.space.xl
            Card {
                Layout.alignment: Qt.AlignTop
                MacsList {
                    objectName: "macsList"
                    width: parent.width
                    macs: view.macs
                }
            }
            Card {
                Layout.alignment: Qt.AlignTop
                UpdatesSection {
                    width: parent.width
                    toggles: view.toggles
                }
            }
        }

        // Signed out.
        ColumnLayout {
            visible: !view.signedIn
            Layout.fillWidth: true
            spacing: Look.space.xl
            Text {
                objectName: "accountTitle"
                text: AccountRules.texts.accountAndPlan
                textFormat: Text.PlainText
                color: Color.ink
                font.family: Look.fontFamily
                font.pixelSize: Look.size.pageTitle
                font.weight: Font.Black
                font.letterSpacing: Look.size.pageTitleTracking
            }
            Card {
                Layout.maximumWidth: Look.size.accountCard
                SignInCard {
                    objectName: "accountSignIn"
                    width: parent.width
                    wide: false
                }
            }
            Card {
                Layout.maximumWidth: Look.size.accountCard
                UpdatesSection {
                    width: parent.width
                    toggles: view.toggles
                }
            }
        }
        Item { implicitHeight: Look.space.s }
    }

    component Card: Item {
        default property alias content: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.childrenRect.height + 2 * Look.space.card
        CardBackground {
            anchors.fill: parent
            radius: Look.radius.accountCard
        }
        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: Look.space.card
        }
    }
}
