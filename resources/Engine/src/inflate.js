// Expanding one deflated zip entry with the browser's own inflater, on the page or in
// a worker; and the checksums of zip entries and zlib streams.
import { inflateSync } from "fflate";
import { Cancelled, Failure } from "./io.js";

// Compressed data goes to the inflater in parts this small: one part cannot expand to
// more than about a thousand times itself, so an entry that expands past its declared
// size is stopped before that costs memory.
const inflatePart = 32 << 10;

// CRC-32 tables for eight bytes at a time: the table of one byte, then of that byte
// followed by one to seven zero bytes.
const crcTables = (() => {
    const tables = new Uint32Array(8 * 256);
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k)
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        tables[n] = c;
    }
    for (let n = 0; n < 256; ++n) {
        for (let t = 1; t < 8; ++t)
            tables[t * 256 + n] = tables[(t - 1) * 256 + n] >>> 8 ^ tables[tables[(t - 1) * 256 + n] & 0xff];
    }
    return tables;
})();

// The CRC-32 of `bytes` following bytes whose CRC-32 was `crc`.
export function crc32(crc, bytes) {
    const t = crcTables;
    let c = ~crc;
    let i = 0;
    const whole = bytes.length - (bytes.length % 8);
    for (; i < whole; i += 8) {
        const low = c ^ (bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | bytes[i + 3] << 24);
        c = t[1792 + (low & 0xff)] ^ t[1536 + (low >>> 8 & 0xff)] ^ t[1280 + (low >>> 16 & 0xff)] ^ t[1024 + (low >>> 24)]
            ^ t[768 + bytes[i + 4]] ^ t[512 + bytes[i + 5]] ^ t[256 + bytes[i + 6]] ^ t[bytes[i + 7]];
    }
    for (; i < bytes.length; ++i)
        c = t[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return ~c >>> 0;
}

// The Adler-32 of `bytes`, as a zlib stream ends with it.
export function adler32(bytes) {
    let a = 1;
    let b = 0;
    for (let i = 0; i < bytes.length;) {
        // Reduced at least every 5552 bytes, as zlib does: the sums stay below 2^32.
        const end = Math.min(i + 5552, bytes.length);
        for (; i < end; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return ((b << 16) | a) >>> 0;
}

function littleEndian32(value) {
    return [value & 0xff, (value >>> 8) & 0xff, (value >>> 16) & 0xff, (value >>> 24) & 0xff];
}

// Expands `entry` (its `size` and `crc` as its directory says) from its compressed
// `pieces`, an async iterable of byte arrays, handing what comes out to `write` (which
// may return a promise to wait for). `corrupt` makes the failure of a damaged entry.
//
// A zip entry's data is a raw deflate stream, which the browser takes only wrapped as
// zlib or gzip data; gzip's wrapping ends with the CRC-32 and the length of what it
// holds, which are the directory's own, so the inflater itself checks what comes out
// against the directory, and a damaged entry or one that is not what it says fails.
export async function inflateInto(pieces, entry, write, corrupt) {
    const inflater = new DecompressionStream("gzip");
    const writer = inflater.writable.getWriter();
    const reader = inflater.readable.getReader();
    let written = 0;
    const drain = (async () => {
        for (;;) {
            const { done, value } = await reader.read();
            if (done)
                return;
            written += value.length;
            if (written > entry.size)
                throw corrupt();
            await write(value);
        }
    })();
    // A step of the writing side, given up when the reading side failed: nothing
    // reads the inflater then, and the step would wait for ever.
    const step = (promise) => Promise.race([promise, drain.then(() => promise)]);
    try {
        // A gzip header: deflated data, no name, no time, from an unknown system.
        await step(writer.write(new Uint8Array([0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff])));
        for await (const piece of pieces) {
            for (let part = 0; part < piece.length; part += inflatePart)
                await step(writer.write(piece.subarray(part, part + inflatePart)));
        }
        const trailer = [...littleEndian32(entry.crc), ...littleEndian32(entry.size % 2 ** 32)];
        await step(writer.write(new Uint8Array(trailer)));
        await step(writer.close());
        await drain;
    } catch (error) {
        reader.cancel().catch(() => {});
        writer.abort().catch(() => {});
        drain.catch(() => {});
        if (error instanceof Failure || error instanceof Cancelled)
            throw error;
        // The inflater's own failures: data that is no deflate stream, or that does not
        // end where the directory says, or expands to other bytes than it says.
        throw corrupt();
    }
    if (written !== entry.size)
        throw corrupt();
}

// A small entry's bytes from its compressed `packed` (all of them, in memory),
// checked against the directory's size and CRC-32; `corrupt` makes the failure of a
// damaged entry. `entry.method`: 8 deflated, 0 stored.
export function expandSmall(packed, entry, corrupt) {
    let bytes;
    if (entry.method === 8 && entry.packed > 0) {
        try {
            // A byte of room more than the entry's size shows one that expands past it.
            bytes = inflateSync(packed, { out: new Uint8Array(entry.size + 1) });
        } catch {
            throw corrupt();
        }
    } else if (entry.method === 8 ? entry.size === 0 : entry.packed === entry.size) {
        bytes = packed.slice();
    } else {
        throw corrupt();
    }
    if (bytes.length !== entry.size || crc32(0, bytes) !== entry.crc)
        throw corrupt();
    return bytes;
}

// Where the data of the zip entry whose local header starts at `entry.header` begins,
// read from `bytes`, the archive's bytes from `from` on. The entry's data must end by
// `entry.limit`, where the next entry's header or the directory starts: an archive
// whose entries share bytes expands the same bytes again and again, which only a bomb
// does. `corrupt` makes the failure of a damaged archive.
export function localData(bytes, from, entry, corrupt) {
    if (!(entry.header + 30 <= entry.limit) || entry.header < from || entry.header + 30 - from > bytes.length)
        throw corrupt();
    const view = new DataView(bytes.buffer, bytes.byteOffset + entry.header - from, 30);
    if (view.getUint32(0, true) !== 0x04034b50)
        throw corrupt();
    const start = entry.header + 30 + view.getUint16(26, true) + view.getUint16(28, true);
    if (!(start + entry.packed <= entry.limit))
        throw corrupt();
    return start;
}
