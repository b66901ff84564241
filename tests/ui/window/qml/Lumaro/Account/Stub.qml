import QtQuick

// The account area's pages as the window's own view tests see them.
Item {}
