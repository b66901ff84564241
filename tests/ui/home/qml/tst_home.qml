import QtQuick
import QtTest
import Lumaro.App
import Lumaro.Window
import Lumaro.Home
import "../../cuts.js" as Cuts

// The home page in the main window, on the real application model and the stand-in's
// catalogue: selecting and opening tools by mouse and keys, the picks' keys, the
// chips, the guide, the load error and the editor's hand-over.
Item {
    id: host
    width: 1200
    height: 760

    Component {
        id: contentView
        ContentView {
            homePage: Component {
                HomeView {}
            }
        }
    }

    property var view: null

    TestCase {
        id: test
        name: "Home"
        when: windowShown

        function init() {
            testModel.useFrench(false);
            testModel.reset();
            host.view = contentView.createObject(host, { width: host.width, height: host.height });
            find("sidebar").capeAnimated = false;
            waitForRendering(host.view);
        }

        function cleanup() {
            host.view.destroy();
            host.view = null;
            wait(0);
        }

        function find(name) {
            const item = findChild(host.view, name);
            verify(item !== null, "no item " + name);
            return item;
        }

        function home() {
            return find("homeView");
        }

        function stage(names) {
            AppModel.addFiles(names.map(name => testDrops.makeFile(name)));
            tryVerify(() => AppModel.staged.length === names.length);
            settle();
        }

        // The page lays its blocks out again before the next frame; clicks wait for it.
        function settle() {
            waitForRendering(host.view);
            wait(50);
        }

        function names(urls) {
            return urls.map(url => String(url).split("/").pop()).join(" ");
        }

        // The cell of the tool, once the page shows it.
        function cell(slug) {
            let found = null;
            settle();
            tryVerify(() => (found = findChild(host.view, "toolCell-" + slug)) !== null, 3000, "no cell " + slug);
            settle();
            return findChild(host.view, "toolCell-" + slug);
        }

        function selectedSlug() {
            return AppModel.selected ? AppModel.selected.slug : "";
        }

        function test_clickSelectsDoubleClickOpens() {
            stage(["c1.pdf", "c2.pdf", "c3.jpg"]);
            const target = cell("compress-pdf");
            mouseClick(target);
            compare(selectedSlug(), "compress-pdf");
            compare(AppModel.path.length, 0, "a click only selects");
            mouseDoubleClickSequence(target);
            tryCompare(AppModel.path, "length", 1);
            compare(AppModel.path[0].slug, "compress-pdf");
            compare(names(testModel.inputs("compress-pdf")), "c1.pdf c2.pdf");
        }

        function test_moreTileShowsTheGroup() {
            testModel.addImageTools();
            const list = find("homeList");
            tryVerify(() => home().home.blocks.rowOf("group-images") >= 0);
            list.positionViewAtIndex(home().home.blocks.rowOf("group-images"), ListView.Beginning);
            tryVerify(() => findChild(host.view, "moreTile") !== null);
            shoot("en-more-tile");
            mouseClick(findChild(host.view, "moreTile"));
            compare(AppModel.group, "images");
            tryVerify(() => findChild(host.view, "moreTile") === null);
            verify(findChild(host.view, "toolCell-image-tool-12") !== null, "the whole group shows");
        }

        function test_seeAll() {
            stage(["s1.pdf", "s2.pdf"]);
            let button = null;
            tryVerify(() => (button = findChild(host.view, "seeAll")) !== null);
            mouseClick(button);
            verify(AppModel.showAllTools);
            tryVerify(() => findChild(host.view, "seeAll") === null);
            verify(findChild(host.view, "block-group-organize") !== null);
        }

        // Runs `step` every few milliseconds until `done` holds, so that `step` sees the
        // values an animation passes through on its way.
        function watch(step, done) {
            const until = Date.now() + 5000;
            while (!done() && Date.now() < until) {
                step();
                wait(5);
            }
            verify(done(), "it never ended");
        }

        // Whether one of the values lies strictly between `from` and `to`.
        function passedBetween(values, from, to) {
            const low = Math.min(from, to);
            const high = Math.max(from, to);
            const margin = (high - low) * 0.02;
            return values.some(value => value > low + margin && value < high - margin);
        }

        // The cards inside an item, by their names.
        function cardsIn(item, found) {
            if (!item || !item.children)
                return found;
            if (item.objectName && item.objectName.startsWith("toolCell-"))
                found.push(item.objectName);
            for (let i = 0; i < item.children.length; ++i)
                cardsIn(item.children[i], found);
            return found;
        }

        // See all: the suggestions and the button fade out where they stood, keeping
        // their cards on the way, while the groups fade in; then the button is gone.
        function test_seeAllFadesTheGroupsIn() {
            stage(["s1.pdf", "s2.pdf"]);
            let button = null;
            tryVerify(() => (button = findChild(host.view, "seeAll")) !== null);
            settle();
            const tiles = find("block-tiles-top");
            verify(cardsIn(tiles, []).length > 0);
            mouseClick(button);
            verify(AppModel.showAllTools);
            const buttonFades = [], tileFades = [], groupFades = [];
            let tileCards = true;
            watch(() => {
                const leaving = findChild(host.view, "block-seeAll");
                if (leaving)
                    buttonFades.push(leaving.opacity);
                const top = findChild(host.view, "block-tiles-top");
                if (top && top.opacity > 0.05 && cardsIn(top, []).length === 0)
                    tileCards = false;
                if (top)
                    tileFades.push(top.opacity);
                const group = findChild(host.view, "block-group-organize");
                if (group)
                    groupFades.push(group.opacity);
            }, () => findChild(host.view, "block-seeAll") === null && findChild(host.view, "block-tiles-top") === null);
            verify(passedBetween(buttonFades, 1, 0), "the button faded out: " + buttonFades);
            verify(passedBetween(tileFades, 1, 0), "the suggestions faded out: " + tileFades);
            verify(tileCards, "the suggestions lost their cards while they faded");
            verify(passedBetween(groupFades, 0, 1), "the groups faded in: " + groupFades);
            tryCompare(find("block-group-organize"), "opacity", 1);
        }

        // A group's more tile: the blocks above fade out and the group moves up to the
        // page's top, then shows all its tools.
        function test_moreTileMovesTheGroupUp() {
            testModel.addImageTools();
            const list = find("homeList");
            tryVerify(() => home().home.blocks.rowOf("group-images") >= 0);
            list.positionViewAtIndex(home().home.blocks.rowOf("group-images"), ListView.End);
            let tile = null;
            tryVerify(() => (tile = findChild(host.view, "moreTile")) !== null);
            settle();
            const group = find("block-group-images");
            const onScreen = () => group.mapToItem(list, 0, 0).y;
            const from = onScreen();
            verify(from > list.topMargin, "the group stands below the page's top: " + from);
            mouseClick(tile);
            compare(AppModel.group, "images");
            const moves = [];
            watch(() => moves.push(onScreen()), () => onScreen() === list.topMargin);
            verify(passedBetween(moves, from, list.topMargin), "the group moved up: " + moves);
            verify(moves.every(y => y <= from + 0.5), "the group moved straight up, never down first: " + moves);
            verify(findChild(host.view, "toolCell-image-tool-12") !== null, "the whole group shows");
        }

        // The bar of a tool no longer selected moves back down as it fades, showing what
        // it showed and taking no clicks on its way; a tool selected meanwhile gets its
        // own bar at once.
        function test_runBarLeaves_data() {
            return [{ tag: "Escape", another: false }, { tag: "another tool", another: true }];
        }

        function test_runBarLeaves(row) {
            stage(["e1.pdf", "e2.pdf"]);
            let picks = [];
            tryVerify(() => {
                picks = [];
                collectPicks(host.view, picks);
                return picks.length > 1;
            });
            settle();
            mouseClick(picks[0]);
            const first = selectedSlug();
            testModel.runningBarJob(first);
            testModel.finishBarJob();
            let bar = null;
            tryVerify(() => (bar = findChild(host.view, "runBar")) !== null && bar.opacity === 1);
            tryCompare(bar.bar, "state", RunBarModel.Failed);
            const subtitle = bar.bar.subtitle;
            let next = "";
            if (row.another) {
                mouseClick(picks[1]);
                next = selectedSlug();
                verify(next !== first);
            } else {
                find("homeList").forceActiveFocus();
                keyClick(Qt.Key_Escape);
                compare(selectedSlug(), "");
                compare(AppModel.barJob, "");
            }
            const leaving = find("leavingRunBar");
            compare(leaving.slug, first);
            verify(!leaving.enabled, "a leaving bar takes no clicks");
            if (row.another) {
                const arriving = find("runBar");
                compare(arriving.slug, next);
            } else {
                verify(findChild(host.view, "runBar") === null);
            }
            const fades = [], slides = [];
            watch(() => {
                const going = findChild(host.view, "leavingRunBar");
                if (!going)
                    return;
                fades.push(going.opacity);
                slides.push(going.transform[0].y);
                compare(going.bar.state, RunBarModel.Failed);
                compare(going.bar.subtitle, subtitle);
            }, () => findChild(host.view, "leavingRunBar") === null);
            verify(passedBetween(fades, 1, 0), "it faded: " + fades);
            verify(passedBetween(slides, 0, HomeLook.barSlide), "it moved down: " + slides);
            if (row.another)
                tryCompare(find("runBar"), "opacity", 1);
            else
                verify(findChild(host.view, "runBar") === null);
        }

        // A move to a card in a tall block scrolls straight from where the page stands
        // to where the card shows, never by way of the block's top.
        function test_moveScrollsAsLittleAsNeeded() {
            // A short window, where a group's block is taller than the page shows.
            host.view.destroy();
            host.view = contentView.createObject(host, { width: host.width, height: 320 });
            find("sidebar").capeAnimated = false;
            settle();
            const list = find("homeList");
            list.forceActiveFocus();
            keyClick(Qt.Key_Right);
            for (let i = 0; i < 12; ++i)
                keyClick(Qt.Key_Down);
            wait(HomeLook.scroll + 100);
            for (const key of [Qt.Key_Up, Qt.Key_Up, Qt.Key_Down, Qt.Key_Down, Qt.Key_Down]) {
                const from = list.contentY;
                keyClick(key);
                const samples = [list.contentY];
                for (let i = 0; i < 20; ++i) {
                    wait(15);
                    samples.push(list.contentY);
                }
                const to = list.contentY;
                for (const y of samples)
                    verify(y >= Math.min(from, to) - 0.5 && y <= Math.max(from, to) + 0.5,
                           "from " + from + " to " + to + " by way of " + y);
                const shown = cell(selectedSlug());
                const top = shown.mapToItem(list, 0, 0).y;
                verify(top >= 0 && top + shown.height <= list.height, "the selected card is in view: " + top);
            }
        }

        function test_arrowsMoveAndScroll() {
            const list = find("homeList");
            list.forceActiveFocus();
            keyClick(Qt.Key_Right);
            compare(selectedSlug(), "compress-pdf", "the first pick");
            for (let i = 0; i < 12; ++i)
                keyClick(Qt.Key_Down);
            verify(selectedSlug() !== "compress-pdf");
            wait(HomeLook.scroll + 100);
            verify(list.contentY > 0, "the page scrolled");
            const shown = cell(selectedSlug());
            const top = shown.mapToItem(list, 0, 0).y;
            verify(top >= 0 && top + shown.height <= list.height, "the selected card is in view: " + top);
            keyClick(Qt.Key_Up);
            verify(selectedSlug().length > 0);
        }

        function test_returnAndEscape() {
            const list = find("homeList");
            list.forceActiveFocus();
            keyClick(Qt.Key_Return);
            compare(AppModel.path.length, 0, "nothing selected: nothing opens");
            keyClick(Qt.Key_Right);
            keyClick(Qt.Key_Right);
            compare(selectedSlug(), "merge-pdf");
            keyClick(Qt.Key_Return);
            compare(AppModel.path.length, 1);
            compare(AppModel.path[0].slug, "merge-pdf");
        }

        // A click on a card during a search leaves the keys to the grid: Return opens the
        // card clicked, not the search's best match.
        function test_clickDuringASearchMovesTheKeysToTheGrid() {
            find("searchField").forceActiveFocus();
            for (const key of [Qt.Key_P, Qt.Key_D, Qt.Key_F])
                keyClick(key);
            compare(AppModel.search, "pdf");
            mouseClick(cell("rotate-pdf"));
            compare(selectedSlug(), "rotate-pdf");
            verify(find("homeList").activeFocus, "the search field kept the keys");
            keyClick(Qt.Key_Return);
            compare(AppModel.path.length, 1);
            compare(AppModel.path[0].slug, "rotate-pdf");
        }

        // What is clicked on the run bar, a chip or a button, never takes the keys from
        // the grid.
        function test_barClicksLeaveTheKeysToTheGrid_data() {
            return [{ tag: "preset chip", card: "pickCard-compress-pdf", chips: true },
                    { tag: "sign-in button", card: "toolCell-pdf-to-jpg", chips: false }];
        }

        function test_barClicksLeaveTheKeysToTheGrid(row) {
            stage(["k1.pdf"]);
            let card = null;
            tryVerify(() => (card = findChild(host.view, row.card)) !== null);
            settle();
            mouseClick(card);
            const list = find("homeList");
            verify(list.activeFocus);
            let target = null;
            if (row.chips) {
                const chips = find("runBar").bar.presets;
                tryVerify(() => chips.rowCount() > 1);
                target = find("preset-" + chips.data(chips.index(1, 0), Qt.UserRole + 1));
            } else {
                tryVerify(() => (target = findChild(host.view, "bar-signIn")) !== null);
            }
            settle();
            mouseClick(target);
            verify(list.activeFocus, "the bar took the keys");
            keyClick(Qt.Key_Escape);
            compare(selectedSlug(), "");
        }

        // Assistive technology sees a tool card as one button named after its tool, in the
        // window's tree, selected with the tool; its press selects the tool and its named
        // action "Open" opens the tool's page with the staged files.
        function test_cardsOfferOpen_data() {
            return [{ tag: "pick card", file: "photo.webp", card: "pickCard-convert-image", slug: "convert-image" },
                    { tag: "grid cell", file: "a1.pdf", card: "toolCell-pdf-to-jpg", slug: "pdf-to-jpg" }];
        }

        function test_cardsOfferOpen(row) {
            stage([row.file]);
            let card = null;
            tryVerify(() => (card = findChild(host.view, row.card)) !== null);
            settle();
            const seen = testModel.accessible(card);
            compare(seen.role, Accessible.Button);
            compare(seen.name, card.title);
            verify(seen.inTree, "the card is missing from its parent's children");
            compare(seen.selected, card.selected);
            compare(seen.actions, ["Press", "Open"]);
            testModel.accessibleAction(card, "Press");
            compare(selectedSlug(), row.slug);
            compare(AppModel.path.length, 0, "pressing only selects");
            verify(testModel.accessible(card).selected, "the selected card is not announced as selected");
            testModel.accessibleAction(card, "Open");
            tryCompare(AppModel.path, "length", 1);
            compare(AppModel.path[0].slug, row.slug);
            compare(names(testModel.inputs(row.slug)), row.file);
        }

        // Tab reaches the grid, whose arrows then move the selection.
        function test_tabReachesTheGrid() {
            const list = find("homeList");
            find("searchField").forceActiveFocus();
            for (let i = 0; i < 40 && !list.activeFocus; ++i)
                keyClick(Qt.Key_Tab);
            verify(list.activeFocus, "Tab never reached the grid");
            keyClick(Qt.Key_Right);
            compare(selectedSlug(), "compress-pdf");
        }

        // Ctrl+Return belongs to the run bar: with its run done, the grid does not take it
        // for a plain Return.
        function test_ctrlReturnNeverOpensThePage() {
            stage(["e1.pdf"]);
            let pick = null;
            tryVerify(() => (pick = findChild(host.view, "pickCard-compress-pdf")) !== null);
            settle();
            mouseClick(pick);
            testModel.runningBarJob("compress-pdf");
            testModel.finishBarJob();
            const list = find("homeList");
            list.forceActiveFocus();
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            compare(AppModel.path.length, 0, "Ctrl+Return opened the page");
            keyClick(Qt.Key_Return);
            compare(AppModel.path.length, 1);
        }

        function test_escapeKeepsARunningBar() {
            stage(["e1.pdf"]);
            const list = find("homeList");
            let pick = null;
            tryVerify(() => (pick = findChild(host.view, "pickCard-compress-pdf")) !== null);
            settle();
            mouseClick(pick);
            compare(selectedSlug(), "compress-pdf");
            testModel.runningBarJob("compress-pdf");
            list.forceActiveFocus();
            keyClick(Qt.Key_Escape);
            compare(selectedSlug(), "compress-pdf", "the bar's job still runs");
            testModel.finishBarJob();
            keyClick(Qt.Key_Escape);
            compare(selectedSlug(), "");
            compare(AppModel.barJob, "");
        }

        // The picks share the row's width whatever their number, and each card is tall
        // enough for its pill and key badge under its description, at the narrowest
        // window and in French too.
        function test_pickCardsFitTheirRow_data() {
            return [{ tag: "two picks", file: "photo.webp", count: 2, french: false, width: 1440 },
                    { tag: "three picks", file: "Report.pdf", count: 3, french: false, width: 1440 },
                    { tag: "two picks, narrowest", file: "photo.webp", count: 2, french: false, width: 1000 },
                    { tag: "French, narrowest", file: "Report.pdf", count: 3, french: true, width: 1000 },
                    { tag: "French, two, narrowest", file: "photo.webp", count: 2, french: true, width: 1000 }];
        }

        function test_pickCardsFitTheirRow(row) {
            host.view.destroy();
            testModel.useFrench(row.french);
            testModel.reset();
            const width = host.width;
            host.width = row.width;
            host.view = contentView.createObject(host, { width: row.width, height: host.height });
            find("sidebar").capeAnimated = false;
            stage([row.file]);
            let cards = [];
            tryVerify(() => {
                cards = [];
                collectPicks(host.view, cards);
                return cards.length === row.count;
            }, 3000, "the picks did not show");
            settle();
            const rowItem = cards[0].parent;
            let right = 0;
            for (const card of cards) {
                right = Math.max(right, card.x + card.width);
                const about = findChild(card, "pickAbout");
                const bottom = findChild(card, "pickBottom");
                const aboutEnd = about.mapToItem(card, 0, about.height).y;
                const bottomTop = bottom.mapToItem(card, 0, 0).y;
                verify(bottomTop >= aboutEnd + 6 - 0.5, card.objectName + ": the badge row overlaps the description");
                verify(bottomTop + bottom.height <= card.height - 18 + 0.5, card.objectName + ": the badge row runs out");
            }
            verify(Math.abs(right - rowItem.width) < 1, "the picks leave " + (rowItem.width - right) + " of their row empty");
            shoot((row.french ? "fr" : "en") + "-picks-" + row.width + "-" + row.count);
            host.width = width;
        }

        function collectPicks(item, found) {
            if (!item || !item.children)
                return;
            if (item.objectName && item.objectName.startsWith("pickCard-") && item.visible)
                found.push(item);
            for (let i = 0; i < item.children.length; ++i)
                collectPicks(item.children[i], found);
        }

        // The sidebar's hint on the order of a merge wraps inside the sidebar in French,
        // and the deck keeps to the sidebar's width.
        function test_orderHintWrapsInTheSidebar() {
            host.view.destroy();
            testModel.useFrench(true);
            testModel.reset();
            host.view = contentView.createObject(host, { width: 1000, height: host.height });
            const sidebar = find("sidebar");
            sidebar.capeAnimated = false;
            stage(["m1.pdf", "m2.pdf"]);
            let card = null;
            tryVerify(() => (card = findChild(host.view, "pickCard-merge-pdf") || findChild(host.view, "toolCell-merge-pdf")) !== null);
            settle();
            mouseClick(card);
            compare(selectedSlug(), "merge-pdf");
            const hint = find("mergeHint");
            tryVerify(() => hint.visible);
            settle();
            const right = hint.mapToItem(sidebar, hint.width, 0).x;
            verify(right <= sidebar.width, "the hint ends at " + right + " in a sidebar " + sidebar.width + " wide");
            verify(hint.lineCount >= 1);
            shoot("fr-sidebar-order-hint");
        }

        function test_pickKeys() {
            stage(["photo.webp"]);
            tryVerify(() => findChild(host.view, "pickCard-convert-image") !== null);
            keyClick(Qt.Key_2, Qt.ControlModifier);
            compare(selectedSlug(), "convert-image");
            keyClick(Qt.Key_1, Qt.ControlModifier);
            compare(selectedSlug(), "jpg-to-pdf");
            keyClick(Qt.Key_3, Qt.ControlModifier);
            compare(selectedSlug(), "jpg-to-pdf", "two picks: Ctrl+3 does nothing");
            mouseClick(find("pickCard-convert-image"));
            compare(selectedSlug(), "convert-image", "the keys do not cover the cards");
        }

        // The top bar's Return opens the search's best match, whatever the order of the
        // words typed.
        function test_topBarReturnOpensTheBestMatch() {
            const field = find("searchField");
            field.forceActiveFocus();
            keyClick(Qt.Key_P);
            keyClick(Qt.Key_D);
            keyClick(Qt.Key_F);
            keyClick(Qt.Key_Space);
            for (const key of [Qt.Key_M, Qt.Key_E, Qt.Key_R, Qt.Key_G, Qt.Key_E])
                keyClick(key);
            compare(AppModel.search, "pdf merge");
            keyClick(Qt.Key_Return);
            compare(AppModel.path.length, 1);
            compare(AppModel.path[0].slug, "merge-pdf");
        }

        function test_pickKeysSleepDuringASearch() {
            AppModel.search = "pdf";
            keyClick(Qt.Key_1, Qt.ControlModifier);
            compare(selectedSlug(), "");
        }

        function test_recentChip() {
            // Tools among the picks are not repeated here, so these are not picks.
            testModel.setRecent(["split-pdf", "rotate-pdf"]);
            let chip = null;
            tryVerify(() => (chip = findChild(host.view, "recentChip-split-pdf")) !== null);
            settle();
            mouseClick(chip);
            compare(AppModel.path.length, 1, "nothing staged: the page opens");
            compare(AppModel.path[0].slug, "split-pdf");

            testModel.reset();
            testModel.setRecent(["split-pdf", "rotate-pdf"]);
            stage(["r1.pdf", "r2.pdf"]);
            tryVerify(() => (chip = findChild(host.view, "recentChip-rotate-pdf")) !== null);
            settle();
            mouseClick(chip);
            compare(selectedSlug(), "rotate-pdf");
            compare(AppModel.path.length, 0, "files staged: the tool is selected");
            mouseDoubleClickSequence(chip);
            tryCompare(AppModel.path, "length", 1);
            compare(names(testModel.inputs("rotate-pdf")), "r1.pdf r2.pdf");
        }

        function test_emptySearchChips() {
            AppModel.search = "nothing like this";
            let chip = null;
            tryVerify(() => (chip = findChild(host.view, "popularChip-merge-pdf")) !== null);
            mouseClick(chip);
            compare(AppModel.search, "");
            compare(AppModel.path.length, 1);
            compare(AppModel.path[0].slug, "merge-pdf");
        }

        function test_tryAgain() {
            testModel.failLoad();
            tryVerify(() => find("loadError").visible);
            compare(find("loadErrorText").text, AppModel.loadError);
            verify(AppModel.loadError.length > 0);
            mouseClick(find("tryAgain"));
            tryVerify(() => AppModel.tools.length > 0, 5000);
            tryVerify(() => find("homeList").visible);
            verify(!find("loadError").visible);
        }

        function test_guideClosesForGood() {
            tryVerify(() => findChild(host.view, "guideStrip") !== null);
            compare(findChild(host.view, "stepText1").text.indexOf("⌘"), -1, "key names in the desktop's form");
            mouseClick(find("closeGuide"));
            verify(AppModel.guideDone);
            tryVerify(() => findChild(host.view, "guideStrip") === null);
            verify(testModel.guideDoneAtNextLaunch());
        }

        // Closed, the guide fades out where it stood while the blocks below move up into
        // its place; then it is gone.
        function test_closedGuideFadesOut() {
            let guide = null;
            tryVerify(() => (guide = findChild(host.view, "block-guide")) !== null);
            settle();
            const picks = find("block-picks");
            const from = picks.y;
            const to = from - guide.height;
            mouseClick(find("closeGuide"));
            const fades = [], moves = [];
            watch(() => {
                const going = findChild(host.view, "block-guide");
                if (going)
                    fades.push(going.opacity);
                moves.push(picks.y);
            }, () => findChild(host.view, "block-guide") === null && picks.y === to);
            verify(passedBetween(fades, 1, 0), "the guide faded: " + fades);
            verify(passedBetween(moves, from, to), "the picks moved up: " + moves);
        }

        function test_aFirstRunHidesTheGuide() {
            stage(["g1.pdf"]);
            tryVerify(() => findChild(host.view, "guideStrip") === null, 3000, "files staged: no guide");
            testModel.runningBarJob("compress-pdf");
            verify(AppModel.guideDone);
            AppModel.clearDeck();
            settle();
            verify(findChild(host.view, "guideStrip") === null);
            verify(testModel.guideDoneAtNextLaunch());
        }

        function test_openEditorHandsOverWhatItTakes() {
            stage(["doc.pdf", "pic.jpg"]);
            AppModel.group = "edit";
            const editor = cell("edit-pdf");
            const item = findChild(editor, "editorItem");
            verify(item.offered);
            compare(item.text, HomeTexts.openEditor);
            item.triggered();
            compare(testModel.editorCalls, 1);
            compare(testModel.editorSlug, "edit-pdf");
            compare(names(testModel.editorFiles), "doc.pdf");

            AppModel.clearDeck();
            AppModel.group = "ai";
            const ai = findChild(cell("summarize-pdf"), "editorItem");
            compare(ai.text, HomeTexts.openAi);
            ai.triggered();
            compare(testModel.editorCalls, 2);
            compare(testModel.editorFiles.length, 0, "nothing staged: the editor opens empty");
        }

        function shoot(name) {
            // Cards fade in one after the other; let the last one land.
            wait(1200);
            compare(Cuts.cutByAFraction(host.view), [], "texts cut with room for them in " + name);
            const image = grabImage(host.view);
            image.save(testDrops.screenshotPath(name + ".png"));
        }

        function test_screenshots_data() {
            return [{ tag: "en", french: false }, { tag: "fr", french: true }];
        }

        function test_screenshots(row) {
            host.view.destroy();
            testModel.useFrench(row.french);
            testModel.reset();
            host.view = contentView.createObject(host, { width: host.width, height: host.height });
            find("sidebar").capeAnimated = false;
            shoot(row.tag + "-empty-guide");
            stage(["Report.pdf", "Notes.pdf"]);
            shoot(row.tag + "-pdf-deck");
            testModel.reset();
            stage(["Report.pdf", "Holiday.jpg"]);
            shoot(row.tag + "-mixed-deck");
            testModel.reset();
            AppModel.search = "pdf";
            shoot(row.tag + "-search");
            AppModel.search = "nothing like this";
            shoot(row.tag + "-search-empty");
            AppModel.search = "";
            testModel.failLoad();
            shoot(row.tag + "-load-error");
        }
    }
}
