pragma ComponentBehavior: Bound
import QtQuick
import Lumaro.App
import Lumaro.Home

// The cells of one block in columns that follow its width; the width's column count is
// written to the app model for the arrow keys. An optional tile, the grid's own child,
// follows the cells.
Item {
    id: grid
    property HomeModel page
    property HomeToolList tools
    // Whether the tile shows after the cells.
    property bool trailing: false
    default property alias tile: slot.data
    readonly property int cols: HomeRules.gridColumns(width)
    readonly property real cellWidth: (width - (cols - 1) * HomeLook.gridSpacing) / cols
    readonly property int cells: (tools ? tools.count : 0) + (trailing ? 1 : 0)

    implicitHeight: cells === 0 ? 0 : Math.ceil(cells / cols) * (HomeLook.cellHeight + HomeLook.gridSpacing)
                                      - HomeLook.gridSpacing
    onColsChanged: AppModel.gridCols = cols
    Component.onCompleted: AppModel.gridCols = cols

    // Where the card at `index` sits, for scrolling it into view.
    function cardY(index) {
        return Math.floor(index / cols) * (HomeLook.cellHeight + HomeLook.gridSpacing);
    }

    Repeater {
        model: grid.tools
        delegate: ToolCell {
            required index
            required tool
            required slug
            required title
            required about
            page: grid.page
            x: (index % grid.cols) * (grid.cellWidth + HomeLook.gridSpacing)
            y: grid.cardY(index)
            width: grid.cellWidth
            height: HomeLook.cellHeight
        }
    }
    Item {
        id: slot
        readonly property int index: grid.tools ? grid.tools.count : 0
        visible: grid.trailing
        x: (index % grid.cols) * (grid.cellWidth + HomeLook.gridSpacing)
        y: grid.cardY(index)
        width: grid.cellWidth
        height: HomeLook.cellHeight
    }
}
