import QtQuick

// A tool tile without glow.
ToolTile {
    glow: false
}
