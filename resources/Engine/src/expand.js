// Archive entries expanded and checked by the inflater compiled to WebAssembly
// (wasm/inflate.c), for the page's workers: expanded in JavaScript, a worker's first
// megabytes run many times slower than its later ones while the browser compiles the
// code, and an archive of small entries spends most of its run there. The page's PNG
// reader inflates picture data with it too.
import code from "lumaro:inflate.wasm";
import { adler32 } from "./inflate.js";

let compiled = null;
let instance = null;
// The bytes now copied to the start of the instance's memory: an entry's data is read
// from there, and copied again only when another expansion has put other bytes there.
let loaded = null;

// The zlib streams inflated here, for the app's tests.
let zlibStreams = 0;

// Compiled once for the worker; a worker may compile a module of any size at once.
// The page may not: it makes the instance ready first (prepareExpander).
function expander() {
    if (!instance) {
        compiled ??= new WebAssembly.Module(code);
        instance = new WebAssembly.Instance(compiled, {});
        loaded = null;
    }
    return instance.exports;
}

// Makes the instance where compiling at once is not allowed (on the page, the browser
// compiles only tiny modules so).
export async function prepareExpander() {
    if (!instance) {
        compiled ??= await WebAssembly.compile(code);
        instance = await WebAssembly.instantiate(compiled, {});
        loaded = null;
    }
}

// The instance's memory, holding at least `bytes` past its heap's start.
function memoryFor(exports, bytes) {
    const need = exports.__heap_base.value + bytes;
    const have = exports.memory.buffer.byteLength;
    if (need > have)
        exports.memory.grow(Math.ceil((need - have) / 65536));
    return new Uint8Array(exports.memory.buffer);
}

// The bytes of the entry whose data is bytes `at` to `at + entry.packed` of `source`,
// expanded (`entry.method` 8) or as stored (0), checked against the entry's size and
// CRC-32; `corrupt` makes the failure of a damaged entry. The bytes are the caller's.
export function expandEntry(source, at, entry, corrupt) {
    if (!(at >= 0 && at + entry.packed <= source.length))
        throw corrupt();
    const deflated = entry.method === 8 && entry.packed > 0;
    if (!deflated && (entry.method === 8 ? entry.size !== 0 : entry.packed !== entry.size))
        throw corrupt();
    const exports = expander();
    const base = exports.__heap_base.value;
    // The output after the source, eight-byte aligned.
    const out = base + ((source.length + 7) & ~7);
    const memory = memoryFor(exports, out - base + entry.size);
    if (loaded !== source) {
        memory.set(source, base);
        loaded = source;
    }
    let from = base + at;
    if (deflated) {
        // Room for the entry's size alone: one that would expand past it stops there.
        const length = exports.lm_inflate(from, entry.packed, out, entry.size);
        if (length !== entry.size)
            throw corrupt();
        from = out;
    }
    if (exports.lm_crc32(0, from, entry.size) >>> 0 !== entry.crc)
        throw corrupt();
    return memory.slice(from, from + entry.size);
}

// The zlib stream that `parts` (byte arrays, in order) hold, inflated: exactly `size`
// bytes, or null where its header is no zlib stream's, its deflate data is damaged, cut
// short or expands to another size, or the Adler-32 after that data is not of what it
// expands to. Bytes after the checksum are let be, as the readers of PNGs let them be.
// Inflated once: the inflater tells where the deflate data ends, so the checksum is
// looked for there alone. The bytes are the instance's memory, the caller's until the
// next expansion.
export function inflateZlib(parts, size) {
    ++zlibStreams;
    const length = parts.reduce((sum, part) => sum + part.length, 0);
    if (length < 6 || size > 0x7fffffff)
        return null;
    const exports = expander();
    const base = exports.__heap_base.value;
    const out = base + ((length + 7) & ~7);
    const memory = memoryFor(exports, out - base + size);
    loaded = null;
    let at = base;
    for (const part of parts) {
        memory.set(part, at);
        at += part.length;
    }
    const [method, flags] = [memory[base], memory[base + 1]];
    if ((method & 0x0f) !== 8 || method >> 4 > 7 || flags & 0x20 || ((method << 8) | flags) % 31 !== 0)
        return null;
    if (exports.lm_inflate(base + 2, length - 2, out, size) !== size)
        return null;
    const end = base + 2 + exports.lm_inflate_used();
    if (end + 4 > base + length)
        return null;
    const content = memory.subarray(out, out + size);
    const stored = ((memory[end] << 24) | (memory[end + 1] << 16) | (memory[end + 2] << 8) | memory[end + 3]) >>> 0;
    return stored === adler32(content) ? content : null;
}

export function inflatedZlibStreams() {
    return zlibStreams;
}

// Lets go of the instance's memory, which keeps the size of the largest entry expanded.
export function releaseExpander() {
    instance = null;
    loaded = null;
}
