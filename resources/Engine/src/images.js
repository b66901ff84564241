// Reading images: what the browser reads itself, and HEIF and TIFF, which it does not.
import UTIF from "utif";
import { needsColourConversion } from "./colours.js";
import { Failure, fail, readEngineFile } from "./io.js";
import { isExif, jpegSegments } from "./jpeg.js";
import { inWorker } from "./workers.js";

function ascii(bytes, from, length) {
    return String.fromCharCode(...bytes.subarray(from, from + length));
}

// Whether a GIF holds more than one picture.
function gifIsAnimated(bytes) {
    let at = 13;
    if (bytes[10] & 0x80)
        at += 3 * (2 << (bytes[10] & 7));
    let pictures = 0;
    const skipBlocks = () => {
        while (at < bytes.length && bytes[at] !== 0)
            at += bytes[at] + 1;
        at += 1;
    };
    while (at < bytes.length) {
        const kind = bytes[at];
        if (kind === 0x2c) {
            if (++pictures > 1)
                return true;
            const flags = bytes[at + 9];
            at += 10;
            if (flags & 0x80)
                at += 3 * (2 << (flags & 7));
            at += 1; // the LZW code size
            skipBlocks();
        } else if (kind === 0x21) {
            at += 2;
            skipBlocks();
        } else {
            break; // the end, or something a reader stops at too
        }
    }
    return false;
}

// Whether a WebP is an animation (its extended header says so, or it has frames).
function webpIsAnimated(bytes) {
    for (let at = 12; at + 8 <= bytes.length;) {
        const kind = ascii(bytes, at, 4);
        const size = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) | (bytes[at + 7] << 24);
        if (kind === "VP8X" && at + 8 < bytes.length && bytes[at + 8] & 0x02)
            return true;
        if (kind === "ANIM" || kind === "ANMF")
            return true;
        if (size < 0)
            return false;
        at += 8 + size + (size & 1);
    }
    return false;
}

// Whether the image is an animation, of which a still result could only keep the
// first frame.
export function isAnimated(bytes) {
    if (bytes.length >= 13 && ascii(bytes, 0, 6).startsWith("GIF8"))
        return gifIsAnimated(bytes);
    if (bytes.length >= 16 && ascii(bytes, 0, 4) === "RIFF" && ascii(bytes, 8, 4) === "WEBP")
        return webpIsAnimated(bytes);
    return false;
}

// The brands of an ISO media file's "ftyp" box: the major one first.
function brands(bytes) {
    if (bytes.length < 16 || ascii(bytes, 4, 4) !== "ftyp")
        return [];
    const size = Math.min(bytes.length, ((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]) >>> 0);
    const found = [ascii(bytes, 8, 4)];
    for (let at = 16; at + 4 <= size; at += 4)
        found.push(ascii(bytes, at, 4));
    return found;
}

// AVIF shares HEIF's container; the browser reads it itself.
function isAvif(bytes) {
    return brands(bytes).some((brand) => brand === "avif" || brand === "avis");
}

function isHeif(bytes) {
    return !isAvif(bytes)
        && brands(bytes).some((brand) => ["heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"].includes(brand));
}

function isTiff(bytes) {
    const head = ascii(bytes, 0, 4);
    return head === "II*\0" || head === "MM\0*";
}

// The kinds the browser reads, by their first bytes.
function browserReads(bytes) {
    const head = ascii(bytes, 0, 12);
    return (bytes[0] === 0xff && bytes[1] === 0xd8) || head.startsWith("\x89PNG") || head.startsWith("GIF8")
        || (head.startsWith("RIFF") && head.slice(8) === "WEBP") || head.startsWith("BM")
        || head.startsWith("\0\0\x01\0") || isAvif(bytes);
}

async function decodeHeif(bytes, file) {
    const wasmBinary = await readEngineFile("libheif.wasm");
    const worker = new Worker("heif-worker.js");
    try {
        const answer = await new Promise((resolve) => {
            worker.onmessage = ({ data }) => resolve(data);
            worker.onerror = () => resolve({ ok: false, broken: true });
            worker.postMessage({ wasmBinary, bytes });
        });
        if (answer.broken)
            throw fail("engine");
        if (!answer.ok)
            throw fail("corrupt", file);
        return new ImageData(answer.data, answer.width, answer.height);
    } finally {
        worker.terminate();
    }
}

