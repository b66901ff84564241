pragma ComponentBehavior: Bound
import QtQuick
import Lumaro.Shell
import Lumaro.Home

// Ctrl+1..3 select the picks the page shows. Only shortcuts: nothing here is drawn or
// takes a click.
Item {
    id: keys
    property HomeModel page
    // The picks shown; the keys act only while the page shows that many.
    property int count: 0

    Repeater {
        model: 3
        delegate: Item {
            id: entry
            required property int index
            Shortcut {
                sequence: Shortcuts.sequence("pick" + (entry.index + 1))
                enabled: keys.enabled && entry.index < keys.count
                onActivated: keys.page.selectPick(entry.index)
            }
        }
    }
}
