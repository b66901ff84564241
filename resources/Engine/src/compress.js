// Makes a PDF lighter by writing its photographs again as JPEG, at the quality and
// scale that fit a budget of bytes per page. Text and vector drawings are left alone.
import { PDFArray, PDFDict, PDFName, PDFNumber, PDFRawStream, PDFRef } from "pdf-lib";
import { isExif, jpegSegments } from "./jpeg.js";
import { inWorker, workerCount } from "./workers.js";
import { bytesPerPixel, largestPixels, picturesBudget } from "./budget.js";

// Images this small are not worth a pass through the encoder.
const smallestImage = 16 * 1024;
// Below this many bytes per pixel a JPEG turns to blocks; the image is made smaller
// instead of worse.
const leanestBytesPerPixel = 0.07;
const qualities = [0.8, 0.62, 0.45];
const smallestScale = 0.3;

function lookupName(dict, key) {
    const value = dict.lookup(PDFName.of(key));
    return value instanceof PDFName ? value.asString() : undefined;
}

function lookupNumber(dict, key) {
    const value = dict.lookup(PDFName.of(key));
    return value instanceof PDFNumber ? value.asNumber() : undefined;
}

// The single filter of a stream, "" for none, undefined for a chain.
function onlyFilter(dict) {
    const filter = dict.lookup(PDFName.of("Filter"));
    if (filter === undefined)
        return "";
    if (filter instanceof PDFName)
        return filter.asString();
    if (filter instanceof PDFArray && filter.size() === 1) {
        const only = filter.lookup(0);
        return only instanceof PDFName ? only.asString() : undefined;
    }
    return undefined;
}

// How many colour channels the image's colour space has, when the canvas can stand
// for it (grey or RGB); undefined otherwise.
function channels(dict) {
    const space = dict.lookup(PDFName.of("ColorSpace"));
    if (space instanceof PDFName) {
        const name = space.asString();
        return name === "/DeviceRGB" ? 3 : name === "/DeviceGray" ? 1 : undefined;
    }
    if (space instanceof PDFArray && space.size() === 2 && lookupNameOf(space.lookup(0)) === "/ICCBased") {
        const profile = space.lookup(1);
        const n = profile instanceof PDFRawStream ? lookupNumber(profile.dict, "N") : undefined;
        return n === 3 || n === 1 ? n : undefined;
    }
    return undefined;
}

function lookupNameOf(value) {
    return value instanceof PDFName ? value.asString() : undefined;
}

// The objects that other images use as their transparency (/SMask) or stencil
// (/Mask). Their samples are coverage, not colours: written as a colour JPEG, the
// picture they belong to would show its edges and holes wrong.
function masks(doc) {
    const found = new Set();
    for (const [, object] of doc.context.enumerateIndirectObjects()) {
        const dict = object instanceof PDFRawStream ? object.dict : object instanceof PDFDict ? object : undefined;
        if (!dict)
            continue;
        for (const key of ["SMask", "Mask"]) {
            const value = dict.get(PDFName.of(key));
            if (value instanceof PDFRef)
                found.add(value.toString());
        }
    }
    return found;
}

// The images worth writing again, with what decoding them needs; `unread` counts the
// large ones stored in a way this tool cannot decode (another colour space or depth,
// another filter, a predictor).
export function findImages(doc) {
    const found = [];
    let unread = 0;
    const skipped = masks(doc);
    for (const [ref, object] of doc.context.enumerateIndirectObjects()) {
        if (!(object instanceof PDFRawStream) || skipped.has(ref.toString()))
            continue;
        const dict = object.dict;
        if (lookupName(dict, "Subtype") !== "/Image" || object.contents.length < smallestImage)
            continue;
        const width = lookupNumber(dict, "Width");
        const height = lookupNumber(dict, "Height");
        const bits = lookupNumber(dict, "BitsPerComponent");
        const filter = onlyFilter(dict);
        const n = channels(dict);
        // Stencils and decode arrays change what the samples mean; such a picture is
        // left as it is by choice.
        if (dict.has(PDFName.of("ImageMask")) || dict.has(PDFName.of("Decode")))
            continue;
        // A picture too large to decode within the budget is as unreadable here as one
        // of another kind; its size is known before anything of it is made.
        if (!(width > 0 && height > 0) || width * height > largestPixels || bits !== 8 || n === undefined
            || dict.has(PDFName.of("DecodeParms")) || (filter !== "/DCTDecode" && filter !== "/FlateDecode")) {
            ++unread;
            continue;
        }
        found.push({ ref, stream: object, width, height, channels: n, jpeg: filter === "/DCTDecode" });
    }
    return { images: found, unread };
}