// The compressions of TIFF read here: none, LZW, JPEG (old and new), Deflate, PackBits.
const tiffCompressions = new Set([1, 5, 6, 7, 8, 32773]);

function decodeTiff(bytes, file) {
    // The reader takes the bytes from the start of their buffer.
    const own = bytes.slice().buffer;
    let pages;
    try {
        pages = UTIF.decode(own);
    } catch (error) {
        throw fail("corrupt", file);
    }
    const page = pages.find((ifd) => ifd.t256 && ifd.t257);
    if (!page)
        throw fail("corrupt", file);
    if (!tiffCompressions.has(page.t259 ? page.t259[0] : 1))
        throw fail("unsupportedImage", file);
    try {
        UTIF.decodeImage(own, page, pages);
        const rgba = UTIF.toRGBA8(page);
        if (!page.width || !page.height || rgba.length !== page.width * page.height * 4)
            throw fail("corrupt", file);
        return new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), page.width, page.height);
    } catch (error) {
        throw error.code ? error : fail("corrupt", file);
    }
}

// Any image the tools take, ready to draw. A file whose kind is known but that does
// not decode is damaged; one of a kind read nowhere here says so instead.
export async function imageBitmap(bytes, file) {
    let source;
    if (isHeif(bytes))
        source = await decodeHeif(bytes, file);
    else if (isTiff(bytes))
        source = decodeTiff(bytes, file);
    else if (browserReads(bytes))
        source = new Blob([bytes]);
    else
        throw fail("unsupportedImage", file);
    try {
        return await createImageBitmap(source);
    } catch (error) {
        throw fail("corrupt", file);
    }
}

// The chunks of a PNG, each as { type, at, length } with `at` at its data; stops at a
// chunk that runs past the end.
function* pngChunks(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    for (let at = 8; at + 8 <= bytes.length;) {
        const length = view.getUint32(at);
        if (at + 12 + length > bytes.length)
            return;
        yield { type: ascii(bytes, at + 4, 4), at: at + 8, length };
        at += 12 + length;
    }
}

// Whether the browser's decoded picture of `bytes` can go to the encoder as it is,
// without being drawn on a canvas first: a JPEG or PNG without an Exif block (whose
// orientation a drawing applies and the decoded samples do not), which for an output
// without transparency (`opaqueOutput`) has none either: a JPEG, or a PNG whose colour
// type has no alpha and that marks no colour transparent (tRNS).
function encodesAsDecoded(bytes, opaqueOutput) {
    if (bytes[0] === 0xff && bytes[1] === 0xd8) {
        for (const segment of jpegSegments(bytes)) {
            if (isExif(bytes, segment))
                return false;
        }
        return true;
    }
    if (!ascii(bytes, 0, 4).startsWith("\x89PNG") || bytes.length < 33 || ascii(bytes, 12, 4) !== "IHDR")
        return false;
    if (opaqueOutput && bytes[25] !== 0 && bytes[25] !== 2)
        return false;
    for (const chunk of pngChunks(bytes)) {
        if (chunk.type === "eXIf" || (opaqueOutput && chunk.type === "tRNS"))
            return false;
        if (chunk.type === "IEND")
            return true;
    }
    return false;
}

// Any image the tools take, written as `type` by a picture worker. What the browser
// reads goes to the worker as it is, for it to decode there; HEIF and TIFF are
// decoded here and handed over drawn. A worker that cannot read the picture names
// the input `file`. `bytes` are handed over when they fill their buffer: the caller
// reads them no more.
export async function encodeImage(bytes, type, quality, file) {
    let args;
    let transfer;
    const drawn = !encodesAsDecoded(bytes, type === "image/jpeg");
    if (isHeif(bytes) || isTiff(bytes)) {
        const bitmap = await imageBitmap(bytes, file);
        args = { bitmap, type, quality, drawn: true };
        transfer = [bitmap];
    } else if (browserReads(bytes)) {
        const own = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
        args = { bytes: own.buffer, type, quality, convertColours: needsColourConversion(bytes), drawn };
        transfer = [own.buffer];
    } else {
        throw fail("unsupportedImage", file);
    }
    try {
        return new Uint8Array(await inWorker("encode", args, transfer));
    } catch (error) {
        throw error instanceof Failure && error.file === undefined && error.code === "corrupt" ? fail("corrupt", file) : error;
    }
}
