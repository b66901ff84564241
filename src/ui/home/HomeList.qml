import QtQuick
import Lumaro.Window
import Lumaro.Home

// The home page's column of blocks: it scrolls a card into view when the keys move to
// it, and tells the block that holds the card.
ListView {
    id: list

    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentY"
        duration: HomeLook.scroll
        easing.type: Easing.OutCubic
    }

    // A change of blocks that animates can leave the page shorter than where the view
    // stood, which would move the view at once; the view follows over the change's
    // time instead, from where it stood, as the blocks do.
    EaseOut {
        id: followAnimation
        target: list
        property: "contentY"
    }
    function followChange(ms) {
        followAnimation.stop();
        const from = list.contentY;
        list.forceLayout();
        const to = list.contentY;
        if (Math.abs(to - from) < 0.5)
            return;
        list.contentY = from;
        followAnimation.from = from;
        followAnimation.to = to;
        followAnimation.duration = ms;
        followAnimation.start();
    }

    // Asks the block at `row` to bring its card at `index` into view.
    signal revealCard(int row, int index)

    // Scrolls so that the span from `top` to `bottom` (content coordinates) is in
    // view, moving as little as needed.
    function scrollToShow(top, bottom) {
        const from = list.contentY;
        let to = from;
        if (top < from)
            to = top;
        else if (bottom > from + list.height - list.bottomMargin)
            to = bottom - list.height + list.bottomMargin;
        if (to === from)
            return;
        scrollAnimation.stop();
        scrollAnimation.from = from;
        scrollAnimation.to = to;
        scrollAnimation.start();
    }

    function reveal(row, index) {
        if (row < 0)
            return;
        // A block that is built already knows where its card stands; placing the block
        // first would jump to its top and scroll back from there. Only a block not built
        // yet is placed, so that it exists to be asked.
        if (list.itemAtIndex(row) === null)
            list.positionViewAtIndex(row, ListView.Contain);
        list.revealCard(row, index);
    }
}