// The JPEG without its Exif blocks, in a buffer of its own. A PDF shows a JPEG's
// pixels as they are stored, but the browser would turn them as an Exif orientation
// says.
function withoutExif(bytes) {
    const kept = [];
    let from = 0;
    for (const segment of jpegSegments(bytes)) {
        if (isExif(bytes, segment)) {
            kept.push(bytes.subarray(from, segment.start));
            from = segment.end;
        }
    }
    kept.push(bytes.subarray(from));
    const joined = new Uint8Array(kept.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of kept) {
        joined.set(part, at);
        at += part.length;
    }
    return joined;
}

// Writes `image` again within `target` bytes where it can, in a worker, starting at
// the quality that `learnt` holds; returns the new stream, undefined when nothing
// smaller came out, or null when the picture could not be read. `learnt.quality` becomes the quality this picture ended at: the
// pictures of one document are mostly alike, and the next one then takes one encode
// where a search from the best quality down would take two or three.
async function recompress(doc, image, target, learnt) {
    const pixels = image.width * image.height;
    const scale = Math.max(smallestScale, Math.min(1, Math.sqrt(target / (leanestBytesPerPixel * pixels))));
    const width = Math.max(1, Math.round(image.width * scale));
    const height = Math.max(1, Math.round(image.height * scale));
    const bytes = image.jpeg ? withoutExif(image.stream.contents) : image.stream.contents.slice();
    const best = await inWorker("recompress", {
        bytes: bytes.buffer, jpeg: image.jpeg, width: image.width, height: image.height, channels: image.channels,
        scaledWidth: width, scaledHeight: height, target, qualities, from: learnt.quality,
    }, [bytes.buffer]).catch(() => null); // a picture the browser cannot read stays as it is
    if (!best)
        return null;
    learnt.quality = best.quality;
    if (best.bytes.byteLength >= image.stream.contents.length)
        return undefined;
    const dict = image.stream.dict.clone(doc.context);
    dict.set(PDFName.of("Filter"), PDFName.of("DCTDecode"));
    dict.set(PDFName.of("Width"), PDFNumber.of(best.width));
    dict.set(PDFName.of("Height"), PDFNumber.of(best.height));
    dict.set(PDFName.of("BitsPerComponent"), PDFNumber.of(8));
    // The canvas writes colour JPEGs; an ICC profile for RGB still fits them.
    if (image.channels === 1)
        dict.set(PDFName.of("ColorSpace"), PDFName.of("DeviceRGB"));
    dict.delete(PDFName.of("Length"));
    return PDFRawStream.of(dict, new Uint8Array(best.bytes));
}

// Writes the document's photographs again so that the whole aims at `kbPerPage` per
// page. `onImage(done, total)` reports progress; `isCancelled` stops between images.
// Returns how many pictures were replaced, and how many large ones could not be read.
export async function compressImages(doc, kbPerPage, isCancelled, onImage) {
    const { images, unread: notDecodable } = findImages(doc);
    let unread = notDecodable;
    if (images.length === 0)
        return { replaced: 0, unread };
    const budget = Math.max(1, kbPerPage) * 1024 * Math.max(1, doc.getPageCount());
    const totalPixels = images.reduce((sum, image) => sum + image.width * image.height, 0);
    let replaced = 0;
    let done = 0;
    const learnt = { quality: 0 };
    // A few images at a time per worker: enough to keep every worker busy, few enough
    // that decoded pictures do not pile up.
    let next = 0;
    // The memory the pictures in the workers take (see budget.js), and the lanes that
    // wait for some of it.
    let taken = 0;
    const waiting = [];
    const lane = async () => {
        while (next < images.length && !isCancelled()) {
            const image = images[next];
            // The list lets go of each picture as it is taken, so that a replaced one
            // is garbage as soon as its new stream is in the document.
            images[next++] = undefined;
            const cost = image.width * image.height * bytesPerPixel;
            while (taken > 0 && taken + cost > picturesBudget)
                await new Promise((resolve) => waiting.push(resolve));
            taken += cost;
            // Each image gets the share of the budget its size asks for.
            const target = (budget * image.width * image.height) / totalPixels;
            let stream;
            try {
                stream = await recompress(doc, image, target, learnt);
            } finally {
                taken -= cost;
                for (const resolve of waiting.splice(0))
                    resolve();
            }
            if (stream === null)
                ++unread;
            if (stream && !isCancelled()) {
                doc.context.assign(image.ref, stream);
                ++replaced;
            }
            onImage(++done, images.length);
        }
    };
    await Promise.all(Array.from({ length: Math.min(images.length, workerCount * 2) }, lane));
    return { replaced, unread };
}
