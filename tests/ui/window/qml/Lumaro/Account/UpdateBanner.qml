import QtQuick

// The account area's banner as the window's own view tests see it: it takes no space.
Item {
    implicitHeight: 0
}
