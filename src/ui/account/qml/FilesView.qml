import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Window
import Lumaro.Account

// My Files: one folder of the cloud store at a time, with uploads, downloads and the
// trash. The page model holds every rule; this file lays it out.
Item {
    id: page
    readonly property alias model: files
    readonly property bool signingIn: AppModel.session.state === WindowRules.SigningIn

    FilesPageModel {
        id: files
        session: AppModel.session
        transfers: AppModel.fileTransfers
    }

    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: event => {
            event.accept(Qt.CopyAction);
            files.upload(WindowRules.droppedURLs(event.urls));
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            id: header
            Layout.fillWidth: true
            Layout.leftMargin: Look.space.page
            Layout.rightMargin: Look.space.page
            Layout.topMargin: Look.space.headerTop
            Layout.bottomMargin: Look.space.headerBottom
            spacing: Look.space.l

            Button {
                id: back
                objectName: "backButton"
                visible: files.hasFolder
                implicitWidth: Look.size.backButton
                implicitHeight: Look.size.backButton
                Accessible.name: AccountRules.texts.enclosingFolder
                ToolTip.visible: hovered
                ToolTip.text: AccountRules.texts.enclosingFolder
                hoverEnabled: true
                onClicked: files.goUp()
                contentItem: Symbol {
                    name: "chevron.left"
                    size: Look.size.body
                    color: Color.ink
                }
                background: Rectangle {
                    radius: width / 2
                    color: Color.fillLight
                    border.width: back.visualFocus ? 2 : 0
                    border.color: Color.brand
                }
            }
            Text {
                objectName: "filesTitle"
                Layout.fillWidth: true
                text: files.title
                textFormat: Text.PlainText
                color: Color.ink
                font.family: Look.fontFamily
                font.pixelSize: Look.size.pageTitle
                font.weight: Font.Black
                font.letterSpacing: Look.size.pageTitleTracking
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            SoftButton {
                objectName: "uploadButton"
                visible: files.content !== FilesPageModel.SignedOut
                text: AccountRules.texts.upload
                symbol: "icloud.and.arrow.up"
                fill: Color.brand
                fg: Look.tint.white
                ToolTip.visible: hovered
                ToolTip.text: AccountRules.texts.uploadTooltip
                hoverEnabled: true
                onClicked: files.chooseFiles()
            }
        }

        // Signed out.
        ColumnLayout {
            objectName: "signedOutPanel"
            visible: files.content === FilesPageModel.SignedOut
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            Layout.bottomMargin: Look.space.panelBottom
            spacing: Look.space.l

            Item { Layout.fillHeight: true }
            Symbol {
                Layout.alignment: Qt.AlignHCenter
                name: "icloud"
                size: Look.size.pageSymbol
                color: Color.inkFaint
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: AccountRules.texts.yourFiles
                textFormat: Text.PlainText
                color: Color.ink
                font.family: Look.fontFamily
                font.pixelSize: Look.size.panelTitle
                font.weight: Font.Black
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: Look.size.blurbWidth
                text: AccountRules.texts.signInToSee
                textFormat: Text.PlainText
                color: Color.inkTertiary
                font.family: Look.fontFamily
                font.pixelSize: Look.size.dropTitle
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            BrandButton {
                objectName: "filesSignIn"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: Look.space.m
                Layout.preferredWidth: Look.size.signInButton
                Layout.preferredHeight: AccountCards.look.narrowHeight
                radius: AccountCards.look.narrowRadius
                text: page.signingIn ? AccountCards.texts.waitingForBrowser : AccountCards.texts.signIn
                onClicked: AppModel.session.signIn()
            }
            Button {
                objectName: "filesCancelSignIn"
                Layout.alignment: Qt.AlignHCenter
                visible: page.signingIn
                flat: true
                text: AccountCards.texts.cancel
                Accessible.name: text
                onClicked: AppModel.session.cancelSignIn()
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                visible: text !== ""
                text: AppModel.session.lastError
                textFormat: Text.PlainText
                color: AccountCards.look.warning
                font.family: Look.fontFamily
                font.pixelSize: Look.size.bodySmall
            }
            // A transfer that the sign-out stopped.
            Text {
                objectName: "signedOutNotice"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: Look.size.blurbWidth
                visible: text !== ""
                text: files.error
                textFormat: Text.PlainText
                color: AccountCards.look.warning
                font.family: Look.fontFamily
                font.pixelSize: Look.size.bodySmall
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { Layout.fillHeight: true }
        }

        // The first load failed.
        ColumnLayout {
            objectName: "errorPanel"
            visible: files.content === FilesPageModel.Error
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            spacing: Look.space.l

            Item { Layout.fillHeight: true }
            Symbol {
                Layout.alignment: Qt.AlignHCenter
                name: "exclamationmark.icloud"
                size: Look.size.pageSymbol
                color: Color.inkFaint
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: AccountRules.texts.cantLoad
                textFormat: Text.PlainText
                color: Color.ink
                font.family: Look.fontFamily
                font.pixelSize: Look.size.emptyTitle
                font.weight: Font.Bold
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: Look.size.blurbWidth
                text: files.error
                textFormat: Text.PlainText
                color: Color.inkSecondary
                font.family: Look.fontFamily
                font.pixelSize: Look.size.body
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            SoftButton {
                objectName: "tryAgain"
                Layout.alignment: Qt.AlignHCenter
                text: AccountRules.texts.tryAgain
                onClicked: files.load()
            }
            Item { Layout.fillHeight: true }
        }

        FilesTable {
            id: table
            objectName: "filesTable"
            visible: files.content === FilesPageModel.Table
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: files
        }

        // The status bar under the table.
        Rectangle {
            visible: table.visible
            Layout.fillWidth: true
            implicitHeight: status.implicitHeight + 2 * Look.space.statusBar
            color: AccountCards.look.bar
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: Color.stroke
            }
            RowLayout {
                id: status
                anchors.fill: parent
                anchors.leftMargin: Look.space.l
                anchors.rightMargin: Look.space.l
                spacing: Look.space.m
                BusyIndicator {
                    visible: files.uploading > 0 || files.busy
                    running: visible
                    implicitWidth: Look.size.smallIcon
                    implicitHeight: Look.size.smallIcon
                }
                Text {
                    objectName: "uploadingText"
                    visible: files.uploading > 0
                    text: files.uploadingText
                    textFormat: Text.PlainText
                    color: Color.ink
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.bodySmall
                }
                Text {
                    objectName: "statusError"
                    visible: files.error !== "" && files.hasPage
                    Layout.fillWidth: true
                    text: files.error
                    textFormat: Text.PlainText
                    color: AccountCards.look.warning
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.bodySmall
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "quotaText"
                    text: files.quotaText
                    textFormat: Text.PlainText
                    color: Color.inkSecondary
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.bodySmall
                }
            }
        }
    }

    DropHighlight {
        anchors.fill: parent
        visible: drop.containsDrag
    }
}
