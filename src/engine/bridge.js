// Injected into every engine page when its document is created, after Qt's
// qwebchannel.js. Gives the page `window.lm`, which queues calls until the web
// channel is up, so a page may post "ready" as early as it likes.
(function () {
    "use strict";
    var bridge = null;
    var queue = [];
    var acks = {};

    function call(name, args) {
        if (bridge)
            bridge[name].apply(bridge, args);
        else
            queue.push([name, args]);
    }

    function connect() {
        if (!(window.qt && window.qt.webChannelTransport)) {
            setTimeout(connect, 0);
            return;
        }
        new QWebChannel(window.qt.webChannelTransport, function (channel) {
            bridge = channel.objects.lm;
            bridge.written.connect(function (id, index, seq, ok) {
                var key = id + "/" + index + "/" + seq;
                var ack = acks[key];
                if (ack) {
                    delete acks[key];
                    ack(ok);
                }
            });
            var waiting = queue;
            queue = [];
            waiting.forEach(function (entry) { call(entry[0], entry[1]); });
        });
    }

    var lm = {
        // Whether outputs may be sent as one POST to "lmout" instead of in pieces.
        bodyWrites: @BODY_WRITES@,
        postMessage: function (message) { call("postMessage", [message]); },
        finish: function (id, ok, value) { call("finish", [id, ok, value]); },
        // Sends one base64 piece of an output; resolves to whether it reached the disk.
        write: function (id, index, seq, data, last) {
            return new Promise(function (resolve) {
                acks[id + "/" + index + "/" + seq] = resolve;
                call("write", [id, index, seq, data, !!last]);
            });
        }
    };
    Object.freeze(lm);
    Object.defineProperty(window, "lm", { value: lm, writable: false, configurable: false });
    connect();
})();
