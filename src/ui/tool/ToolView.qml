import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lumaro.App
import Lumaro.Window
import Lumaro.Tool

// The page of one tool: header, input files, the options card with the run area, and
// the next steps, each card a view of its own. The page's model holds every rule;
// this view lays the cards out in one column or two.
Item {
    id: view

    // The last tool of the path; the window makes a new page for another tool.
    property string slug: AppModel.path.length > 0 ? AppModel.path[AppModel.path.length - 1].slug : ""
    readonly property ToolPageModel page: pageModel
    readonly property var tool: AppModel.path.length > 0 ? AppModel.path[AppModel.path.length - 1] : null

    objectName: "toolView"

    ToolPageModel {
        id: pageModel
        slug: view.slug
        // The layout follows the padded column's width, not the page's.
        width: columns.width
    }

    DropArea {
        id: drop
        objectName: "toolDrop"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onContainsDragChanged: pageModel.dropping = containsDrag
        onDropped: event => {
            if (pageModel.drop(event.urls))
                event.accept(Qt.CopyAction);
        }
    }

    Flickable {
        id: scroller
        objectName: "toolScroller"
        anchors.fill: parent
        contentHeight: columns.implicitHeight + 26 + 30
        clip: true
        ScrollBar.vertical: ScrollBar {}

        GridLayout {
            id: columns
            x: 28
            y: 26
            width: scroller.width - 2 * 28
            columns: pageModel.twoColumns ? 2 : 1
            columnSpacing: 20
            rowSpacing: 22

            ToolHeader {
                Layout.row: 0
                Layout.column: 0
                Layout.columnSpan: columns.columns
                Layout.fillWidth: true
                tool: view.tool
            }

            // Two columns: the files and the earlier runs on the left, the options and the
            // next steps on the right. One column: files, options, earlier runs, next steps.
            ColumnLayout {
                Layout.row: 1
                Layout.column: 0
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 16
                NothingToAddCard {
                    Layout.fillWidth: true
                    page: pageModel
                    visible: pageModel.inputArea !== "fileList"
                }
                FileListCard {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    page: pageModel
                    visible: pageModel.inputArea === "fileList"
                }
                EarlierRunsCard {
                    objectName: "earlierRuns"
                    Layout.fillWidth: true
                    page: pageModel
                    visible: pageModel.twoColumns && pageModel.earlierCount > 0
                }
            }
            ColumnLayout {
                Layout.row: pageModel.twoColumns ? 1 : 2
                Layout.column: pageModel.twoColumns ? 1 : 0
                Layout.fillWidth: !pageModel.twoColumns
                Layout.preferredWidth: pageModel.twoColumns ? pageModel.rightColumnWidth : -1
                Layout.alignment: Qt.AlignTop
                spacing: 16
                OptionsCard {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    page: pageModel
                }
                EarlierRunsCard {
                    objectName: "earlierRunsBelow"
                    Layout.fillWidth: true
                    page: pageModel
                    visible: !pageModel.twoColumns && pageModel.earlierCount > 0
                }
                NextStepsCard {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    page: pageModel
                }
            }
        }
    }
}
