// Reading a job's inputs and writing its outputs through the engine's schemes and
// bridge.

export class Cancelled extends Error {
    constructor() {
        super("cancelled");
    }
}

// A failure the user is told about by its code (see the runner's messages).
export function fail(code) {
    return new Error(code);
}

export function readInput(job, index, range) {
    return new Promise((resolve, reject) => {
        const xhr = new XMLHttpRequest();
        xhr.open("GET", `lmin://job/${encodeURIComponent(job.id)}/${index}`);
        xhr.responseType = "arraybuffer";
        if (range)
            xhr.setRequestHeader("Range", `bytes=${range[0]}-${range[1] - 1}`);
        xhr.onload = () => {
            if (xhr.status === 200 || xhr.status === 206 || (xhr.status === 0 && xhr.response))
                resolve(new Uint8Array(xhr.response));
            else
                reject(fail("unreadable"));
        };
        xhr.onerror = () => reject(fail("unreadable"));
        xhr.send();
    });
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


const base64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const base64Table = new Uint8Array(64);
for (let i = 0; i < 64; ++i)
    base64Table[i] = base64Chars.charCodeAt(i);
// Two output characters for each 12 bits, written as one 16-bit store (little-endian).
const base64Pairs = new Uint16Array(4096);
for (let i = 0; i < 4096; ++i)
    base64Pairs[i] = base64Table[i >> 6] | (base64Table[i & 63] << 8);
const asciiDecoder = new TextDecoder();

// btoa() over a binary string runs at a few MB/s; this runs at memory speed.
function base64(bytes) {
    const n = bytes.length;
    const whole = n - (n % 3);
    const out = new Uint8Array(Math.ceil(n / 3) * 4);
    const out16 = new Uint16Array(out.buffer, 0, out.length >> 1);
    let j = 0;
    for (let i = 0; i < whole; i += 3) {
        const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out16[j++] = base64Pairs[v >> 12];
        out16[j++] = base64Pairs[v & 4095];
    }
    let k = j * 2;
    if (n - whole === 1) {
        const v = bytes[whole] << 16;
        out[k++] = base64Table[v >> 18];
        out[k++] = base64Table[(v >> 12) & 63];
        out[k++] = 61;
        out[k++] = 61;
    } else if (n - whole === 2) {
        const v = (bytes[whole] << 16) | (bytes[whole + 1] << 8);
        out[k++] = base64Table[v >> 18];
        out[k++] = base64Table[(v >> 12) & 63];
        out[k++] = base64Table[(v >> 6) & 63];
        out[k++] = 61;
    }
    return asciiDecoder.decode(out);
}

const pieceSize = 4 << 20;
const window_ = 3;

// One output, written in pieces as its bytes come; at most a few pieces are on their
// way at once, so a large output is never held whole.
export class Output {
    constructor(job, index, isCancelled) {
        this.job = job;
        this.index = index;
        this.isCancelled = isCancelled;
        this.seq = 0;
        this.buffer = [];
        this.buffered = 0;
        this.inFlight = [];
        this.failed = false;
    }

    async write(bytes) {
        this.buffer.push(bytes);
        this.buffered += bytes.length;
        while (this.buffered >= pieceSize)
            await this.send(this.take(pieceSize), false);
    }

    async close() {
        await this.send(this.take(this.buffered), true);
        await Promise.all(this.inFlight);
        if (this.failed)
            throw fail("writeFailed");
    }

    take(count) {
        const piece = new Uint8Array(count);
        let filled = 0;
        while (filled < count) {
            const head = this.buffer[0];
            const part = Math.min(head.length, count - filled);
            piece.set(head.subarray(0, part), filled);
            filled += part;
            if (part === head.length)
                this.buffer.shift();
            else
                this.buffer[0] = head.subarray(part);
        }
        this.buffered -= count;
        return piece;
    }

    async send(piece, last) {
        if (this.isCancelled())
            throw new Cancelled();
        while (this.inFlight.length >= window_)
            await this.inFlight.shift();
        if (this.failed)
            throw fail("writeFailed");
        const sent = window.lm.write(this.job.id, this.index, this.seq++, base64(piece), last).then((ok) => {
            if (!ok)
                this.failed = true;
        });
        this.inFlight.push(sent);
    }
}

export async function writeOutput(job, index, bytes, isCancelled) {
    if (window.lm.bodyWrites) {
        await new Promise((resolve, reject) => {
            const xhr = new XMLHttpRequest();
            xhr.open("POST", `lmout://job/${encodeURIComponent(job.id)}/${index}`);
            xhr.onload = () => (xhr.status === 200 || xhr.status === 0 ? resolve() : reject(fail("writeFailed")));
            xhr.onerror = () => reject(fail("writeFailed"));
            xhr.send(bytes);
        });
        return;
    }
    const out = new Output(job, index, isCancelled);
    await out.write(bytes);
    await out.close();
}

export function progress(job, file, files, frac) {
    window.lm.postMessage({ kind: "progress", id: job.id, file, files, frac });
}

export function baseName(name) {
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(0, dot) : name;
}
