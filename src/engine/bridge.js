// Injected into every engine page when its document is created, after Qt's
// qwebchannel.js. Gives the page `window.lm`, which queues calls until the web
// channel is up, so a page may post "ready" as early as it likes.
(function () {
    "use strict";
    var bridge = null;
    var queue = [];
    var saves = {};

    function call(name, args) {
        if (bridge)
            bridge[name].apply(bridge, args);
        else
            queue.push([name, args]);
    }

    function whenConnected(work) {
        if (bridge)
            work();
        else
            queue.push([work]);
    }

    function connect() {
        if (!(window.qt && window.qt.webChannelTransport)) {
            setTimeout(connect, 0);
            return;
        }
        new QWebChannel(window.qt.webChannelTransport, function (channel) {
            bridge = channel.objects.lm;
            bridge.saved.connect(function (url, ok) {
                var answer = saves[url];
                if (answer) {
                    delete saves[url];
                    answer(ok);
                }
            });
            var waiting = queue;
            queue = [];
            waiting.forEach(function (entry) {
                if (typeof entry[0] === "function")
                    entry[0]();
                else
                    call(entry[0], entry[1]);
            });
        });
    }

    // The web engine drops, without a word, a frame's download once that frame has
    // started ten within a second. Each frame that starts downloads keeps the same
    // count here, so a save never asks a frame that would drop it: it goes to another
    // frame of this page (a hidden one, made when every frame is busy).
    var burstLimit = 10;
    var burstReset = 1100; // ms; the web engine's second, with room to spare
    var launchers = [];

    function launcher(doc) {
        return { doc: doc, count: 0, start: 0 };
    }

    function takeLauncher() {
        if (!launchers.length)
            launchers.push(launcher(document));
        var now = performance.now();
        for (var i = 0; i < launchers.length; ++i) {
            var l = launchers[i];
            if (l.count === 0) {
                l.start = now;
                l.count = 1;
                return l;
            }
            if (l.count < burstLimit) {
                l.count += 1;
                return l;
            }
            if (now - l.start > burstReset) {
                l.start = now;
                l.count = 1;
                return l;
            }
        }
        var frame = document.createElement("iframe");
        frame.style.display = "none";
        document.documentElement.appendChild(frame);
        var made = launcher(frame.contentDocument);
        made.start = now;
        made.count = 1;
        launchers.push(made);
        return made;
    }

    var lm = {
        // Whether outputs may be sent as one POST to "lmout" instead of saved.
        bodyWrites: @BODY_WRITES@,
        postMessage: function (message) { call("postMessage", [message]); },
        finish: function (id, ok, value) { call("finish", [id, ok, value]); },
        // Saves `blob` as a download named `name` ("<job id>.<output index>");
        // resolves to whether the app has it on disk, whole.
        save: function (name, blob) {
            return new Promise(function (resolve) {
                whenConnected(function () {
                    var url = URL.createObjectURL(blob);
                    saves[url] = function (ok) {
                        URL.revokeObjectURL(url);
                        resolve(ok);
                    };
                    var link = takeLauncher().doc.createElement("a");
                    link.href = url;
                    link.download = name;
                    link.click();
                });
            });
        }
    };
    Object.freeze(lm);
    Object.defineProperty(window, "lm", { value: lm, writable: false, configurable: false });
    connect();
})();
