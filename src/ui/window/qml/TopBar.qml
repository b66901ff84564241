import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Lumaro.App
import Lumaro.Shell
import Lumaro.Window

// Where the user is, the tool search and the account; dragging the bar moves the window.
Rectangle {
    id: bar
    readonly property alias searching: field.activeFocus
    readonly property bool titleForm: WindowRules.barShowsTitle(AppModel.path.length, AppModel.section, AppModel.search)
    readonly property var openTool: AppModel.path.length > 0 ? AppModel.path[AppModel.path.length - 1] : null

    component PathSlash: Text {
        text: "/"
        textFormat: Text.PlainText
        color: Color.stroke
        font.family: Look.fontFamily
        font.pixelSize: Look.size.body
    }
    component PathText: Text {
        textFormat: Text.PlainText
        color: Color.ink
        maximumLineCount: 1
        font.family: Look.fontFamily
        font.pixelSize: Look.size.body
    }

    implicitHeight: Look.size.topBar
    height: Look.size.topBar
    color: Look.tint.white

    function goBack() {
        AppModel.path = [];
        if (AppModel.section !== WindowRules.Home)
            AppModel.section = WindowRules.Home;
        AppModel.search = "";
    }

    DragHandler {
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: if (active && bar.Window.window) bar.Window.window.startSystemMove()
    }

    Shortcut {
        sequence: Shortcuts.sequence("backToAllTools")
        enabled: !bar.titleForm
        onActivated: bar.goBack()
    }

    Connections {
        target: AppModel
        function onPaletteShownChanged() {
            if (!AppModel.paletteShown)
                return;
            AppModel.path = [];
            if (AppModel.section !== WindowRules.Home)
                AppModel.section = WindowRules.Home;
            field.forceActiveFocus();
            AppModel.paletteShown = false;
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Look.space.barLeading
        anchors.rightMargin: Look.space.xl
        spacing: Look.space.l

        Text {
            visible: bar.titleForm
            text: WindowRules.barTitle(AppModel.group)
            textFormat: Text.PlainText
            color: Color.ink
            font.family: Look.fontFamily
            font.pixelSize: Look.size.barTitle
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        RowLayout {
            id: backForm
            visible: !bar.titleForm
            spacing: Look.space.row
            Layout.fillWidth: true

            AbstractButton {
                id: backButton
                objectName: "backButton"
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: WindowRules.texts.allTools
                ToolTip.visible: hovered
                ToolTip.text: WindowRules.texts.backToAllTools.arg(Shortcuts.nativeText("backToAllTools"))
                hoverEnabled: true
                onClicked: bar.goBack()
                implicitWidth: implicitContentWidth
                implicitHeight: implicitContentHeight
                contentItem: Row {
                    spacing: 5
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.left"
                        size: Look.size.backChevron
                        color: Color.ink
                        font.weight: Font.Bold
                    }
                    Text {
                        text: WindowRules.texts.allTools
                        textFormat: Text.PlainText
                        color: Color.ink
                        font.family: Look.fontFamily
                        font.pixelSize: Look.size.body
                        font.weight: Font.DemiBold
                        font.underline: backButton.visualFocus
                    }
                }
            }

            Item {
                id: pathArea
                visible: WindowRules.barShowsPath(AppModel.path.length, AppModel.search)
                Layout.fillWidth: true
                implicitHeight: fullPath.implicitHeight
                readonly property bool fullFits: fullPath.implicitWidth <= width

                Row {
                    id: fullPath
                    spacing: Look.space.row
                    visible: pathArea.fullFits
                    PathSlash {}
                    PathText {
                        text: bar.openTool ? ToolStyle.groupTitle(ToolStyle.groupKey(bar.openTool))
                                           : WindowRules.sectionLabel(AppModel.section)
                        color: Color.inkTertiary
                    }
                    PathSlash {
                        visible: bar.openTool !== null
                    }
                    PathText {
                        objectName: "pathTool"
                        visible: bar.openTool !== null
                        text: bar.openTool ? (bar.openTool.title ?? "") : ""
                        font.weight: Font.DemiBold
                    }
                }
                Row {
                    spacing: Look.space.row
                    visible: !pathArea.fullFits
                    width: pathArea.width
                    PathSlash {
                        id: compactSlash
                    }
                    PathText {
                        width: pathArea.width - compactSlash.width - Look.space.row
                        text: bar.openTool ? (bar.openTool.title ?? "") : WindowRules.sectionLabel(AppModel.section)
                        color: bar.openTool ? Color.ink : Color.inkTertiary
                        font.weight: bar.openTool ? Font.DemiBold : Font.Normal
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Rectangle {
            id: searchBox
            Layout.minimumWidth: Look.size.searchMin
            Layout.preferredWidth: Look.size.searchIdeal
            Layout.maximumWidth: Look.size.searchIdeal
            Layout.preferredHeight: Look.size.searchHeight
            radius: Look.radius.field
            color: Qt.rgba(Color.inkFaint.r, Color.inkFaint.g, Color.inkFaint.b, field.activeFocus ? 0.25 * 0.35 : 0.5 * 0.35)

            Rectangle {
                anchors.fill: parent
                anchors.margins: field.activeFocus ? -2 : 0
                radius: parent.radius + (field.activeFocus ? 2 : 0)
                color: "transparent"
                border.width: field.activeFocus ? 3 : 0.5
                border.color: field.activeFocus ? Qt.rgba(Color.brand.r, Color.brand.g, Color.brand.b, 0.6)
                                                : Qt.rgba(0, 0, 0, 0.05)
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Look.space.m
                anchors.rightMargin: Look.space.m
                spacing: 7
                Symbol {
                    name: "magnifyingglass"
                    size: Look.size.bodySmall
                    color: Color.inkSecondary
                }
                TextField {
                    id: field
                    objectName: "searchField"
                    Layout.fillWidth: true
                    background: null
                    padding: 0
                    text: AppModel.search
                    placeholderText: WindowRules.searchPlaceholder(AppModel.tools.length, AppModel.deckTools.length,
                                                                   AppModel.staged.length === 0, AppModel.deckIsMixed)
                    placeholderTextColor: Color.inkFaint
                    color: Color.ink
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.body
                    selectByMouse: true
                    Accessible.name: WindowRules.texts.search
                    onTextEdited: AppModel.search = text
                    onAccepted: {
                        const matches = AppModel.searchTools(AppModel.search, AppModel.deckTools);
                        if (matches.length === 0)
                            return;
                        AppModel.openToolPage(matches[0]);
                    }
                    Keys.onEscapePressed: {
                        AppModel.search = "";
                        field.focus = false;
                    }
                }
                Text {
                    visible: AppModel.search.length === 0
                    objectName: "findToolHint"
                    text: Shortcuts.nativeText("findTool")
                    textFormat: Text.PlainText
                    color: Color.inkFaint
                    font.family: Look.fontFamily
                    font.pixelSize: Look.size.caption
                    font.weight: Font.Medium
                }
                AbstractButton {
                    visible: AppModel.search.length > 0
                    focusPolicy: Qt.TabFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: WindowRules.texts.clearSearch
                    implicitWidth: implicitContentWidth
                    implicitHeight: implicitContentHeight
                    onClicked: AppModel.search = ""
                    contentItem: Symbol {
                        name: "xmark.circle.fill"
                        size: Look.size.body
                        color: Color.inkFaint
                    }
                }
            }
        }

        Avatar {
            size: Look.size.avatar
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Color.fill
    }
}
