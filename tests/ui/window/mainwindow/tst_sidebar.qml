import QtQuick
import QtTest
import Lumaro.App
import Lumaro.Window
import "../../cuts.js" as Cuts

// The sidebar at the window's default size and at its smallest (the main window's
// minimum, 1000 x 640) with twelve files of several kinds on deck: every card and
// every tool row can be reached, nothing is drawn under the Recent and My files box.
// Pictures of each, in English and in French, go to the build folder.
Item {
    id: host
    width: 1440
    height: 900

    Component {
        id: contentView
        ContentView {}
    }

    TestCase {
        name: "Sidebar"
        when: windowShown

        property var view: null

        function init() {
            testModel.reset();
        }

        function cleanup() {
            if (view)
                view.destroy();
            view = null;
            testModel.useFrench(false);
        }

        function find(name) {
            const item = findChild(view, name);
            verify(item !== null, "no item " + name);
            return item;
        }

        function twelveFiles() {
            return [testDrops.makeFile("Quarterly report.pdf", 12), testDrops.makeFile("Board minutes.pdf", 3),
                    testDrops.makeFile("Invoice 2041.pdf", 1), testDrops.makeFile("Contract draft.pdf", 5),
                    testDrops.makeFile("holiday photo.jpg"), testDrops.makeFile("team photo.jpg"),
                    testDrops.makeFile("scan 01.png"), testDrops.makeFile("scan 02.png"),
                    testDrops.makeFile("interview.mp3"), testDrops.makeFile("notes.txt"),
                    testDrops.makeFile("archive.zip"), testDrops.makeFile("logo.webp")];
        }

        // The bottom of `item` in the sidebar's coordinates.
        function bottomOf(item, sidebar) {
            return item.mapToItem(sidebar, 0, item.height).y;
        }

        function topOf(item, sidebar) {
            return item.mapToItem(sidebar, 0, 0).y;
        }

        // The list between `item` and the sidebar that scrolls it, if any.
        function scrollerOf(item, sidebar) {
            for (let up = item.parent; up && up !== sidebar; up = up.parent) {
                if (up.contentItem !== undefined && up.contentY !== undefined)
                    return up;
            }
            return null;
        }

        function test_everyRowReachable_data() {
            return [
                { tag: "default size, English", width: 1440, height: 900, french: false, picture: "sidebar-1440x900-en.png" },
                { tag: "default size, French", width: 1440, height: 900, french: true, picture: "sidebar-1440x900-fr.png" },
                { tag: "smallest size, English", width: 1000, height: 640, french: false, picture: "sidebar-1000x640-en.png" },
                { tag: "smallest size, French", width: 1000, height: 640, french: true, picture: "sidebar-1000x640-fr.png" },
            ];
        }

        function test_everyRowReachable(row) {
            testModel.useFrench(row.french);
            view = contentView.createObject(host, { width: row.width, height: row.height });
            const sidebar = find("sidebar");
            sidebar.capeAnimated = false;
            const files = twelveFiles();
            AppModel.addFiles(files);
            verify(AppModel.deckIsMixed);
            compare(AppModel.deck.length, 12);
            waitForRendering(view);

            const deckList = find("deckList");
            const zone = find("dropZone");
            const box = find("bottomBox");
            verify(bottomOf(deckList, sidebar) <= topOf(zone, sidebar), "the deck list runs into the drop zone");
            verify(bottomOf(box, sidebar) <= sidebar.height, "the bottom box is cut off");

            // The last card, scrolled to, shows whole inside the list.
            deckList.positionViewAtEnd();
            waitForRendering(view);
            const lastCard = find("deckCard11");
            verify(topOf(lastCard, sidebar) >= topOf(deckList, sidebar) - 0.5);
            verify(bottomOf(lastCard, sidebar) <= bottomOf(deckList, sidebar) + 0.5);

            // Every tool row, scrolled to in the list that holds it, shows whole between
            // the drop zone and the bottom box.
            const rows = ["allToolsRow"].concat(ToolStyle.groups.map(group => "groupRow_" + group.key))
                .map(name => findChild(view, name)).filter(item => item !== null && item.visible);
            verify(rows.length >= 6, "a mixed deck lists the groups of the whole catalogue");
            for (const toolRow of rows) {
                const list = scrollerOf(toolRow, sidebar);
                if (list) {
                    const top = toolRow.mapToItem(list.contentItem, 0, 0).y;
                    list.contentY = Math.max(0, Math.min(top, list.contentHeight - list.height));
                    verify(bottomOf(toolRow, sidebar) <= bottomOf(list, sidebar) + 0.5, toolRow.text + " is cut off");
                }
                verify(topOf(toolRow, sidebar) >= bottomOf(zone, sidebar), toolRow.text + " is under the drop zone");
                verify(bottomOf(toolRow, sidebar) <= topOf(box, sidebar),
                       toolRow.text + " is under the bottom box: " + bottomOf(toolRow, sidebar) + " > " + topOf(box, sidebar));
                if (list)
                    list.contentY = 0;
            }
            deckList.positionViewAtBeginning();

            // Thumbnails and page counts arrive from workers; give them a moment.
            wait(800);
            waitForRendering(view);
            compare(Cuts.cutByAFraction(view), [], "texts cut with room for them in " + row.picture);
            const image = grabImage(view);
            compare(image.width, row.width);
            image.save(testDrops.screenshotPath(row.picture));
        }
    }
}
