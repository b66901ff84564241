pragma Singleton
import QtQuick

// A stand-in for the application model with the fields and operations the window
// uses, recording the calls it gets: for what the real model cannot be brought to in
// a view test (session states, an update on offer, drags of cards). The window's flows
// run on the real model in tests/ui/window/mainwindow.
QtObject {
    id: model

    property var tools: []
    property int section: 0
    property var path: []
    property string search: ""
    property string group: "all"
    property var selected: null
    property bool profileOpen: false
    property var staged: []
    property var previousDeck: null
    property bool paletteShown: false
    property var inputs: ({})
    property var deckTools: tools
    property bool deckIsMixed: false
    property var calls: []

    readonly property var deck: path.length > 0 ? (inputs[path[path.length - 1].slug] ?? []) : staged

    property QtObject session: QtObject {
        property int state: 0
        property var me: null
        property int signIns: 0
        property int signOuts: 0
        function signIn() { signIns += 1 }
        function signOut() { signOuts += 1 }
    }
    property QtObject updater: QtObject {
        property var available: null
    }

    function record(name, value) { calls = calls.concat([{ name: name, value: value }]) }
    function reset() {
        tools = []; section = 0; path = []; search = ""; group = "all"; selected = null; profileOpen = false;
        staged = []; previousDeck = null; inputs = ({}); deckIsMixed = false; calls = [];
        session.state = 0; session.me = null; session.signIns = 0; session.signOuts = 0; updater.available = null;
    }
    function setDeck(list) {
        if (path.length > 0) {
            const copy = Object.assign({}, inputs);
            copy[path[path.length - 1].slug] = list;
            inputs = copy;
        } else {
            staged = list;
        }
    }
    function addFiles(urls) { record("addFiles", urls); staged = urls }
    function addToDeck(urls) { record("addToDeck", urls); setDeck(deck.concat(urls)) }
    function removeFromDeck(url) { record("removeFromDeck", url); setDeck(deck.filter(u => String(u) !== String(url))) }
    function moveInDeck(from, to) {
        record("moveInDeck", [from, to]);
        const list = deck.slice();
        if (from < 0 || to < 0 || from >= list.length || to >= list.length || from === to)
            return;
        const item = list.splice(from, 1)[0];
        list.splice(to, 0, item);
        setDeck(list);
    }
    function clearDeck() { record("clearDeck", null); setDeck([]) }
    function backToOriginals() { record("backToOriginals", null); if (previousDeck) { staged = previousDeck; previousDeck = null } }
    function openPanel() { record("openPanel", null) }
    function chooseForTool(tool) { record("chooseForTool", tool.slug) }
    function openToolPage(tool) { record("openToolPage", tool.slug); path = [tool] }
    function orderMatters(tool) { return tool !== null && tool.maxFiles >= 2 && tool.slug.indexOf("merge") >= 0 }
    function fillInputsFromDeck(tool) { record("fillInputsFromDeck", tool.slug) }
    function searchTools(query, list) {
        const q = query.trim().toLowerCase();
        return q.length === 0 ? [] : list.filter(t => t.name.toLowerCase().indexOf(q) >= 0);
    }
}
