// Reading a job's inputs through the engine's schemes and saving its outputs through
// the bridge.

export class Cancelled extends Error {
    constructor() {
        super("cancelled");
    }
}

// A failure the user is told about by its code (see the runner's messages), and
// the input it is about when it is one input's fault (a damaged file, a password).
export class Failure extends Error {
    constructor(code, file) {
        super(code);
        this.code = code;
        this.file = file;
    }
}

export function fail(code, file) {
    return new Failure(code, file);
}

// The text a run rejects with. The app reads "code" or "code@input" as a failure code
// (and the input it names); anything else counts as a fault of this page. Only the
// error's kind goes out for those: a library's message may quote the user's own text
// (a watermark, a password, a file's content), and the rejection ends up in a report.
export function rejection(error, slug) {
    if (error instanceof Failure)
        return Number.isSafeInteger(error.file) && error.file >= 0 ? `${error.code}@${error.file}` : error.code;
    const kind = error && typeof error.name === "string" && /^[A-Za-z]{1,40}$/.test(error.name) ? error.name : "Thrown";
    return `${kind} in ${slug}`;
}

function inputUrl(job, index) {
    return `lmin://job/${encodeURIComponent(job.id)}/${index}`;
}

function request(url, index, responseType) {
    return new Promise((resolve, reject) => {
        const xhr = new XMLHttpRequest();
        xhr.open("GET", url);
        xhr.responseType = responseType;
        xhr.onload = () => {
            if (xhr.status === 200 || (xhr.status === 0 && xhr.response !== null))
                resolve(xhr.response);
            else
                reject(fail("unreadable", index));
        };
        xhr.onerror = () => reject(fail("unreadable", index));
        xhr.send();
    });
}

// An input whole, or bytes `range[0]` to `range[1]` (excluded) of it. The span goes
// in the address: the app answers it with those bytes alone. A whole input comes as a
// blob, which the browser fills without the page, and is then read once, at its
// size: read straight into an array, it is gathered in pieces and copied, which takes
// twice the page's memory and more than twice the time.
export async function readInput(job, index, range) {
    if (range) {
        const span = `${inputUrl(job, index)}?from=${range[0]}&to=${range[1]}`;
        return new Uint8Array(await request(span, index, "arraybuffer"));
    }
    const blob = await request(inputUrl(job, index), index, "blob");
    try {
        return new Uint8Array(await blob.arrayBuffer());
    } catch (error) {
        throw fail("unreadable", index);
    }
}

// The input's size in bytes, as the app finds it on disk.
export async function inputSize(job, index) {
    const size = Number(await request(`${inputUrl(job, index)}?size`, index, "text"));
    if (!Number.isSafeInteger(size) || size < 0)
        throw fail("unreadable", index);
    return size;
}

// Bytes `from` to `to` (excluded) of an input; a read that comes back short means
// the input changed or could not be read whole.
export async function readRange(job, index, from, to) {
    if (to <= from)
        return new Uint8Array(0);
    const bytes = await readInput(job, index, [from, to]);
    if (bytes.length !== to - from)
        throw fail("unreadable", index);
    return bytes;
}

// The engine's own files (wasm), which fetch() cannot read here.
export function readEngineFile(path) {
    return new Promise((resolve, reject) => {
        const xhr = new XMLHttpRequest();
        xhr.open("GET", path);
        xhr.responseType = "arraybuffer";
        xhr.onload = () => resolve(new Uint8Array(xhr.response));
        xhr.onerror = () => reject(fail("engine"));
        xhr.send();
    });
}

// A streaming writer's small chunks are gathered into parts of this size before they
// are handed to the browser: a blob made of thousands of small chunks takes the app
// several times as long to save as one made of a few large parts.
const partSize = 4 << 20;

// A streaming writer hands its output to the app in pieces of about this size, so an
// output of any size never sits whole in memory. Tests make it small.
export const limits = { pieceSize: 64 << 20 };

async function post(job, index, blob) {
    await new Promise((resolve, reject) => {
        const xhr = new XMLHttpRequest();
        xhr.open("POST", `lmout://job/${encodeURIComponent(job.id)}/${index}`);
        xhr.onload = () => (xhr.status === 200 || xhr.status === 0 ? resolve() : reject(fail("writeFailed")));
        xhr.onerror = () => reject(fail("writeFailed"));
        xhr.send(blob);
    });
}

// The app takes an output, or a piece of one, as a download named after the job, the
// output and the piece; the promise settles once the app has it on disk.
async function saveAs(name, blob) {
    if (!(await window.lm.save(name, blob)))
        throw fail("writeFailed");
}

