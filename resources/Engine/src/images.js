// Reading images: what the browser reads itself, and HEIF and TIFF, which it does not.
import { PDFImage, PngEmbedder } from "pdf-lib";
import UTIF from "utif";
import { needsColourConversion } from "./colours.js";
import { prepareExpander, releaseExpander } from "./expand.js";
import { Failure, fail, readEngineFile } from "./io.js";
import { isExif, jpegFrame, jpegIsWhole, jpegOrientation, jpegSegments } from "./jpeg.js";
import { readPng } from "./png.js";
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

// Whether a PNG is an animation: its acTL chunk, before the picture's data, counts
// more than one frame.
function pngIsAnimated(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    for (const chunk of pngChunks(bytes)) {
        if (chunk.type === "acTL" && chunk.length >= 4)
            return view.getUint32(chunk.at) > 1;
        if (chunk.type === "IDAT")
            return false;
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
    if (isPng(bytes))
        return pngIsAnimated(bytes);
    return false;
}

function isPng(bytes) {
    return bytes.length >= 8 && ascii(bytes, 0, 8) === "\x89PNG\r\n\x1a\n";
}

function isJpeg(bytes) {
    return bytes[0] === 0xff && bytes[1] === 0xd8;
}

// Whether a PNG holds frames of an animation (fdAT chunks), of which the browser shows
// the first even when there is only one.
function pngHasFrames(bytes) {
    for (const chunk of pngChunks(bytes)) {
        if (chunk.type === "fdAT")
            return true;
    }
    return false;
}

// Places a picture { png } of pdfPictures in the PDF writer's `doc`, read here (the
// writer's own reader reads neither checksums nor every interlaced picture whole) and
// handed to the writer's PNG embedding as its reader hands over what it reads.
export async function embedPng(doc, picture) {
    await prepareExpander();
    let read;
    try {
        read = readPng(picture.png);
    } finally {
        // A large picture's memory is not kept for the page's next run.
        releaseExpander();
    }
    if (!read)
        throw new Error("damaged PNG");
    const embedder = new PngEmbedder({ rgbChannel: read.rgb, alphaChannel: read.alpha, bitsPerComponent: 8,
        width: read.width, height: read.height });
    const image = PDFImage.of(doc.context.nextRef(), doc, embedder);
    await image.embed();
    return image;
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

function tag(ifd, number, otherwise) {
    const value = ifd[`t${number}`];
    return value ? value[0] : otherwise;
}

// The TIFF reader's JPEG decoder turns three components from YCbCr to RGB unless the
// data says otherwise, as a JPEG file's Adobe block can. A TIFF whose JPEG data holds
// RGB as it is says so in its own tags; for it, the data gets that block.
let jpegHoldsRgb = false;
const adobeRgb = new Uint8Array([0xff, 0xee, 0, 14, 0x41, 0x64, 0x6f, 0x62, 0x65, 0, 100, 0, 0, 0, 0, 0]);
const parseJpeg = UTIF.JpegDecoder.prototype.parse;
UTIF.JpegDecoder.prototype.parse = function (data) {
    if (!jpegHoldsRgb || data[0] !== 0xff || data[1] !== 0xd8)
        return parseJpeg.call(this, data);
    const marked = new Uint8Array(data.length + adobeRgb.length);
    marked.set(data.subarray(0, 2));
    marked.set(adobeRgb, 2);
    marked.set(data.subarray(2), 2 + adobeRgb.length);
    return parseJpeg.call(this, marked);
};

// The samples of a page of 32-bit floating-point samples (0 to 1), as 8-bit RGBA.
// Rows written with the floating-point predictor hold each sample's bytes apart, most
// significant first, and differences of them along the row.
function floatPage(page) {
    const { width, height } = page;
    const channels = tag(page, 277, 1);
    const predictor = tag(page, 317, 1);
    const rowBytes = width * channels * 4;
    const data = page.data;
    if (tag(page, 258, 0) !== 32 || channels < 1 || channels > 4 || data.length < rowBytes * height
        || (predictor !== 1 && predictor !== 3) || (predictor === 3 && page.t322))
        return null;
    const samples = new Float32Array(width * height * channels);
    const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
    const row = new Uint8Array(rowBytes);
    const rowView = new DataView(row.buffer);
    const perRow = width * channels;
    for (let y = 0; y < height; ++y) {
        const from = y * rowBytes;
        if (predictor === 3) {
            const sums = data.slice(from, from + rowBytes);
            for (let i = channels; i < rowBytes; ++i)
                sums[i] = (sums[i] + sums[i - channels]) & 0xff;
            for (let i = 0; i < perRow; ++i) {
                for (let b = 0; b < 4; ++b)
                    row[i * 4 + b] = sums[b * perRow + i];
            }
            for (let i = 0; i < perRow; ++i)
                samples[y * perRow + i] = rowView.getFloat32(i * 4, false);
        } else {
            for (let i = 0; i < perRow; ++i)
                samples[y * perRow + i] = view.getFloat32(from + i * 4, page.isLE);
        }
    }
    const photometric = tag(page, 262, channels >= 3 ? 2 : 1);
    if (photometric > 2 || (photometric === 2 && channels < 3))
        return null;
    const rgba = new Uint8ClampedArray(width * height * 4);
    const byte = (value) => Math.round(Math.min(1, Math.max(0, value || 0)) * 255);
    for (let i = 0, s = 0; i < width * height; ++i, s += channels) {
        const o = i * 4;
        if (photometric === 2) {
            rgba[o] = byte(samples[s]);
            rgba[o + 1] = byte(samples[s + 1]);
            rgba[o + 2] = byte(samples[s + 2]);
            rgba[o + 3] = channels > 3 ? byte(samples[s + 3]) : 255;
        } else {
            rgba[o] = rgba[o + 1] = rgba[o + 2] = byte(photometric === 0 ? 1 - samples[s] : samples[s]);
            rgba[o + 3] = channels > 1 ? byte(samples[s + 1]) : 255;
        }
    }
    return rgba;
}

// The pages of a TIFF, each decoded when it is asked for; the reduced copies of a page
// that some writers add (its thumbnail) are left out.
function* tiffPages(bytes, file) {
    // The reader takes the bytes from the start of their buffer.
    const own = bytes.slice().buffer;
    let ifds;
    try {
        ifds = UTIF.decode(own);
    } catch (error) {
        throw fail("corrupt", file);
    }
    const pages = ifds.filter((ifd) => ifd.t256 && ifd.t257 && !(tag(ifd, 254, 0) & 1));
    if (pages.length === 0)
        throw fail("corrupt", file);
    for (const page of pages) {
        const compression = tag(page, 259, 1);
        const format = tag(page, 339, 1);
        if (!tiffCompressions.has(compression) || (format !== 1 && format !== 3))
            throw fail("unsupportedImage", file);
        let rgba;
        try {
            jpegHoldsRgb = compression === 7 && tag(page, 262, 2) === 2;
            UTIF.decodeImage(own, page, ifds);
            rgba = format === 3 ? floatPage(page) : UTIF.toRGBA8(page);
        } catch (error) {
            throw fail("corrupt", file);
        } finally {
            jpegHoldsRgb = false;
        }
        if (!rgba)
            throw fail("unsupportedImage", file);
        if (!page.width || !page.height || rgba.length !== page.width * page.height * 4)
            throw fail("corrupt", file);
        page.data = null;
        yield new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), page.width, page.height);
    }
}

