import QtQuick
import Lumaro.Home

// One block of the home page's column, as HomeModel describes it: its heading, cards,
// chips or guide, and its share of the grid's scrolling.
Item {
    id: block
    required property HomeModel page
    required property HomeList view
    required property int index
    required property string kind
    required property string key
    required property string title
    required property string note
    required property int count
    required property int hidden
    required property int total
    required property HomeToolList tools

    readonly property real bottomPadding: {
        switch (kind) {
        case "header":
        case "searchHeader":
            return 22;
        case "guide":
            return 28;
        case "picks":
            return 30;
        case "emptySearch":
            return 0;
        case "tiles":
            return 24;
        case "group":
            return 28;
        default:
            return 26;
        }
    }

    // The grid of this block's cards, or the row of the pick cards.
    property ToolGrid cardGrid: null
    property Item cardRow: null

    objectName: "block-" + key
    width: block.view.width
    height: (body ? body.implicitHeight : 0) + bottomPadding + (kind === "emptySearch" ? 20 : 0)

    // The block's own content, laid out across the page's width less its margins.
    default property alias content: holder.data
    readonly property Item body: holder.children.length > 0 ? holder.children[0] : null

    function cardY(index) {
        if (block.cardGrid)
            return block.cardGrid.mapToItem(block, 0, block.cardGrid.cardY(index)).y;
        if (block.cardRow)
            return block.cardRow.mapToItem(block, 0, 0).y;
        return 0;
    }

    Connections {
        target: block.view
        function onRevealCard(row, index) {
            if (row !== block.index)
                return;
            const top = block.y + block.cardY(index);
            block.view.scrollToShow(top, top + HomeLook.cellHeight);
        }
    }

    Item {
        id: holder
        x: HomeLook.pagePadding
        y: block.kind === "emptySearch" ? 20 : 0
        width: block.width - 2 * HomeLook.pagePadding
        height: block.body ? block.body.implicitHeight : 0
    }
}