async function save(job, index, blob) {
    if (window.lm.bodyWrites)
        await post(job, index, blob);
    else
        await saveAs(`${job.id}.${index}`, blob);
}

// Stages of parts that were released, for the next: memory the page has held before
// is written much faster than memory new to it.
const stages = [];

function takeStage(size) {
    const at = stages.findIndex((stage) => stage.length === size);
    return at >= 0 ? stages.splice(at, 1)[0] : new Uint8Array(size);
}

function giveStage(stage) {
    if (stage && stages.length < 2)
        stages.push(stage);
}

// Bytes as they come, gathered into blob parts of `size` (small chunks are copied
// into a stage until a part is full). Blobs hold copies: nothing given is kept.
export class Parts {
    constructor(size = partSize) {
        this.size = size;
        this.blobs = [];
        this.sealed = 0;
        this.stage = null;
        this.staged = 0;
    }

    get length() {
        return this.sealed + this.staged;
    }

    add(bytes) {
        if (bytes.length >= this.size) {
            this.seal();
            this.blobs.push(new Blob([bytes]));
            this.sealed += bytes.length;
            return;
        }
        if (this.staged + bytes.length > this.size)
            this.seal();
        this.stage ??= takeStage(this.size);
        this.stage.set(bytes, this.staged);
        this.staged += bytes.length;
    }

    // All the bytes so far as one blob; the parts hold none of them after.
    take() {
        this.seal();
        const blob = new Blob(this.blobs);
        this.blobs = [];
        this.sealed = 0;
        return blob;
    }

    // Gives the stage back for the next parts to use.
    release() {
        giveStage(this.stage);
        this.stage = null;
        this.staged = 0;
    }

    seal() {
        if (this.staged) {
            this.blobs.push(new Blob([this.stage.subarray(0, this.staged)]));
            this.sealed += this.staged;
        }
        this.staged = 0;
    }
}

// One output, saved in pieces as its bytes come and ended when closed. Each piece is
// saved before the next is started, so at most about one piece is held.
export class Output {
    constructor(job, index, isCancelled) {
        this.job = job;
        this.index = index;
        this.isCancelled = isCancelled;
        this.parts = new Parts(Math.min(partSize, limits.pieceSize));
        this.pieces = 0;
    }

    // Whether pieces go to the app as they come; a single POST takes an output whole.
    get streams() {
        return !window.lm.bodyWrites;
    }

    async write(bytes) {
        if (this.isCancelled())
            throw new Cancelled();
        this.parts.add(bytes);
        if (this.streams && this.parts.length >= limits.pieceSize) {
            await saveAs(`${this.job.id}.${this.index}.${this.pieces}`, this.parts.take());
            this.pieces += 1;
        }
    }

    async close() {
        if (this.isCancelled())
            throw new Cancelled();
        const blob = this.parts.take();
        this.parts.release();
        await save(this.job, this.index, blob);
    }
}

// Small outputs in a row go to the app together, up to this many or this many bytes:
// each save is a round trip through the app that costs about as much as saving a
// small file, and every blob the page makes costs a call into the browser.
export const bundleLimits = { count: 256, bytes: 16 << 20 };

function sizeOf(bytes) {
    return bytes instanceof Blob ? bytes.size : bytes.length;
}

// Outputs `first` onwards of the job, `items` (bytes or blobs), saved as one download:
// the size of each in 8 bytes, least significant first, then each in turn.
async function saveBundle(job, first, items, isCancelled) {
    if (isCancelled())
        throw new Cancelled();
    const header = new DataView(new ArrayBuffer(8 * items.length));
    items.forEach((item, k) => {
        const size = sizeOf(item);
        header.setUint32(8 * k, size % 0x100000000, true);
        header.setUint32(8 * k + 4, Math.floor(size / 0x100000000), true);
    });
    let blob;
    if (items.some((item) => item instanceof Blob)) {
        blob = new Blob([header, ...items]);
    } else {
        // Gathered into a few large parts first: a blob of hundreds of small parts
        // takes the browser many times as long to make.
        const parts = new Parts();
        parts.add(new Uint8Array(header.buffer));
        for (const item of items)
            parts.add(item);
        blob = parts.take();
        parts.release();
    }
    await saveAs(`${job.id}.${first}+${items.length}`, blob);
}

// Outputs on their way to the app while the page makes the next: saving one takes the
// app a while whatever its size, and the page need not wait for it. At most `count`
// saves holding `bytes` in all are under way; `add` waits for the oldest until there is
// room, and `finish` for all. A failed save fails the one that waits for it.
export class Saves {
    constructor(count = 4, bytes = 64 << 20) {
        this.count = count;
        this.bytes = bytes;
        this.pending = [];
        this.held = 0;
        this.bundle = null;
    }

