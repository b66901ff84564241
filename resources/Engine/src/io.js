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

export function readInput(job, index, range) {
    return new Promise((resolve, reject) => {
        const xhr = new XMLHttpRequest();
        xhr.open("GET", `lmin://job/${encodeURIComponent(job.id)}/${index}`);
        xhr.responseType = "arraybuffer";
        if (range)
            xhr.setRequestHeader("Range", `bytes=${range[0]}-${range[1] - 1}`);
        xhr.onload = () => {
            if (!(xhr.status === 200 || xhr.status === 206 || (xhr.status === 0 && xhr.response))) {
                reject(fail("unreadable", index));
                return;
            }
            const bytes = new Uint8Array(xhr.response);
            // The browser answers a range from its first byte, but may run on past its
            // end; an answer of the whole file holds the range at its place.
            if (range)
                resolve(xhr.status === 206 ? bytes.subarray(0, range[1] - range[0]) : bytes.subarray(range[0], range[1]));
            else
                resolve(bytes);
        };
        xhr.onerror = () => reject(fail("unreadable", index));
        xhr.send();
    });
}

// The input's size, from the answer to a read of its first byte ("bytes 0-0/size");
// an empty file answers with the whole (empty) file.
export function inputSize(job, index) {
    return new Promise((resolve, reject) => {
        const xhr = new XMLHttpRequest();
        xhr.open("GET", `lmin://job/${encodeURIComponent(job.id)}/${index}`);
        xhr.responseType = "arraybuffer";
        xhr.setRequestHeader("Range", "bytes=0-0");
        xhr.onload = () => {
            const total = /\/(\d+)\s*$/.exec(xhr.getResponseHeader("Content-Range") || "");
            if (xhr.status === 206 && total)
                resolve(Number(total[1]));
            else if (xhr.status === 200)
                resolve(xhr.response.byteLength);
            else
                reject(fail("unreadable", index));
        };
        xhr.onerror = () => reject(fail("unreadable", index));
        xhr.send();
    });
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

// Bytes are handed to the browser in parts of about this size as they come, so a
// streaming writer's small chunks are copied once and not kept in the page.
const partSize = 16 << 20;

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

// One output, saved in pieces as its bytes come and ended when closed. Each piece is
// saved before the next is started, so at most about one piece is held.
export class Output {
    constructor(job, index, isCancelled) {
        this.job = job;
        this.index = index;
        this.isCancelled = isCancelled;
        this.parts = [];
        this.partsSize = 0;
        this.pending = [];
        this.pendingSize = 0;
        this.pieces = 0;
    }

    // Whether pieces go to the app as they come; a single POST takes an output whole.
    get streams() {
        return !window.lm.bodyWrites;
    }

    async write(bytes) {
        if (this.isCancelled())
            throw new Cancelled();
        this.pending.push(bytes);
        this.pendingSize += bytes.length;
        if (this.pendingSize >= Math.min(partSize, limits.pieceSize))
            this.seal();
        if (this.streams && this.partsSize >= limits.pieceSize) {
            await saveAs(`${this.job.id}.${this.index}.${this.pieces}`, this.takeParts());
            this.pieces += 1;
        }
    }

    async close() {
        if (this.isCancelled())
            throw new Cancelled();
        this.seal();
        await save(this.job, this.index, this.takeParts());
    }

    // The sealed parts as one blob; the output holds none of them after.
    takeParts() {
        const blob = new Blob(this.parts);
        this.parts = [];
        this.partsSize = 0;
        return blob;
    }

    seal() {
        if (this.pending.length) {
            this.parts.push(new Blob(this.pending));
            this.partsSize += this.pendingSize;
        }
        this.pending = [];
        this.pendingSize = 0;
    }
}

// `bytes`: the output's bytes, or a Blob of them.
export async function writeOutput(job, index, bytes, isCancelled) {
    if (isCancelled())
        throw new Cancelled();
    await save(job, index, new Blob([bytes]));
}

export function progress(job, file, files, frac) {
    window.lm.postMessage({ kind: "progress", id: job.id, file, files, frac });
}

export function baseName(name) {
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(0, dot) : name;
}
