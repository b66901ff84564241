import QtQuick
import QtTest
import Lumaro.Window
import Lumaro.Tool
import "../../cuts.js" as Cuts

// The tool page and the Recent page in the main window's content view, on the real
// application model and runner: a local tool run to its summary, a failure and Try
// again, Cancel by button and by keys, presets and the form, and the Recent page.
Item {
    id: host
    width: 1200
    height: 1000

    Component {
        id: contentView
        ContentView {
            toolPage: Component {
                ToolView {}
            }
            recentPage: Component {
                RecentView {}
            }
        }
    }

    Component {
        id: bareRecent
        RecentView {
            width: host.width
            height: host.height
        }
    }

    property var view: null
    property var bare: null

    TestCase {
        id: test
        name: "Tool"
        when: windowShown

        function init() {
            testModel.useFrench(false);
            testModel.reset();
            makeView(host.width);
        }

        function cleanup() {
            if (host.bare) {
                host.bare.destroy();
                host.bare = null;
                wait(0);
            }
            testModel.endRelaunch();
            testModel.reset();
            host.view.destroy();
            host.view = null;
            wait(0);
        }

        function makeView(width) {
            if (host.view)
                host.view.destroy();
            host.view = contentView.createObject(host, { width: width, height: host.height });
            find("sidebar").capeAnimated = false;
            waitForRendering(host.view);
        }

        function find(name) {
            const item = findChild(host.view, name);
            verify(item !== null, "no item " + name);
            return item;
        }

        function settle() {
            waitForRendering(host.view);
            wait(50);
        }

        function page() {
            return find("toolView").page;
        }

        function openLocal(names) {
            testModel.openTool(testModel.localSlug(), names.map(name => testDrops.makeFile(name, 2)));
            tryVerify(() => findChild(host.view, "toolView") !== null);
            tryVerify(() => page().inputs.rowCount() === names.length);
            settle();
        }

        function click(name) {
            // Laid out first: a button that just appeared may not stand in its place yet.
            settle();
            const item = find(name);
            // Scrolled into view, as the user would.
            const scroller = findChild(host.view, "toolScroller");
            if (scroller && item.visible) {
                const at = item.mapToItem(scroller.contentItem, 0, 0);
                if (at.y < scroller.contentY || at.y + item.height > scroller.contentY + scroller.height) {
                    scroller.contentY = Math.max(0, Math.min(at.y - 40, scroller.contentHeight - scroller.height));
                    settle();
                }
            }
            verify(item.visible, name + " is hidden");
            verify(item.enabled, name + " is disabled");
            mouseClick(item);
            settle();
        }

        function startRun() {
            click("runButton");
            tryVerify(() => testModel.engineRunning(), 5000, "the engine never started");
            tryCompare(page(), "runArea", "working");
        }

        // A server tool for a signed-out user: the run area asks for a sign-in instead
        // of offering a run that could only fail.
        function test_signedOutServerToolAsksToSignIn() {
            testModel.openTool("blank-pdf", []);
            tryVerify(() => findChild(host.view, "toolView") !== null);
            settle();
            compare(page().runArea, "signIn");
            verify(find("toolSignInCard").visible);
            verify(!find("toolUpdateRequiredCard").visible);
            verify(!find("runButton").visible);
        }

        function openTool(slug, files) {
            testModel.openTool(slug, files);
            tryVerify(() => findChild(host.view, "toolView") !== null && page().slug === slug);
            settle();
        }

        // The sign-in card's symbol stands beside its title, above the sentence under it,
        // whatever the language and the window's width.
        function test_signInSymbolBesideItsTitle_data() {
            return [{ tag: "English, wide", french: false, width: 1440 },
                    { tag: "English, narrow", french: false, width: 1000 },
                    { tag: "French, wide", french: true, width: 1440 },
                    { tag: "French, narrow", french: true, width: 1000 }];
        }

        function test_signInSymbolBesideItsTitle(row) {
            testModel.useFrench(row.french);
            makeView(row.width);
            openTool("summarize-pdf", [testDrops.makeFile("Paper.pdf", 2)]);
            compare(page().runArea, "signIn");
            const card = find("toolSignInCard");
            const symbol = findChild(card, "signInSymbol");
            const title = findChild(card, "signInTitle");
            const body = findChild(card, "signInBody");
            const top = item => item.mapToItem(card, 0, 0).y;
            const middle = top(symbol) + symbol.height / 2;
            verify(middle >= top(title) && middle <= top(title) + title.height / title.lineCount,
                   "the symbol's middle " + middle + " is beside no line of the title at " + top(title));
            verify(top(symbol) + symbol.height <= top(body) + 0.5,
                   "the symbol runs into the sentence: " + (top(symbol) + symbol.height) + " > " + top(body));
        }

        // The header names the tool with its tile and says where it runs.
        function test_headerShowsTileAndWhereItRuns_data() {
            return [{ tag: "on the service", slug: "blank-pdf", mode: ToolStyle.Server },
                    { tag: "AI", slug: "summarize-pdf", mode: ToolStyle.AI }];
        }

        function test_headerShowsTileAndWhereItRuns(row) {
            openTool(row.slug, []);
            compare(find("toolHeaderTile").tool.slug, row.slug);
            verify(find("toolModePill").visible);
            compare(find("toolModePill").mode, row.mode);
            verify(find("toolTitle").text.length > 0);
        }

        // The header follows the engine's list when it comes after the page opened.
        function test_headerFollowsTheEnginesList() {
            openTool("blank-pdf", []);
            compare(find("toolModePill").mode, ToolStyle.Server);
            const before = ToolStyle.engineTools;
            ToolStyle.engineTools = before.concat(["blank-pdf"]);
            compare(find("toolModePill").mode, ToolStyle.Mac);
            ToolStyle.engineTools = before;
            compare(find("toolModePill").mode, ToolStyle.Server);
        }

        // A tool of the service for a signed-out user: the card asks for a sign-in, waits
        // for the browser, and Cancel gives the sign-in up.
        function test_serverToolSignedOutSignsIn() {
            openTool("pdf-to-jpg", [testDrops.makeFile("Scan.pdf", 1)]);
            compare(page().runArea, "signIn");
            const card = find("toolSignInCard");
            verify(card.visible);
            verify(!find("runButton").visible);
            const button = findChild(card, "signInButton");
            compare(button.text, "Sign In…");
            mouseClick(button);
            settle();
            compare(testModel.browserPages, 1, "the browser did not open the sign-in page");
            compare(button.text, "Waiting for Browser…");
            const cancel = findChild(card, "cancelSignIn");
            verify(cancel.visible);
            mouseClick(cancel);
            settle();
            compare(button.text, "Sign In…");
            verify(!cancel.visible);
            compare(page().runArea, "signIn");
        }

        // Signed in, the same tool runs on the stand-in to its summary.
        function test_serverToolSignedInRunsToDone() {
            openTool("pdf-to-jpg", [testDrops.makeFile("Scan.pdf", 1)]);
            mouseClick(findChild(find("toolSignInCard"), "signInButton"));
            verify(testModel.completeSignIn(), "the stand-in refused the sign-in");
            tryCompare(page(), "runArea", "ready");
            verify(!find("toolSignInCard").visible);
            click("runButton");
            tryCompare(page(), "runArea", "done", 20000);
            compare(page().results.length, 1);
            verify(String(page().results[0]).endsWith(".jpg"), String(page().results[0]));
            compare(page().doneTitle, "Done");
        }

        // An outdated app: the card stands over the page, even over a run under way,
        // which shows again once the card goes.
        function test_updateRequiredOverEverything() {
            openLocal(["Report.pdf"]);
            startRun();
            testModel.setUpdateRequired(true);
            tryCompare(page(), "runArea", "updateRequired");
            verify(find("toolUpdateRequiredCard").visible);
            verify(!find("cancelButton").visible);
            verify(!find("statusText").visible);
            keyClick(Qt.Key_Period, Qt.ControlModifier);
            compare(page().runArea, "updateRequired");
            verify(testModel.engineRunning(), "Ctrl+Period cancelled a run whose Cancel was hidden");
            testModel.setUpdateRequired(false);
            tryCompare(page(), "runArea", "working");
            verify(find("cancelButton").visible);
        }

        // An AI tool opens its window from the page instead of running here.
        function test_aiToolOpensItsWindow() {
            openTool("summarize-pdf", [testDrops.makeFile("Paper.pdf", 1)]);
            mouseClick(findChild(find("toolSignInCard"), "signInButton"));
            verify(testModel.completeSignIn());
            tryCompare(page(), "runArea", "editorButton");
            const button = find("editorButton");
            verify(button.visible);
            compare(button.text, "Open the AI Window");
            verify(!find("runButton").visible);
            click("editorButton");
            compare(testModel.editors, ["summarize-pdf:1"]);
        }

        // More files than one run takes: the done summary runs the next ones, as many as
        // a run takes, and then the last ones.
        function test_runNextWithWaitingFiles() {
            const files = [];
            for (let i = 1; i <= 23; ++i)
                files.push(testDrops.makeFile("Part " + i + ".pdf", 1));
            testModel.openTool(testModel.localSlug(), files);
            tryVerify(() => findChild(host.view, "toolView") !== null);
            tryVerify(() => page().inputs.rowCount() === 10);
            settle();
            compare(testModel.waitingCount(testModel.localSlug()), 13);
            compare(find("overLimit").text, "Up to 10 files at once. 13 more are waiting for the next run.");
            verify(!find("addFiles").visible, "files can be added while others wait");
            verify(!find("runNextButton").visible, "run next before a run is done");
            startRun();
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            const next = find("runNextButton");
            verify(next.visible);
            compare(next.text, "Run the next 10");
            click("runNextButton");
            tryVerify(() => testModel.engineRunning(), 5000);
            compare(testModel.inputNames(testModel.localSlug())[0], "Part 11.pdf");
            compare(testModel.waitingCount(testModel.localSlug()), 3);
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            compare(find("runNextButton").text, "Run the next 3");
            compare(testModel.jobCount(), 2);
            // The summary's buttons in their order: the results, the next files, back.
            const scroller = find("toolScroller");
            scroller.contentY = Math.max(0, scroller.contentHeight - scroller.height);
            shoot("en-run-next");
            verify(find("resultButtons").y < find("runNextButton").y);
            verify(find("runNextButton").y < find("runAgainButton").y);
        }

        // A next step after a run takes its results as the next tool's files.
        function test_nextStepContinuesWithTheResults() {
            openLocal(["Report.pdf"]);
            startRun();
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            const result = decodeURIComponent(String(page().results[0]).split("/").pop());
            const rows = page().nextStepRows;
            verify(rows.rowCount() > 0, "no next step after a run");
            const slug = rows.data(rows.index(0, 0), Qt.UserRole + 1);
            verify(slug !== testModel.localSlug());
            click("nextStep-" + slug);
            tryVerify(() => testModel.pathSlug() === slug, 3000, "the next tool's page did not open");
            compare(testModel.inputNames(slug), [result]);
        }

        // The add button asks the file dialog for the tool's files, several at once when a
        // run takes several, and the picks join the inputs.
        function test_addButtonChoosesFiles_data() {
            return [{ tag: "several a run", slug: "squeeze-pdf", multiple: true },
                    { tag: "one a run", slug: "organize-pdf", multiple: false }];
        }

        function test_addButtonChoosesFiles(row) {
            openTool(row.slug, []);
            verify(find("inputArea").visible);
            verify(!find("nothingToAdd").visible);
            const picked = testDrops.makeFile("Picked.pdf", 1);
            testChooser.pick([picked]);
            click("addFiles");
            compare(testChooser.asked.multiple, row.multiple);
            compare(testChooser.asked.filters.length, 1);
            verify(testChooser.asked.filters[0].indexOf("*.pdf") >= 0, testChooser.asked.filters[0]);
            tryVerify(() => page().inputs.rowCount() === 1, 3000, "the picked file did not join the inputs");
        }

        // A tool that makes a file from its settings has nothing to add.
        function test_nothingToAdd() {
            openTool("blank-pdf", []);
            verify(find("nothingToAdd").visible);
            verify(!find("inputArea").visible);
            verify(!find("addFiles").visible);
            verify(!find("editorCardButton").visible);
        }

        // The editor card has its own button with the window symbol, also for an AI tool,
        // whose run area names the AI window instead.
        function test_editorCardButton() {
            openTool("write-letter", []);
            verify(find("nothingToAdd").visible);
            const button = find("editorCardButton");
            compare(button.text, "Open Editor…");
            const symbol = findChild(button, "brandButtonSymbol");
            verify(symbol !== null && symbol.visible, "the button shows no symbol");
            compare(symbol.name, "macwindow");
            compare(page().editorButtonText, "Open the AI Window");
            shoot("en-editor-card");
            click("editorCardButton");
            compare(testModel.editors, ["write-letter:0"]);
        }

        function test_localRunToDoneSummary() {
            openLocal(["Report.pdf"]);
            compare(find("toolTitle").text, "Squeeze PDF");
            startRun();
            verify(find("statusText").visible);
            verify(find("cancelButton").visible);
            verify(!find("runButton").visible, "no second run while one works");
            // Nothing reported yet on this machine: a bar that moves on its own and no
            // percentage; then the share done, with Cancel at the card's trailing edge.
            verify(page().indeterminate);
            verify(!find("percentText").visible);
            testModel.report(0.5);
            tryCompare(page(), "progressFraction", 0.5);
            settle();
            compare(find("percentText").text, "50%");
            verify(find("percentText").visible);
            const card = find("workingCard");
            const cancel = find("cancelButton");
            compare(cancel.mapToItem(card, cancel.width, 0).x, card.width - 14);
            // Each file's row tells its share of the run.
            tryCompare(findChild(find("input-Report.pdf"), "percent"), "text", "50%");
            compare(findChild(find("input-Report.pdf"), "statusLine").text, "Working…");
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            verify(find("doneTitle").text.length > 0);
            compare(page().results.length, 1);
            // The result lies beside its input, under a free name.
            const result = decodeURIComponent(String(page().results[0]).split("/").pop());
            verify(result.startsWith("report-small"), result);
            click("openResult");
            compare(testModel.opened, [result]);
            click("revealResult");
            compare(testModel.revealed, [result]);
            // The tool has options: the way back says so.
            compare(find("runAgainButton").text, "Run again with other settings");
            click("runAgainButton");
            compare(page().runArea, "ready");
            verify(find("runButton").visible);
        }

        // Several results: one Open for all of them, in their order, and one Show in
        // Finder beside it in an equal half that picks all of them out at once.
        function test_oneOpenPairForAllResults() {
            testModel.setOutputNames(["part-1.pdf", "part-2.pdf"]);
            openLocal(["Report.pdf"]);
            startRun();
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            compare(page().results.length, 2);
            const names = page().results.map(url => decodeURIComponent(String(url).split("/").pop()));
            settle();
            const open = find("openResult");
            const reveal = find("revealResult");
            compare(open.width, reveal.width);
            compare(open.y, reveal.y);
            click("openResult");
            compare(testModel.opened, names);
            click("revealResult");
            compare(testModel.revealed, names);
            compare(testModel.selections, 1);
            // Dragging the summary out of the window carries the first result.
            const card = find("doneCard");
            compare(card.Drag.dragType, Drag.Automatic);
            compare(card.Drag.mimeData["text/uri-list"], String(page().results[0]));
        }

        // A failed run shows its message; Try again starts a new run and the failed one
        // stays among the runs.
        function test_failureAndTryAgain() {
            openLocal(["Report.pdf"]);
            startRun();
            testModel.fail();
            tryCompare(page(), "runArea", "failed", 5000);
            // The engine's message, and the runner's word on the server when signed out.
            verify(find("failureMessage").visible);
            verify(find("failureMessage").text.startsWith("It broke."), find("failureMessage").text);
            compare(testModel.jobCount(), 1);
            click("tryAgainButton");
            tryVerify(() => testModel.engineRunning(), 5000);
            compare(page().runArea, "working");
            compare(testModel.jobCount(), 2);
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
        }

        function test_cancel_data() {
            return [{ tag: "button", keys: false }, { tag: "Ctrl+Period", keys: true }];
        }

        function test_cancel(row) {
            openLocal(["Report.pdf"]);
            startRun();
            if (row.keys)
                keyClick(Qt.Key_Period, Qt.ControlModifier);
            else
                click("cancelButton");
            tryCompare(page(), "runArea", "ready");
            tryVerify(() => !testModel.engineRunning(), 5000, "the engine's run went on");
            compare(testModel.jobCount(), 1);
            verify(find("runButton").visible);
        }

        // Ctrl+Period does nothing while no run shows Cancel; Ctrl+Return runs.
        function test_keysOnlyWhileTheirButtonsShow() {
            openLocal(["Report.pdf"]);
            // The run button shows its shortcut as the desktop writes it.
            compare(find("runHint").text, "Ctrl+Return");
            keyClick(Qt.Key_Period, Qt.ControlModifier);
            compare(testModel.jobCount(), 0);
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            tryVerify(() => testModel.engineRunning(), 5000, "Ctrl+Return did not run");
            keyClick(Qt.Key_Return, Qt.ControlModifier);
            compare(testModel.jobCount(), 1, "Ctrl+Return ran again while working");
        }

        // A preset pick is stored at once; only Custom shows the option rows; the form
        // does not take input while a run works.
        function test_presets() {
            openLocal(["Report.pdf"]);
            compare(findChild(host.view, "option-level"), null);
            click("preset-tiny");
            compare(testModel.stored("preset"), "tiny");
            verify(find("preset-tiny").on);
            verify(!find("preset-custom").on);
            compare(findChild(host.view, "option-level"), null);
            click("preset-custom");
            compare(testModel.stored("preset"), "custom");
            verify(find("preset-custom").on);
            verify(!find("preset-tiny").on);
            for (const key of ["level", "paper", "grey", "quality", "dpi", "tint", "note", "secret"])
                verify(findChild(host.view, "option-" + key) !== null, "no row " + key);
            verify(find("option-level").enabled);
            startRun();
            verify(!find("preset-tiny").enabled, "a preset can be picked while running");
            verify(!find("option-level").enabled, "the form takes input while running");
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            verify(find("option-level").enabled);
        }

        // A short choice of a small form is a column of cards: a click picks one, and
        // only the picked card is on.
        function test_choiceCards() {
            testModel.openTool("rotate-pdf", [testDrops.makeFile("Report.pdf", 1)]);
            tryVerify(() => findChild(host.view, "toolView") !== null);
            settle();
            click("choice-180");
            compare(page().values.angle, "180");
            verify(find("choice-180").on);
            verify(!find("choice-90").on);
            shoot("en-choice-cards");
        }

        // A page takes drops only when its tool takes files, and then only the local
        // files a drop carries: a web link is no input, and a refused drop adds nothing.
        function test_drop_data() {
            return [{ tag: "takes files", slug: "squeeze-pdf", accepted: true, inputs: ["Dropped.pdf"] },
                    { tag: "makes a file", slug: "blank-pdf", accepted: false, inputs: [] }];
        }

        function test_drop(row) {
            testModel.openTool(row.slug, []);
            tryVerify(() => findChild(host.view, "toolView") !== null);
            settle();
            const target = find("toolView");
            const file = testDrops.makeFile("Dropped.pdf", 1);
            const web = "https://example.com/files/web.pdf";
            compare(testDrops.drop(target, target.width / 2, target.height / 2, [web, file]), row.accepted);
            wait(100);
            compare(testModel.inputNames(row.slug), row.inputs);
            compare(testModel.deckNames().indexOf("web.pdf"), -1, "the web link reached the deck");
            if (!row.accepted)
                compare(testModel.deckNames(), [], "a refused drop added files");
        }

        // "Open" and its menu on a result of an earlier run, on the tool page and on the
        // Recent page, open that file.
        function test_openOnAnEarlierRun_data() {
            return [{ tag: "tool page", recent: false }, { tag: "Recent page", recent: true }];
        }

        function test_openOnAnEarlierRun(row) {
            openLocal(["Report.pdf"]);
            startRun();
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            const url = String(page().results[0]);
            const result = decodeURIComponent(url.split("/").pop());
            click("runAgainButton");
            if (row.recent) {
                testModel.showRecent();
                tryVerify(() => findChild(host.view, "recentView") !== null);
            }
            settle();
            tryVerify(() => findChild(host.view, "jobOpen") !== null && findChild(host.view, "jobOpen").visible);
            click("jobOpen");
            compare(testModel.opened, [result]);
            click("jobReveal");
            compare(testModel.revealed, [result]);
            // The row's menu offers the same two.
            const output = find("jobOutput");
            mouseClick(output, 4, output.height / 2, Qt.RightButton);
            const menu = output.menu;
            tryVerify(() => menu.opened);
            const items = [menu.itemAt(0), menu.itemAt(1)];
            compare(items.map(item => item.objectName), ["jobMenuOpen", "jobMenuReveal"]);
            items[0].triggered();
            compare(testModel.opened, [result, result]);
            menu.close();
            // The whole row is what leaves the window when dragged.
            compare(output.Drag.dragType, Drag.Automatic);
            compare(output.Drag.mimeData["text/uri-list"], url);
        }

        // The layout's breakpoints read the padded column, 28 in from each side.
        function test_layoutFollowsThePaddedColumn_data() {
            return [{ tag: "wide", width: 1200 }, { tag: "near the breakpoint", width: 1010 },
                    { tag: "narrow", width: 900 }];
        }

        function test_layoutFollowsThePaddedColumn(row) {
            makeView(row.width);
            openLocal(["Report.pdf"]);
            const view = find("toolView");
            compare(page().width, view.width - 56);
            compare(page().twoColumns, view.width - 56 >= 760);
            const options = find("optionsCard");
            compare(options.mapToItem(view, 0, 0).x + options.width, view.width - 28);
            // A title with room beside it is never cut short.
            verify(!find("toolTitle").truncated, "the title is cut: " + find("toolTitle").width);
        }

        // Under the heading: the form, what an editor or AI window does instead, or that
        // there is nothing to set; then where the run goes, for a tool run from here.
        function test_optionsCardBodies_data() {
            return [{ tag: "nothing to set", slug: "blank-pdf", body: "nothingToSet", heading: "Options",
                      text: "Nothing to set for Blank PDF. It uses the best settings for these files.", footer: true },
                    { tag: "AI", slug: "summarize-pdf", body: "explanation", heading: "How it works",
                      text: "Opens a window with the files on the left. Your files stay on this computer: only their text goes to the AI, and nothing is kept. What you save goes to Downloads.",
                      footer: false },
                    { tag: "form", slug: "squeeze-pdf", body: "form", heading: "Options", text: "", footer: true }];
        }

        function test_optionsCardBodies(row) {
            openTool(row.slug, []);
            compare(page().optionsBody, row.body);
            compare(find("optionsHeading").text, row.heading);
            compare(find("optionsText").visible, row.text.length > 0);
            if (row.text.length > 0)
                compare(find("optionsText").text, row.text);
            compare(find("whereItRuns").visible, row.footer);
            if (row.footer)
                verify(find("whereItRunsText").text.length > 0);
            compare(find("presetsBlock").visible, row.body === "form");
            shoot("en-options-" + row.slug);
        }

        // A number field shows the value as it is kept, with its unit beside it; a
        // password keeps showing its value, masked, when its row comes back.
        function test_numberAndPasswordFields() {
            openLocal(["Report.pdf"]);
            click("preset-custom");
            const number = findChild(find("option-dpi"), "numberField");
            compare(number.text, "150");
            compare(number.width, 90);
            compare(findChild(find("option-dpi"), "numberUnit").text, "px");
            const label = findChild(find("option-dpi"), "optionLabel");
            verify(Math.abs(label.mapToItem(null, 0, label.height / 2).y - number.mapToItem(null, 0, number.height / 2).y) < 2,
                   "the label and its field are not on one line");
            number.forceActiveFocus();
            number.cursorPosition = number.text.length;
            keyClick(Qt.Key_A);
            compare(page().values.dpi, "150");
            compare(number.text, "150");
            keyClick(Qt.Key_2);
            compare(page().values.dpi, "1502");
            compare(number.text, "1502");
            const secret = findChild(find("option-secret"), "passwordField");
            secret.forceActiveFocus();
            keyClick(Qt.Key_S);
            keyClick(Qt.Key_E);
            compare(page().values.secret, "se");
            click("preset-tiny");
            click("preset-custom");
            const again = findChild(find("option-secret"), "passwordField");
            compare(again.text, "se");
            compare(again.echoMode, TextInput.Password);
            // The range's value stands beside its label.
            const value = findChild(find("option-quality"), "rangeValue");
            const rangeLabel = findChild(find("option-quality"), "optionLabel");
            verify(Math.abs(value.mapToItem(null, 0, value.height / 2).y - rangeLabel.mapToItem(null, 0, rangeLabel.height / 2).y) < 2);
            compare(value.text, "80 %");
            // The next tests start from the tool's default preset.
            click("preset-small");
        }

        // A run that made nothing and kept nothing does not claim files were saved.
        function test_doneWithNothingMade() {
            testModel.setOutputNames([]);
            openLocal(["Report.pdf"]);
            startRun();
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            compare(find("doneSubtitle").text, "No new file.");
            verify(!find("resultButtons").visible, "buttons for results that do not exist");
            shoot("en-done-nothing");
        }

        // A card scrolled up under the top bar is cut at the page's edge with everything
        // it draws: its dashed outline neither shows over the top bar nor stays there.
        function test_scrolledOutlineStaysInThePage() {
            openLocal(["Report.pdf"]);
            const scroller = find("toolScroller");
            const zone = find("addFiles");
            const top = scroller.mapToItem(host.view, 0, 0);
            const above = grabImage(host.view);
            // The drop zone half under the page's top edge, then past it.
            for (const share of [0.5, 1.5]) {
                scroller.contentY = zone.mapToItem(scroller.contentItem, 0, 0).y + zone.height * share;
                settle();
                const scrolled = grabImage(host.view);
                let changed = 0;
                for (let y = 0; y < top.y; ++y) {
                    for (let x = top.x; x < top.x + scroller.width; ++x) {
                        if (!Qt.colorEqual(scrolled.pixel(x, y), above.pixel(x, y)))
                            ++changed;
                    }
                }
                compare(changed, 0, "pixels over the page's top edge changed with the drop zone at " + share);
            }
        }

        // Once a file is done its bar shows the result's share of the original: 4,000
        // bytes made into 1,000 fill a quarter of it, in green.
        function test_fileBarShowsTheResultsShare() {
            const report = testModel.makeSizedFile("Quarter.pdf", 4000);
            openTool(testModel.localSlug(), [report]);
            startRun();
            testModel.report(0.2);
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            const row = find("input-Quarter.pdf");
            const track = findChild(row, "barTrack");
            const fill = findChild(row, "barFill");
            compare(findChild(row, "statusLine").text, "4 KB →");
            tryVerify(() => Math.abs(fill.width - track.width / 4) < 0.5, 2000,
                      "the bar is " + fill.width + " of " + track.width);
            compare(fill.color, Color.success);
        }

        // compress-pdf on a good and a damaged PDF: the run goes on without the damaged
        // one, the done card measures the good file alone and says one file didn't work,
        // and the run, among the earlier runs once the page is ready again, carries the
        // orange mark and says so too.
        function test_doneWithADamagedFile_data() {
            return [{ tag: "en", french: false, failures: "1 file didn't work", title: "75% lighter" },
                    { tag: "fr", french: true, failures: "1 fichier n’a pas fonctionné", title: "75 % plus léger" }];
        }

        function test_doneWithADamagedFile(row) {
            testModel.useFrench(row.french);
            testModel.runHere("compress-pdf");
            testModel.setDamaged(["Damaged.pdf"]);
            const good = testModel.makeSizedFile("Good.pdf", 4000);
            const damaged = testModel.makeSizedFile("Damaged.pdf", 3000);
            openTool("compress-pdf", [good, damaged]);
            startRun();
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            compare(find("doneTitle").text, row.title);
            if (!row.french)
                compare(find("doneSubtitle").text, "4 KB → 1 KB. Saved next to the originals.");
            compare(find("doneFailures").text, row.failures);
            verify(find("doneFailures").visible);
            compare(find("input-Damaged.pdf").status, "failed");
            compare(find("input-Good.pdf").status, "done");
            shoot(row.tag + "-done-damaged");

            click("runAgainButton");
            tryCompare(page(), "runArea", "ready");
            const earlier = find("earlierRuns").visible ? find("earlierRuns") : find("earlierRunsBelow");
            let job = null;
            tryVerify(() => (job = findChild(earlier, "jobRow")) !== null && job.visible);
            compare(findChild(job, "jobFailures").text, row.failures);
            verify(findChild(job, "jobFailures").visible);
            compare(findChild(job, "jobMark").name, "exclamationmark.triangle.fill");
            compare(findChild(job, "jobMark").color, ToolLook.orange);
            shoot(row.tag + "-earlier-damaged");
        }

        // The cards at the largest and the smallest window, in both languages: nothing to
        // set, an AI tool, an editor, a form with units, and a run that made nothing.
        function test_cardScreenshots_data() {
            return [{ tag: "en-1440x900", french: false, width: 1440, height: 900 },
                    { tag: "fr-1440x900", french: true, width: 1440, height: 900 },
                    { tag: "en-1000x640", french: false, width: 1000, height: 640 },
                    { tag: "fr-1000x640", french: true, width: 1000, height: 640 }];
        }

        function test_cardScreenshots(row) {
            testModel.useFrench(row.french);
            const width = host.width;
            const height = host.height;
            host.width = row.width;
            host.height = row.height;
            host.view.destroy();
            host.view = contentView.createObject(host, { width: row.width, height: row.height });
            find("sidebar").capeAnimated = false;
            for (const slug of ["blank-pdf", "summarize-pdf", "edit-pdf"]) {
                openTool(slug, slug === "blank-pdf" ? [] : [testDrops.makeFile("Paper.pdf", 2)]);
                shoot("toolpage-" + row.tag + "-" + slug);
            }
            openLocal(["Report.pdf", "Notes.pdf"]);
            click("preset-custom");
            const scroller = find("toolScroller");
            const dpi = find("option-dpi");
            scroller.contentY = Math.max(0, Math.min(dpi.mapToItem(scroller.contentItem, 0, 0).y - 200,
                                                     scroller.contentHeight - scroller.height));
            shoot("toolpage-" + row.tag + "-units");
            scroller.contentY = 0;
            click("preset-small");
            testModel.setOutputNames([]);
            startRun();
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            shoot("toolpage-" + row.tag + "-done-nothing");
            host.width = width;
            host.height = height;
        }

        // The runs come back after a relaunch; Clear History removes them for good.
        function test_recentAfterRelaunch() {
            openLocal(["Report.pdf"]);
            startRun();
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            compare(testModel.relaunch(), 1);
            host.bare = bareRecent.createObject(host);
            const recent = host.bare;
            waitForRendering(recent);
            const card = findChild(recent, "recentRun-" + testModel.localSlug());
            verify(card !== null, "the run did not come back");
            const title = findChild(card, "recentTitle");
            verify(!title.truncated, "\"" + title.text + "\" cut to " + title.width + " of " + title.implicitWidth);
            verify(findChild(recent, "jobOutput") !== null, "the run's result is not listed");
            const clear = findChild(recent, "clearHistory");
            verify(clear.visible);
            mouseClick(clear);
            tryVerify(() => findChild(recent, "recentEmpty").visible);
            host.bare.destroy();
            host.bare = null;
            wait(0);
            compare(testModel.relaunch(), 0, "cleared runs came back");
            testModel.endRelaunch();
        }

        // Where the card is too narrow for the whole tool name, the name gives way: the
        // start time and the arrow stay inside the card's header.
        function test_recentHeaderKeepsItsArrowInside() {
            openLocal(["Report.pdf"]);
            startRun();
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            compare(testModel.relaunch(), 1);
            host.bare = bareRecent.createObject(host);
            host.bare.width = 250;
            waitForRendering(host.bare);
            const card = findChild(host.bare, "recentRun-" + testModel.localSlug());
            const header = findChild(card, "recentOpen");
            const arrow = findChild(header, "recentArrow");
            const right = arrow.mapToItem(header, arrow.width, 0).x;
            verify(right <= header.width, "the arrow ends at " + right + " in a header " + header.width + " wide");
            host.bare.destroy();
            host.bare = null;
            wait(0);
            testModel.endRelaunch();
        }

        function test_recentListsRuns() {
            testModel.showRecent();
            tryVerify(() => findChild(host.view, "recentView") !== null);
            settle();
            verify(find("recentEmpty").visible);
            testModel.openTool(testModel.localSlug(), [testDrops.makeFile("Report.pdf", 2)]);
            tryVerify(() => findChild(host.view, "toolView") !== null);
            settle();
            startRun();
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            testModel.showRecent();
            tryVerify(() => findChild(host.view, "recentView") !== null);
            settle();
            verify(!find("recentEmpty").visible);
            tryVerify(() => findChild(host.view, "recentRun-" + testModel.localSlug()) !== null);
            click("clearHistory");
            tryVerify(() => find("recentEmpty").visible);
            // The tool just used is offered again, and with no files staged its chip
            // opens its page.
            const chip = "recentChip-" + testModel.localSlug();
            verify(find(chip).visible);
            testModel.clearDeck();
            click(chip);
            tryVerify(() => testModel.pathSlug() === testModel.localSlug(), 3000, "the chip did not open the tool");
        }

        // The Recent page's column grows to a readable width at most, from the page's
        // leading edge.
        function test_recentColumnWidth_data() {
            return [{ tag: "wide", width: 1200, column: 844 }, { tag: "narrow", width: 700, column: 644 }];
        }

        function test_recentColumnWidth(row) {
            host.bare = bareRecent.createObject(host);
            host.bare.width = row.width;
            waitForRendering(host.bare);
            const column = findChild(host.bare, "recentColumn");
            compare(column.width, row.column);
            compare(column.x, 28);
        }

        function shoot(name) {
            settle();
            wait(300);
            compare(Cuts.cutByAFraction(host.view), [], "texts cut with room for them in " + name);
            const image = grabImage(host.view);
            image.save(testDrops.screenshotPath(name + ".png"));
        }

        function test_screenshots_data() {
            return [{ tag: "en", french: false }, { tag: "fr", french: true }];
        }

        function test_screenshots(row) {
            testModel.useFrench(row.french);
            testModel.showRecent();
            makeView(host.width);
            shoot(row.tag + "-recent-empty");
            openLocal(["Report.pdf", "Notes.pdf"]);
            shoot(row.tag + "-two-columns");
            click("preset-custom");
            shoot(row.tag + "-form");
            startRun();
            testModel.report(0.4);
            shoot(row.tag + "-working");
            testModel.fail();
            tryCompare(page(), "runArea", "failed", 5000);
            shoot(row.tag + "-failed");
            click("tryAgainButton");
            tryVerify(() => testModel.engineRunning(), 5000);
            testModel.finish();
            tryCompare(page(), "runArea", "done", 5000);
            shoot(row.tag + "-done");
            // The result buttons share their row in equal halves, each label inside its
            // button, at the narrower right column too.
            const open = find("openResult");
            const reveal = find("revealResult");
            verify(Math.abs(open.width - reveal.width) < 1, open.width + " beside " + reveal.width);
            for (const button of [open, reveal]) {
                const label = findChild(button, "softButtonLabel");
                verify(label.contentWidth <= button.availableWidth + 0.5 && !label.truncated,
                       "\"" + label.text + "\" needs " + label.contentWidth + " in " + button.availableWidth);
            }
            // The end of the page: the result buttons and the next steps.
            const scroller = find("toolScroller");
            scroller.contentY = Math.max(0, scroller.contentHeight - scroller.height);
            shoot(row.tag + "-done-end");
            makeView(900);
            tryVerify(() => findChild(host.view, "toolView") !== null);
            shoot(row.tag + "-one-column");
            testModel.showRecent();
            tryVerify(() => findChild(host.view, "recentView") !== null);
            shoot(row.tag + "-recent-full");
            makeView(host.width);
            testModel.openTool("blank-pdf", []);
            tryVerify(() => findChild(host.view, "toolView") !== null);
            tryCompare(page(), "runArea", "signIn");
            settle();
            shoot(row.tag + "-sign-in");
            testModel.setUpdateRequired(true);
            tryCompare(page(), "runArea", "updateRequired");
            settle();
            // Both buttons stay inside the side column, in French too.
            const download = findChild(host.view, "downloadFromWebsite");
            const runArea = findChild(host.view, "runArea");
            verify(download !== null && runArea !== null);
            verify(download.mapToItem(runArea, download.width, 0).x <= runArea.width,
                   "the download button runs past the column");
            shoot(row.tag + "-update-required");
        }
    }
}
