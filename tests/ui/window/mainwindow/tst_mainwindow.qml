import QtQuick
import QtTest
import Lumaro.App
import Lumaro.Window

// The main window's flows on the real application model: opening a tool, adding files
// through the drop zone and by drops, going back to the originals.
Item {
    id: host
    width: 1100
    height: 720

    ContentView {
        id: view
        anchors.fill: parent
    }

    TestCase {
        id: test
        name: "MainWindow"
        when: windowShown

        function init() {
            testModel.reset();
            testChooser.reset();
            find("sidebar").capeAnimated = false;
            // Cards of the last test leave with a transition; let them go.
            wait(Look.duration.deck + 60);
        }

        function find(name) {
            const item = findChild(view, name);
            verify(item !== null, "no item " + name);
            return item;
        }

        function names(urls) {
            return urls.map(url => String(url).split("/").pop()).join(" ");
        }

        // "Add more files" on a tool page asks only for the tool's files, as many as
        // one run takes, and puts them beside the page's files; the page and the
        // staged deck stay.
        function test_addMoreFilesOnAToolPage_data() {
            return [
                { tag: "several PDF files", slug: "compress-pdf", multiple: true, accept: [".pdf"],
                  before: "more-a.pdf", after: "more-a.pdf more-b.pdf" },
                // One run takes one file: the chosen one waits for the next run.
                { tag: "one PDF file", slug: "organize-pdf", multiple: false, accept: [".pdf"],
                  before: "more-a.pdf", after: "more-a.pdf" },
                { tag: "any file", slug: "zip-files", multiple: true, accept: ["*"],
                  before: "more-a.pdf more-photo.jpg", after: "more-a.pdf more-photo.jpg more-b.pdf more-c.png" },
            ];
        }

        function test_addMoreFilesOnAToolPage(row) {
            AppModel.addFiles([testDrops.makeFile("more-a.pdf", 1), testDrops.makeFile("more-photo.jpg")]);
            AppModel.openToolPage(testModel.tool(row.slug));
            compare(names(AppModel.deck), row.before);

            testChooser.answer([testDrops.makeFile("more-b.pdf", 2), testDrops.makeFile("more-c.png")]);
            const zone = find("dropZone");
            verify(zone.compact);
            mouseClick(zone);

            compare(testChooser.asked, 1);
            compare(testChooser.multiple, row.multiple);
            compare(testChooser.accept, row.accept);
            compare(AppModel.path.length, 1, "the tool page stays open");
            compare(AppModel.path[0].slug, row.slug);
            compare(names(AppModel.deck), row.after);
            compare(names(AppModel.staged), "more-a.pdf more-photo.jpg", "the staged deck is kept");
        }

        // A cancelled chooser changes nothing.
        function test_cancelledChooserLeavesThePage() {
            AppModel.addFiles([testDrops.makeFile("cancel-a.pdf", 1)]);
            AppModel.openToolPage(testModel.tool("compress-pdf"));
            mouseClick(find("dropZone"));
            compare(testChooser.asked, 1);
            compare(AppModel.path.length, 1);
            compare(names(AppModel.deck), "cancel-a.pdf");
        }

        // On the home page the drop zone is the open panel: its files start a deck.
        function test_dropZoneOnHomeOpensThePanel() {
            AppModel.addFiles([testDrops.makeFile("home-a.pdf", 1)]);
            testModel.advance(2000);
            testChooser.answer([testDrops.makeFile("home-b.jpg")]);
            mouseClick(find("dropZone"));
            compare(testChooser.asked, 1);
            compare(testChooser.multiple, true);
            compare(testChooser.accept, []);
            compare(names(AppModel.staged), "home-b.jpg");
        }

        // Return in the search opens the first match with the deck's files it takes.
        function test_returnOpensTheToolWithTheDecksFiles() {
            AppModel.addFiles([testDrops.makeFile("search-a.pdf", 1), testDrops.makeFile("search-b.jpg")]);
            const field = find("searchField");
            field.forceActiveFocus();
            for (const key of [Qt.Key_M, Qt.Key_E, Qt.Key_R, Qt.Key_G])
                keyClick(key);
            keyClick(Qt.Key_Return);
            compare(AppModel.path.length, 1);
            compare(AppModel.path[0].slug, "merge-pdf");
            compare(names(AppModel.deck), "search-a.pdf");
            compare(names(AppModel.staged), "search-a.pdf search-b.jpg");
        }

        // A drop on the home page starts a deck of its files: folders and a file named
        // twice are left out.
        function test_windowDropOnHomeStartsADeck() {
            AppModel.addFiles([testDrops.makeFile("old.pdf", 1)]);
            testModel.advance(2000);
            const a = testDrops.makeFile("drop-a.pdf", 1);
            const b = testDrops.makeFile("drop-b.jpg");
            const folder = testDrops.makeFile("drop-folder/");
            verify(testDrops.drop(view, 700, 400, [a, "https://example.com/remote.pdf", folder, b, a]));
            compare(names(AppModel.staged), "drop-a.pdf drop-b.jpg");
            compare(AppModel.path.length, 0);
        }

        // Elsewhere a window drop adds to the deck and the page stays.
        function test_windowDropElsewhereAddsToTheDeck_data() {
            return [
                { tag: "recent page", section: WindowRules.Recent, slug: "", deck: "else-a.pdf else-b.pdf else-c.png" },
                { tag: "tool page", section: WindowRules.Home, slug: "compress-pdf", deck: "else-a.pdf else-b.pdf" },
            ];
        }

        function test_windowDropElsewhereAddsToTheDeck(row) {
            AppModel.addFiles([testDrops.makeFile("else-a.pdf", 1)]);
            AppModel.section = row.section;
            if (row.slug !== "")
                AppModel.openToolPage(testModel.tool(row.slug));
            const b = testDrops.makeFile("else-b.pdf", 1);
            verify(testDrops.drop(view, 700, 400, [b, testDrops.makeFile("else-c.png"), b]));
            compare(names(AppModel.deck), row.deck);
            compare(AppModel.section, row.section);
            compare(AppModel.path.length, row.slug === "" ? 0 : 1);
        }

        // Drops on the sidebar join the deck without resetting the home page.
        function test_sidebarDropAddsToTheDeck() {
            AppModel.addFiles([testDrops.makeFile("side-a.pdf", 1)]);
            AppModel.group = "organize";
            verify(testDrops.drop(view, 100, 300, [testDrops.makeFile("side-b.pdf", 1), testDrops.makeFile("side-a.pdf", 1)]));
            compare(names(AppModel.staged), "side-a.pdf side-b.pdf");
            compare(AppModel.group, "organize");
        }

        // After a run replaced the deck, the sidebar's button brings the originals back
        // and goes away.
        function test_backToTheOriginals() {
            AppModel.addFiles([testDrops.makeFile("orig-a.pdf", 1), testDrops.makeFile("orig-b.pdf", 1)]);
            const button = find("backToOriginals");
            verify(!button.visible);
            testModel.replaceDeck([testDrops.makeFile("orig-a-compressed.pdf", 1)]);
            tryCompare(button, "visible", true);
            compare(names(AppModel.deck), "orig-a-compressed.pdf");
            waitForRendering(view);
            mouseClick(button);
            compare(names(AppModel.staged), "orig-a.pdf orig-b.pdf");
            verify(!button.visible);
        }

        // Reordering the deck by dragging its cards moves the model's files, and only
        // for a drag that ends on another card.
        function test_foreignTextDropMovesNothing() {
            AppModel.addFiles([testDrops.makeFile("t1.pdf", 1), testDrops.makeFile("t2.pdf", 1)]);
            const before = names(AppModel.staged);
            waitForRendering(view);
            const card = find("deckCard1");
            const p = card.mapToItem(view, card.width / 2, card.height / 2);
            testDrops.drop(view, p.x, p.y, [], "some text");
            compare(names(AppModel.staged), before);
            tryCompare(find("deckCard0"), "opacity", 1);
        }

        function dragCard(fromName, toName, release) {
            const from = find(fromName);
            const to = find(toName);
            const start = from.mapToItem(view, 60, from.height / 2);
            const end = to.mapToItem(view, 60, to.height / 2 + (to.y > from.y ? 4 : -4));
            mousePress(view, start.x, start.y);
            const steps = 12;
            for (let i = 1; i <= steps; ++i) {
                mouseMove(view, start.x + 2, start.y + (end.y - start.y) * i / steps);
                wait(16);
            }
            if (release)
                mouseRelease(view, end.x, end.y);
            return end;
        }

        function test_reorderByDraggingRenumbersBadges() {
            const a = testDrops.makeFile("ra.pdf", 1);
            const b = testDrops.makeFile("rb.pdf", 2);
            const c = testDrops.makeFile("rc.pdf", 3);
            AppModel.addFiles([a, b, c]);
            waitForRendering(view);
            compare(find("deckCard0").order, 1);
            compare(find("deckCard2").order, 3);
            dragCard("deckCard0", "deckCard2", false);
            tryCompare(AppModel.staged, "length", 3);
            tryVerify(() => String(AppModel.staged[2]) === String(a));
            compare(String(AppModel.staged[0]), String(b));
            const dimmed = find("deckCard2");
            compare(dimmed.opacity, 0.5);
            mouseRelease(view, 60, dimmed.mapToItem(view, 0, dimmed.height / 2).y);
            wait(300);
            tryVerify(() => find("deckCard2").opacity === 1);
            compare(find("deckCard2").url, a);
            compare(find("deckCard2").order, 3);
            compare(find("deckCard0").order, 1);
        }

        function test_dragEndingOutsideLeavesNoCardDimmed() {
            AppModel.addFiles([testDrops.makeFile("oa.pdf", 1), testDrops.makeFile("ob.pdf", 1)]);
            const before = names(AppModel.staged);
            waitForRendering(view);
            const card = find("deckCard0");
            const start = card.mapToItem(view, 60, card.height / 2);
            mousePress(view, start.x, start.y);
            for (let i = 1; i <= 10; ++i) {
                mouseMove(view, start.x + 60 * i, start.y + 3 * i);
                wait(16);
            }
            mouseRelease(view, start.x + 600, start.y + 30);
            tryVerify(() => find("deckCard0").opacity === 1 && find("deckCard1").opacity === 1);
            compare(names(AppModel.staged), before);
        }

        // In French the open tool's page and the top bar's path name it by its French
        // title.
        function test_toolPageShowsItsTitle_data() {
            return [
                { tag: "English", french: false, title: "Compress PDF" },
                { tag: "French", french: true, title: "Compresser un PDF" },
            ];
        }

        function test_toolPageShowsItsTitle(row) {
            testModel.useFrench(row.french);
            const page = contentView.createObject(host, { width: host.width, height: host.height });
            AppModel.openToolPage(testModel.tool("compress-pdf"));
            compare(findChild(page, "pageTitle").text, row.title);
            compare(findChild(page, "pathTool").text, row.title);
            page.destroy();
            testModel.useFrench(false);
        }

        // The search field's placeholder is read whole, in both languages, at the
        // smallest window, whatever the deck holds.
        function test_searchPlaceholderFits_data() {
            return [
                { tag: "English, nothing on deck", french: false, files: [] },
                { tag: "English, two PDF files", french: false, files: ["fit-a.pdf", "fit-b.pdf"] },
                { tag: "French, nothing on deck", french: true, files: [] },
                { tag: "French, two PDF files", french: true, files: ["fit-a.pdf", "fit-b.pdf"] },
                { tag: "French, one picture", french: true, files: ["fit-photo.jpg"] },
            ];
        }

        function test_searchPlaceholderFits(row) {
            testModel.useFrench(row.french);
            const page = contentView.createObject(host, { width: 1000, height: 640 });
            if (row.files.length > 0)
                AppModel.addFiles(row.files.map(name => testDrops.makeFile(name, 1)));
            waitForRendering(page);
            const field = findChild(page, "searchField");
            metrics.font = field.font;
            metrics.text = field.placeholderText;
            verify(metrics.text.length > 0);
            verify(metrics.advanceWidth <= field.width - field.leftPadding - field.rightPadding,
                   "\"" + metrics.text + "\" needs " + metrics.advanceWidth + ", the field has " + field.width);
            page.destroy();
            testModel.useFrench(false);
        }
    }

    TextMetrics {
        id: metrics
    }

    Component {
        id: contentView
        ContentView {}
    }
}
