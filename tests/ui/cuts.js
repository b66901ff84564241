.pragma library

// The one-line texts under `root` that are shown cut although their room lacks less
// than a pixel: a layout that places a text on whole pixels takes the fraction of its
// width away, and an eliding text then loses its end for nothing. Each entry names the
// text and its widths.
// The object names above an item, nearest first, for a message.
function where(item) {
    const names = [];
    for (let at = item.parent; at && names.length < 4; at = at.parent) {
        if (at.objectName)
            names.push(at.objectName);
    }
    return names.join(" < ");
}

function cutByAFraction(root) {
    const found = [];
    const visit = item => {
        if (!item || !item.visible)
            return;
        if (item.truncated === true && item.elide !== undefined && item.wrapMode === 0 /* Text.NoWrap */
            && item.implicitWidth - item.width < 1)
            found.push("\"" + item.text + "\" " + item.width + " of " + item.implicitWidth + " in " + where(item));
        for (let i = 0; i < item.children.length; ++i)
            visit(item.children[i]);
    };
    visit(root);
    return found;
}
