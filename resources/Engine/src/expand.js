// Archive entries expanded and checked by the inflater compiled to WebAssembly
// (wasm/inflate.c), for the page's workers: expanded in JavaScript, a worker's first
// megabytes run many times slower than its later ones while the browser compiles the
// code, and an archive of small entries spends most of its run there.
import code from "lumaro:inflate.wasm";

let compiled = null;
let instance = null;
// The bytes now copied to the start of the instance's memory: an entry's data is read
// from there, and copied again only when another expansion has put other bytes there.
let loaded = null;

// Compiled once for the worker; a worker may compile a module of any size at once.
function expander() {
    if (!instance) {
        compiled ??= new WebAssembly.Module(code);
        instance = new WebAssembly.Instance(compiled, {});
        loaded = null;
    }
    return instance.exports;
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

// Lets go of the instance's memory, which keeps the size of the largest entry expanded.
export function releaseExpander() {
    instance = null;
    loaded = null;
}