    // Saves output `index` of `job`, `bytes` (bytes or a blob). Outputs given in the
    // order of their indexes are gathered into bundles (see bundleLimits), which go
    // once full, when an output does not follow, and at `finish`.
    async output(job, index, bytes, isCancelled) {
        if (isCancelled())
            throw new Cancelled();
        const size = sizeOf(bytes);
        const bundle = this.bundle;
        if (bundle && (bundle.job !== job || bundle.first + bundle.items.length !== index))
            await this.flush();
        // A web engine that takes a POST, or a socket for bytes, has no round trip to
        // spare.
        const direct = window.lm.bodyWrites || size >= bundleLimits.bytes
            || (!(bytes instanceof Blob) && (await hasSink(job)));
        if (direct) {
            await this.add(size, writeOutput(job, index, bytes, isCancelled));
            return;
        }
        this.bundle ??= { job, first: index, items: [], size: 0, isCancelled };
        this.bundle.items.push(bytes);
        this.bundle.size += size;
        if (this.bundle.items.length >= bundleLimits.count || this.bundle.size >= bundleLimits.bytes)
            await this.flush();
    }

    async flush() {
        const bundle = this.bundle;
        if (!bundle)
            return;
        this.bundle = null;
        const { job, first, items, size, isCancelled } = bundle;
        await this.add(size, items.length === 1 ? writeOutput(job, first, items[0], isCancelled)
            : saveBundle(job, first, items, isCancelled));
    }

    // `saving`: the promise of a save of `size` bytes.
    async add(size, saving) {
        // Kept as a value until waited for, so a failure is never left unheard.
        const outcome = saving.then(() => null, (error) => error ?? fail("writeFailed"));
        this.pending.push({ size, outcome });
        this.held += size;
        while (this.pending.length > this.count || (this.pending.length > 1 && this.held > this.bytes))
            await this.takeOldest();
    }

    async finish() {
        await this.flush();
        while (this.pending.length)
            await this.takeOldest();
    }

    async takeOldest() {
        const { size, outcome } = this.pending.shift();
        const error = await outcome;
        this.held -= size;
        if (error)
            throw error;
    }
}

// `bytes`: the output's bytes, or a Blob of them.
export async function writeOutput(job, index, bytes, isCancelled) {
    if (isCancelled())
        throw new Cancelled();
    if (await sendOutput(job, index, bytes))
        return;
    await save(job, index, bytes instanceof Blob ? bytes : new Blob([bytes]));
}

// The app's socket for a job's whole outputs (at the job's `sink`, opened with its
// `sinkToken`), which takes them far faster than downloads, and from a worker as well
// as from the page. Each output goes as "put <index> <size>", then its bytes; the app
// answers "ok <index>" once the output is on disk, or "no <index>".
class Sink {
    constructor(address, token) {
        this.waiting = new Map(); // index → { resolve, reject }
        this.socket = null;
        this.opened = new Promise((resolve) => {
            let socket;
            try {
                // The token goes as the one subprotocol offered, never in the address.
                socket = new WebSocket(address, [token]);
            } catch {
                resolve(false);
                return;
            }
            socket.binaryType = "arraybuffer";
            // A socket that neither opens nor fails in this time is given up on.
            const timer = setTimeout(() => {
                resolve(false);
                socket.close();
            }, openWithinMs);
            socket.onopen = () => {
                clearTimeout(timer);
                this.socket = socket;
                resolve(true);
            };
            socket.onmessage = (event) => {
                const [word, number] = String(event.data).split(" ");
                const index = Number(number);
                const waiter = this.waiting.get(index);
                if (!waiter)
                    return;
                this.waiting.delete(index);
                if (word === "ok")
                    waiter.resolve();
                else
                    waiter.reject(fail(answerFailures[word] ?? "writeFailed"));
            };
            // A socket refused before it opens reports an error and may never close.
            socket.onerror = socket.onclose = () => {
                clearTimeout(timer);
                resolve(false);
                // Kept for the rest of the run, so that its outputs go as downloads
                // at once rather than each trying a new socket.
                this.socket = null;
                for (const waiter of this.waiting.values())
                    waiter.reject(fail("writeFailed"));
                this.waiting.clear();
            };
        });
    }

    // Sends output `index`, `bytes` (a view of them), which may be reused once this
    // returns; resolves once the app has it on disk. False, and nothing sent, when the
    // socket could not be opened.
    async put(index, bytes) {
        return this.exchange(index, () => [`put ${index} ${bytes.byteLength}`, bytes]);
    }

