import QtQuick
import QtTest
import Lumaro.Window
import Lumaro.Tool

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

    property var view: null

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
            const item = find(name);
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

        function test_localRunToDoneSummary() {
            openLocal(["Report.pdf"]);
            compare(find("toolTitle").text, "Squeeze PDF");
            startRun();
            verify(find("statusText").visible);
            verify(find("cancelButton").visible);
            verify(!find("runButton").visible, "no second run while one works");
            testModel.report(0.5);
            tryCompare(page(), "progressFraction", 0.5);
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
            click("runAgainButton");
            compare(page().runArea, "ready");
            verify(find("runButton").visible);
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
            compare(findChild(host.view, "option-level"), null);
            click("preset-custom");
            compare(testModel.stored("preset"), "custom");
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

        // A page takes drops only when its tool takes files; the files reach the deck
        // either way.
        function test_drop_data() {
            return [{ tag: "takes files", slug: "squeeze-pdf", accepted: true },
                    { tag: "makes a file", slug: "blank-pdf", accepted: false }];
        }

        function test_drop(row) {
            testModel.openTool(row.slug, []);
            tryVerify(() => findChild(host.view, "toolView") !== null);
            settle();
            const target = find("toolView");
            const file = testDrops.makeFile("Dropped.pdf", 1);
            compare(testDrops.drop(target, target.width / 2, target.height / 2, [file]), row.accepted);
            tryVerify(() => testModel.deckNames().indexOf("Dropped.pdf") >= 0, 3000, "the files did not reach the deck");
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
        }

        function shoot(name) {
            settle();
            wait(300);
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
        }
    }
}