// The pictures of an image that the page decodes itself, one at a time: a HEIF's, or
// each page of a TIFF. Undefined for what the browser reads.
async function* decodedHere(bytes, file) {
    if (isHeif(bytes))
        yield await decodeHeif(bytes, file);
    else if (isTiff(bytes))
        yield* tiffPages(bytes, file);
}

function decodesHere(bytes) {
    return isHeif(bytes) || isTiff(bytes);
}

async function bitmapOf(source, file) {
    try {
        return await createImageBitmap(source);
    } catch (error) {
        throw fail("corrupt", file);
    }
}

// The failures of a picture worker that are about the picture, for which the run
// names the input.
const pictureFailures = new Set(["corrupt", "imageTooLarge"]);

async function encodeInWorker(args, transfer, file) {
    try {
        return new Uint8Array(await inWorker("encode", args, transfer));
    } catch (error) {
        throw error instanceof Failure && error.file === undefined && pictureFailures.has(error.code)
            ? fail(error.code, file) : error;
    }
}

// Any image the tools take, written as `type` by a picture worker: one result for each
// of its pictures (the pages of a TIFF), in order. What the browser reads goes to the
// worker as it is, for it to decode there; HEIF and TIFF are decoded here and handed
// over drawn. A worker that cannot read the picture names the input `file`. `bytes`
// are handed over when they fill their buffer: the caller reads them no more.
export async function encodeImages(bytes, type, quality, file) {
    if (decodesHere(bytes)) {
        const results = [];
        for await (const picture of decodedHere(bytes, file)) {
            const bitmap = await bitmapOf(picture, file);
            results.push(await encodeInWorker({ bitmap, type, quality, drawn: true }, [bitmap], file));
        }
        return results;
    }
    if (!browserReads(bytes))
        throw fail("unsupportedImage", file);
    const drawn = !encodesAsDecoded(bytes, type === "image/jpeg");
    const convertColours = needsColourConversion(bytes);
    const own = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
    return [await encodeInWorker({ bytes: own.buffer, type, quality, convertColours, drawn }, [own.buffer], file)];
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

// Whether the browser decodes a JPEG whole, checked at an eighth of its size, which
// its decoder reaches with a fraction of the work. A file's header can claim a size
// its data does not fill, or one no reader can hold.
async function jpegDecodes(bytes, frame) {
    if (typeof ImageDecoder !== "function") {
        try {
            (await createImageBitmap(new Blob([bytes]))).close();
            return true;
        } catch {
            return false;
        }
    }
    let decoder;
    try {
        decoder = new ImageDecoder({ data: bytes, type: "image/jpeg", colorSpaceConversion: "none",
            desiredWidth: Math.ceil(frame.width / 8), desiredHeight: Math.ceil(frame.height / 8) });
        (await decoder.decode()).image.close();
        return true;
    } catch {
        return false;
    } finally {
        decoder?.close();
    }
}

// Each picture of an image as a PDF holds it, in order: { jpeg } with JPEG data, or
// { png }, placed with embedPng. A JPEG goes in as it is when a reader would show it
// as any image viewer does; one marked to be turned, or in CMYK (which PDF readers turn
// into screen colours otherwise than viewers do), is written again by the browser, as
// is any other kind but PNG. `bytes` may be handed over to a worker.
export async function* pdfPictures(bytes, file) {
    if (isAnimated(bytes))
        throw fail("animated", file);
    if (isJpeg(bytes)) {
        const frame = jpegFrame(bytes);
        // A JPEG cut short still has its headers, and would be placed as it is.
        if (!frame || !jpegIsWhole(bytes) || !(await jpegDecodes(bytes, frame)))
            throw fail("corrupt", file);
        if (jpegOrientation(bytes) === 1 && frame.components !== 4) {
            yield { jpeg: bytes };
            return;
        }
    } else if (isPng(bytes) && !pngHasFrames(bytes)) {
        yield { png: bytes };
        return;
    }
    // A picture stored without loss (a TIFF, a GIF) stays so, and so does a CMYK one,
    // whose colours the browser's encoder would thin out. A photo (a camera's HEIF, a
    // JPEG to turn) gains little from that and would weigh several times as much.
    if ((isJpeg(bytes) && jpegFrame(bytes)?.components !== 4) || isHeif(bytes) || isAvif(bytes)) {
        for (const jpeg of await encodeImages(bytes, "image/jpeg", 0.92, file))
            yield { jpeg };
    } else {
        for (const png of await encodeImages(bytes, "image/png", 1, file))
            yield { png };
    }
}
