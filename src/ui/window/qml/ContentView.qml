import QtQuick
import Lumaro.App
import Lumaro.Window
import Lumaro.Account

// The main window's content: the sidebar, and the page column with the top bar, the
// page that the navigation state selects and the profile menu. The whole window takes
// file drops; the sidebar's own target wins over its area.
Item {
    id: root

    // Asks the shell to open its Settings window.
    signal openSettings

    readonly property bool dropping: windowDrop.containsDrag
    // The pages that come with their own modules, handed in by the window that places
    // this view; a page not handed in shows the placeholder.
    property Component homePage: null
    // The page of the last tool of the path; made afresh for each tool.
    property Component toolPage: null
    property Component recentPage: null
    readonly property string toolSlug: AppModel.path.length > 0 ? AppModel.path[AppModel.path.length - 1].slug : ""
    onToolSlugChanged: {
        // A new tool gets a new page and so a fresh state.
        page.active = false;
        page.active = true;
    }

    WindowReactions {
        model: AppModel
    }

    DropArea {
        id: windowDrop
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            const files = WindowRules.droppedURLs(drop.urls);
            drop.accept(Qt.CopyAction);
            if (WindowRules.dropRoute(AppModel.path.length, AppModel.section) === WindowRules.AddFiles)
                AppModel.addFiles(files);
            else
                AppModel.addToDeck(files);
        }
    }

    Sidebar {
        id: sidebar
        objectName: "sidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
    }

    Item {
        id: column
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: sidebar.right
        anchors.right: parent.right

        Rectangle {
            anchors.fill: parent
            color: Look.tint.white
        }

        TopBar {
            id: topBar
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
        }

        // Only over the home page: a tool page, Recent, My Files and the account screen
        // keep the whole column.
        UpdateBanner {
            id: updateBanner
            objectName: "updateBanner"
            anchors.top: topBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: WindowRules.onHome(AppModel.path.length, AppModel.section) ? implicitHeight : 0
            visible: height > 0
        }

        Loader {
            id: page
            anchors.top: updateBanner.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            sourceComponent: {
                if (root.toolSlug.length > 0)
                    return root.toolPage ? root.toolPage : placeholder;
                if (WindowRules.onHome(AppModel.path.length, AppModel.section))
                    return root.homePage ? root.homePage : placeholder;
                if (AppModel.path.length === 0 && AppModel.section === WindowRules.Recent && root.recentPage)
                    return root.recentPage;
                if (AppModel.path.length === 0 && AppModel.section === WindowRules.Files)
                    return filesPage;
                if (AppModel.path.length === 0 && AppModel.section === WindowRules.Account)
                    return accountPage;
                return placeholder;
            }
        }

        Component {
            id: filesPage
            FilesView {
                objectName: "filesView"
            }
        }

        Component {
            id: accountPage
            AccountView {
                objectName: "accountView"
            }
        }

        Component {
            id: placeholder
            PagePlaceholder {}
        }

        Item {
            id: profileLayer
            objectName: "profileLayer"
            anchors.fill: parent
            visible: opacity > 0
            opacity: AppModel.profileOpen ? 1 : 0
            Behavior on opacity {
                EaseOut {
                    duration: Look.duration.profile
                }
            }

            MouseArea {
                anchors.fill: parent
                enabled: AppModel.profileOpen
                onClicked: AppModel.profileOpen = false
            }

            // Made when it first opens: many sessions never open it, and it need not
            // hold up the window's first frame.
            Loader {
                id: profileMenu
                anchors.top: parent.top
                anchors.topMargin: Look.space.menuTop
                anchors.right: parent.right
                anchors.rightMargin: Look.space.l
                active: false
                sourceComponent: ProfileMenu {
                    objectName: "profileMenu"
                    focus: true
                }
                readonly property bool open: AppModel.profileOpen
                onOpenChanged: {
                    if (open)
                        active = true;
                }
            }
            Connections {
                target: profileMenu.item
                function onOpenSettings() {
                    root.openSettings();
                }
            }
        }
    }

    DropHighlight {
        anchors.fill: parent
        visible: root.dropping
    }
}