    // Sends outputs `first` onwards, `items` (bytes), as one message: the size of each in
    // 8 bytes, least significant first, then each in turn. As put.
    async putMany(first, items) {
        return this.exchange(first, () => {
            const size = items.reduce((sum, item) => sum + item.length, 8 * items.length);
            const message = new Uint8Array(size);
            const header = new DataView(message.buffer);
            let at = 8 * items.length;
            items.forEach((item, k) => {
                header.setUint32(8 * k, item.length, true);
                message.set(item, at);
                at += item.length;
            });
            return [`puts ${first} ${items.length} ${size}`, message];
        });
    }

    // Has the app copy entries that input `input` holds as they are (see copyEntries),
    // `items`, as one message; resolves once all are outputs. As put.
    async copyMany(input, items) {
        return this.exchange(items[0].output, () => {
            const fields = ["output", "header", "limit", "size", "crc"];
            const message = new DataView(new ArrayBuffer(8 * fields.length * items.length));
            items.forEach((item, k) => fields.forEach((field, f) => {
                const at = 8 * (fields.length * k + f);
                message.setUint32(at, item[field] % 0x100000000, true);
                message.setUint32(at + 4, Math.floor(item[field] / 0x100000000), true);
            }));
            return [`copies ${input} ${items.length} ${message.byteLength}`, message.buffer];
        });
    }

    // Sends a message's announcement and then its bytes, both made by `message()` once
    // the socket is known to be open, and waits for the app's answer under `key`;
    // false, and nothing sent, when the socket is not open or `key` is already awaited.
    async exchange(key, message) {
        if (!(await this.opened) || !this.socket || this.waiting.has(key))
            return false;
        const [text, bytes] = message();
        const answered = new Promise((resolve, reject) => this.waiting.set(key, { resolve, reject }));
        // The socket keeps a copy of what it is given.
        this.socket.send(text);
        this.socket.send(bytes);
        await answered;
        return true;
    }

    close() {
        this.socket?.close();
    }
}

// The app's answers other than "ok", by the failure each means: an output it did not
// take, an entry that is not what the archive's directory says, an input it could not
// read.
const answerFailures = { no: "writeFailed", bad: "corrupt", unread: "unreadable" };

const openWithinMs = 5000;

// One socket per job, kept while its run goes on.
const sinks = new Map();
// Jobs whose sockets were closed: a worker may still be sending for one whose run
// ended (a cancelled run's entry expanding late), and that is no longer wanted.
const ended = new Set();

function sinkOf(job) {
    if (typeof job.sink !== "string" || typeof job.sinkToken !== "string" || typeof WebSocket !== "function"
        || ended.has(job.sink))
        return null;
    let sink = sinks.get(job.sink);
    if (!sink) {
        sink = new Sink(job.sink, job.sinkToken);
        sinks.set(job.sink, sink);
    }
    return sink;
}

// Sends outputs `first` onwards of `job`, `items` (bytes), to the app over the job's
// socket in one message; false as for sendOutput.
export async function sendOutputs(job, first, items) {
    const sink = sinkOf(job);
    return sink !== null && sink.putMany(first, items);
}

// Has the app make entries that input `index` of `job` holds as they are (stored) its
// outputs, read from the input there rather than through the page: `items`, each an
// output's index, where its entry's local header starts, where its data must end, its
// size and its CRC-32, which the app checks. False when the job has no socket.
export async function copyEntries(job, index, items) {
    const sink = sinkOf(job);
    return sink !== null && sink.copyMany(index, items);
}

// Whether the job's outputs can go over its socket.
export async function hasSink(job) {
    const sink = sinkOf(job);
    return sink !== null && (await sink.opened) && sink.socket !== null;
}

// Sends output `index` of `job`, its bytes, to the app over the job's socket; false
// when the job has none or it cannot be opened, and the output must then be saved.
// A blob is never sent: its bytes are already with the browser, which saves them as
// a download without the page, where the socket would read them back first.
export async function sendOutput(job, index, bytes) {
    if (bytes instanceof Blob)
        return false;
    const sink = sinkOf(job);
    return sink !== null && sink.put(index, bytes);
}

// Closes the job's socket once its run has ended; the sockets of other jobs, which
// may be running here still, stay open.
export function closeSink(job) {
    if (typeof job?.sink !== "string")
        return;
    sinks.get(job.sink)?.close();
    sinks.delete(job.sink);
    ended.add(job.sink);
}

export function progress(job, file, files, frac) {
    window.lm.postMessage({ kind: "progress", id: job.id, file, files, frac });
}

export function baseName(name) {
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(0, dot) : name;
}
