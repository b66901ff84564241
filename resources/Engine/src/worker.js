// Decodes, scales and encodes pictures for the page, off its thread. A canvas of the
// page encodes in the page's idle time, which a page nobody sees gets about once a
// second; here it encodes at once, and a few of these run side by side. Archives'
// entries are expanded here too, several at once, while the page only saves them.
import { Unzlib, inflateSync } from "fflate";
import { largestPixels } from "./budget.js";
import { bundleLimits, closeSink, fail, hasSink, readRange, sendOutput, sendOutputs } from "./io.js";
import { directDestinations, namedPlaces } from "./destinations.js";
import { expandEntry, releaseExpander } from "./expand.js";
import { crc32, inflateInto, localData } from "./inflate.js";
import { jpegFrame } from "./jpeg.js";
import { appendOutlines, pageCountOf, readOutlines, writeOutlines } from "./outlines.js";
import { runQpdf, useCompiledQpdf } from "./qpdfrun.js";

async function toBlob(canvas, type, quality) {
    const blob = await canvas.convertToBlob({ type, quality });
    return blob.arrayBuffer();
}

// A canvas holds its pixels until it is collected, and a worker whose own objects are
// few collects seldom: a run over many pictures would keep every one of them. An empty
// canvas lets go of them at once.
function release(canvas) {
    canvas.width = 0;
    canvas.height = 0;
}

// A PNG or JPEG decoded by the browser's image decoder, with its samples as stored:
// not turned, its colours not converted. That decoder reads the bytes as they are,
// where a bitmap made from them would go through a blob, copied to the browser and
// back: a large picture decodes in two thirds of the time. Undefined where there is no
// such decoder, or where it cannot read the picture (the bitmap's own decoding then
// says whether it is damaged).
async function decodedAsStored(bytes) {
    const head = new Uint8Array(bytes, 0, Math.min(4, bytes.byteLength));
    const type = head[0] === 0x89 && head[1] === 0x50 && head[2] === 0x4e && head[3] === 0x47 ? "image/png"
        : head[0] === 0xff && head[1] === 0xd8 ? "image/jpeg" : undefined;
    if (typeof ImageDecoder !== "function" || !type)
        return undefined;
    let decoder;
    let frame;
    try {
        decoder = new ImageDecoder({ data: new Uint8Array(bytes), type, colorSpaceConversion: "none" });
        frame = (await decoder.decode()).image;
        return await createImageBitmap(frame);
    } catch {
        return undefined;
    } finally {
        frame?.close();
        decoder?.close();
    }
}

// The most pixels each way that a format holds.
const widest = { "image/jpeg": 65535, "image/webp": 16383 };

// The width and height that an encoded picture of `type` says it has; null when its
// header is not of that kind.
function encodedSize(bytes, type) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const text = (from, length) => String.fromCharCode(...bytes.subarray(from, from + length));
    if (type === "image/png")
        return bytes.length >= 24 && text(1, 3) === "PNG" && text(12, 4) === "IHDR"
            ? { width: view.getUint32(16), height: view.getUint32(20) } : null;
    if (type === "image/jpeg") {
        const frame = jpegFrame(bytes);
        return frame && { width: frame.width, height: frame.height };
    }
    if (type === "image/webp" && bytes.length >= 30 && text(0, 4) === "RIFF" && text(8, 4) === "WEBP") {
        const kind = text(12, 4);
        if (kind === "VP8 ")
            return { width: view.getUint16(26, true) & 0x3fff, height: view.getUint16(28, true) & 0x3fff };
        if (kind === "VP8L") {
            const bits = view.getUint32(21, true);
            return { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
        }
        if (kind === "VP8X") {
            const width = bytes[24] | (bytes[25] << 8) | (bytes[26] << 16);
            const height = bytes[27] | (bytes[28] << 8) | (bytes[29] << 16);
            return { width: width + 1, height: height + 1 };
        }
    }
    return null;
}

// Any picture the browser reads, written as `type`. Colours are converted only when
// `convertColours` says the picture's own colour space is not the one its output is
// taken to be in. A picture `drawn` is drawn on a canvas first, on white for a JPEG,
// which keeps no transparency, and turned as its Exif block says; any other goes to
// the encoder as it was decoded, without a copy. A picture the page decoded itself
// comes as `bitmap` instead of `bytes`.
async function encode({ bytes, bitmap: decoded, type, quality, convertColours, drawn }) {
    let bitmap = decoded;
    if (!bitmap && !drawn && !convertColours)
        bitmap = await decodedAsStored(bytes);
    try {
        bitmap ??= await createImageBitmap(new Blob([bytes]), { colorSpaceConversion: convertColours ? "default" : "none" });
    } catch (error) {
        throw "corrupt";
    }
    const { width, height } = bitmap;
    if (width > (widest[type] ?? Infinity) || height > (widest[type] ?? Infinity)) {
        bitmap.close();
        throw "imageTooLarge";
    }
    const canvas = new OffscreenCanvas(width, height);
    let encoded;
    try {
        if (drawn) {
            const context = canvas.getContext("2d");
            if (type === "image/jpeg") {
                context.fillStyle = "#ffffff";
                context.fillRect(0, 0, bitmap.width, bitmap.height);
            }
            context.drawImage(bitmap, 0, 0);
        } else {
            canvas.getContext("bitmaprenderer").transferFromImageBitmap(bitmap);
        }
        encoded = await toBlob(canvas, type, quality);
    } finally {
        bitmap.close();
        release(canvas);
    }
    // An encoder that cannot write a picture may write another one (smaller, or of
    // another kind) or nothing, without a word: what it wrote is read back.
    const written = encodedSize(new Uint8Array(encoded), type);
    if (!written || written.width !== width || written.height !== height)
        throw "engine";
    return encoded;
}

// Compressed samples go to the inflater this many bytes at a time: zlib expands a
// piece at most about a thousandfold, so what it hands back at once stays small.
const samplesPiece = 16 << 10;

// The samples of a PDF image expanded into exactly `length` bytes; a stream that
// expands to more or fewer is refused, and one that expands to more is stopped as soon
// as it does, whatever it would have grown to.
function inflateSamples(bytes, length) {
    const samples = new Uint8Array(length);
    let at = 0;
    let over = false;
    const inflater = new Unzlib((chunk) => {
        if (over || at + chunk.length > length) {
            over = true;
            return;
        }
        samples.set(chunk, at);
        at += chunk.length;
    });
    for (let from = 0; from < bytes.length && !over; from += samplesPiece)
        inflater.push(bytes.subarray(from, from + samplesPiece), from + samplesPiece >= bytes.length);
    if (over || at !== length)
        throw new Error("samples of another size than the image's");
    return samples;
}

// The samples of a PDF image (grey or RGB, 8 bits, zlib-compressed) as a bitmap. The
// page has bounded width × height (see compress.js) before any of this is made.
function samplesBitmap(bytes, width, height, channels) {
    const pixels = width * height;
    if (!(Number.isSafeInteger(pixels) && pixels > 0 && pixels <= largestPixels))
        throw new Error("image too large");
    const samples = inflateSamples(new Uint8Array(bytes), pixels * channels);
    const rgba = new Uint8ClampedArray(pixels * 4);
    for (let i = 0, j = 0, o = 0; i < pixels; ++i, j += channels, o += 4) {
        if (channels === 1) {
            rgba[o] = rgba[o + 1] = rgba[o + 2] = samples[j];
        } else {
            rgba[o] = samples[j];
            rgba[o + 1] = samples[j + 1];
            rgba[o + 2] = samples[j + 2];
        }
        rgba[o + 3] = 255;
    }
    return createImageBitmap(new ImageData(rgba, width, height));
}

// A JPEG decoder scales for free in eighths of the whole size: it leaves out the finer
// frequencies instead of decoding every pixel and averaging them afterwards.
const eighths = 8;

// A JPEG decoded to no less than `width` × `height`, as close to that as a scale in
// eighths comes: a frame of a few times fewer pixels than the whole picture, which
// takes a fraction of the time to decode and to scale. Undefined where the browser
// has no such decoder.
async function scaledJpeg(bytes, fullWidth, fullHeight, width, height) {
    if (typeof ImageDecoder !== "function")
        return undefined;
    const scale = Math.max(width / fullWidth, height / fullHeight);
    const numerator = Math.min(eighths, Math.ceil(scale * eighths - 1e-9));
    // The decoder picks the largest eighth that stays within the pixels it is asked
    // for; a pixel more each way keeps rounding from taking it one eighth lower.
    const decoder = new ImageDecoder({
        data: new Uint8Array(bytes), type: "image/jpeg", colorSpaceConversion: "none",
        desiredWidth: Math.ceil((fullWidth * numerator) / eighths) + 1,
        desiredHeight: Math.ceil((fullHeight * numerator) / eighths) + 1,
    });
    try {
        return (await decoder.decode()).image;
    } finally {
        decoder.close();
    }
}

async function decodeJpeg(bytes, fullWidth, fullHeight, width, height) {
    return (await scaledJpeg(bytes, fullWidth, fullHeight, width, height))
        ?? createImageBitmap(new Blob([bytes], { type: "image/jpeg" }), { colorSpaceConversion: "none" });
}

// A step up in quality makes a JPEG about a third larger: a picture this far under its
// target at one quality may fit at the next better one.
const roomToSpare = 0.7;

// A decoded picture this little larger than asked for is written at its own size:
// scaling it down the rest of the way would cost a pass over its pixels and change
// next to nothing.
const closeEnough = 1.1;

// A PDF image written again as a JPEG of about `scaledWidth` × `scaledHeight` within
// `target` bytes where one of `qualities` reaches it: { bytes, quality, width, height },
// with the smallest it made, the index of its quality and its size, or null when the
// image could not be read. Encoding starts at `qualities[from]`, where the pictures
// before ended up; one that comes out well under `target` there is tried one step
// better. A PDF gives its images' colours their meaning, so the samples go through as
// they are.
async function recompress({ bytes, jpeg, width, height, channels, scaledWidth, scaledHeight, target, qualities, from }) {
    let picture;
    try {
        picture = jpeg
            ? await decodeJpeg(bytes, width, height, scaledWidth, scaledHeight)
            : await samplesBitmap(bytes, width, height, channels);
    } catch {
        return null;
    }
    const decodedWidth = picture.displayWidth ?? picture.width;
    const decodedHeight = picture.displayHeight ?? picture.height;
    const asDecoded = decodedWidth >= scaledWidth && decodedWidth <= closeEnough * scaledWidth
        && decodedHeight >= scaledHeight && decodedHeight <= closeEnough * scaledHeight;
    const outWidth = asDecoded ? decodedWidth : scaledWidth;
    const outHeight = asDecoded ? decodedHeight : scaledHeight;
    const canvas = new OffscreenCanvas(outWidth, outHeight);
    try {
        const context = canvas.getContext("2d");
        context.imageSmoothingQuality = "high";
        context.drawImage(picture, 0, 0, outWidth, outHeight);
        let best = null;
        const tried = new Set();
        for (let index = Math.max(0, Math.min(qualities.length - 1, from)); ;) {
            tried.add(index);
            const encoded = await toBlob(canvas, "image/jpeg", qualities[index]);
            const fits = encoded.byteLength <= target;
            const bestFits = best && best.bytes.byteLength <= target;
            if (!best || (fits ? !bestFits || index < best.quality : !bestFits && encoded.byteLength < best.bytes.byteLength))
                best = { bytes: encoded, quality: index, width: outWidth, height: outHeight };
            // Far over: the qualities between would be too, so the last is tried next.
            const next = fits ? (encoded.byteLength < roomToSpare * target ? index - 1 : -1)
                : encoded.byteLength > 1.5 * target ? qualities.length - 1 : index + 1;
            if (next < 0 || next >= qualities.length || tried.has(next))
                break;
            index = next;
        }
        return best;
    } finally {
        picture.close();
        release(canvas);
    }
}

// Where entries expand, kept from one to the next while an archive is unpacked:
// memory new to a worker is written more slowly than memory it has held, and a
// buffer for each entry would leave the collector an entry's worth of garbage each
// time, which it is slow to take back. Let go of once the archive is done.
let spare = new Uint8Array(0);
let archives = 0;

// Entries whose compressed data is at most this long expand in one go, with fflate,
// about twice as fast as with the browser's inflater, whose output comes in small
// chunks through a stream. fflate cannot be stopped part way: an entry that expands
// past its size goes on expanding into nothing to its end, which is at most about a
// thousand times its compressed size; this bounds that waste to a few seconds.
const inOneGo = 4 << 20;

// Entries up to this size expand in WebAssembly (see expand.js), whose memory holds an
// entry's data, the entry and a copy of it while it does; a larger one expands into
// the spare buffer, and its size makes up for the slow start.
const inWasmBytes = 4 << 20;

// A deflated entry of an archive, read from the input and expanded here: `entry` says
// where its data is (`start`), or where its local header is and the next entry begins
// (`header`, `limit`), its sizes and its CRC-32, which are checked as it expands. Sent
// from here as output `output` when the job has a socket for its outputs ("sent");
// otherwise a blob of its bytes for the page to save.
async function unpackEntry({ job, index, entry, output }) {
    const corrupt = () => fail("corrupt");
    let source;
    let at = 0;
    if (entry.start === undefined) {
        // Its local header comes with its data, up to where the next entry starts.
        source = await readRange(job, index, entry.header, entry.limit);
        at = localData(source, entry.header, entry, corrupt) - entry.header;
    } else {
        source = await readRange(job, index, entry.start, entry.start + entry.packed);
    }
    if (entry.size <= inWasmBytes) {
        const bytes = expandEntry(source, at, { ...entry, method: 8 }, corrupt);
        if (await sendOutput(job, output, bytes))
            return "sent";
        return new Blob([bytes]);
    }
    const packed = source.subarray(at, at + entry.packed);
    // A byte more than the entry's size shows one that expands past it. An entry
    // of an earlier run may still be expanding here: each takes the spare buffer
    // while it uses it.
    const into = spare.length > entry.size ? spare : new Uint8Array(entry.size + 1);
    const archive = archives;
    spare = new Uint8Array(0);
    try {
        const bytes = await expandInto(packed, entry, into, corrupt);
        if (await sendOutput(job, output, bytes))
            return "sent";
        return new Blob([bytes]);
    } finally {
        if (archive === archives && into.length > spare.length)
            spare = into;
    }
}

async function expandInto(packed, entry, into, corrupt) {
    if (entry.packed <= inOneGo) {
        let bytes;
        try {
            bytes = inflateSync(packed, { out: into.subarray(0, entry.size + 1) });
        } catch {
            throw corrupt();
        }
        if (bytes.length !== entry.size || crc32(0, bytes) !== entry.crc)
            throw corrupt();
    } else {
        let at = 0;
        await inflateInto([packed], entry, (bytes) => {
            into.set(bytes, at);
            at += bytes.length;
        }, corrupt);
    }
    return into.subarray(0, entry.size);
}

// Outputs sent to the app over the job's socket from here: those that follow one
// another several at a time (see bundleLimits), one too large to go with others on its
// own. Up to `underWay` bundles are on their way while the next is gathered, and
// `onSent(count)` hears of the outputs the app has, as it has them.
class SentOutputs {
    constructor(job, underWay = 0, onSent = () => {}) {
        this.job = job;
        this.underWay = underWay;
        this.onSent = onSent;
        this.first = 0;
        this.items = [];
        this.size = 0;
        this.sending = [];
    }

    async add(index, bytes) {
        if (this.items.length > 0 && this.first + this.items.length !== index)
            await this.flush();
        if (bytes.length >= bundleLimits.bytes) {
            // After those before it.
            await this.finish();
            if (!(await sendOutput(this.job, index, bytes)))
                throw fail("writeFailed");
            this.onSent(1);
            return;
        }
        if (this.items.length === 0)
            this.first = index;
        this.items.push(bytes);
        this.size += bytes.length;
        if (this.items.length >= bundleLimits.count || this.size >= bundleLimits.bytes)
            await this.flush();
    }

    async flush() {
        if (this.items.length > 0) {
            // Kept as a value until waited for, so a failure is never left unheard.
            const outcome = sendOutputs(this.job, this.first, this.items)
                .then((sent) => (sent ? null : fail("writeFailed")), (error) => error ?? fail("writeFailed"));
            this.sending.push({ outcome, count: this.items.length });
            this.items = [];
            this.size = 0;
        }
        while (this.sending.length > this.underWay)
            await this.settle();
    }

    async settle() {
        const { outcome, count } = this.sending.shift();
        const error = await outcome;
        if (error)
            throw error;
        this.onSent(count);
    }

    // Once every output given is with the app.
    async finish() {
        await this.flush();
        while (this.sending.length)
            await this.settle();
    }
}

// Small entries of an archive that lie together in `from`..`to` (see unzip.js): read
// at once, each expanded and checked, and sent to the app as outputs several at a
// time ("sent"); "nosink" when the job has no socket, and the page saves them.
async function unpackSmall({ job, index, from, to, entries }) {
    if (!(await hasSink(job)))
        return "nosink";
    const corrupt = () => fail("corrupt");
    const all = await readRange(job, index, from, to);
    const sent = new SentOutputs(job);
    for (const entry of entries) {
        // The entry's local header lies in the span: a folder's is checked, and no more.
        const start = localData(all, from, entry, corrupt);
        if (entry.output !== null)
            await sent.add(entry.output, expandEntry(all, start - from, entry, corrupt));
    }
    await sent.finish();
    return "sent";
}

function releaseSpare({ job } = {}) {
    closeSink(job);
    spare = new Uint8Array(0);
    releaseExpander();
    archives += 1;
}

// The bookmarks of a PDF (see readOutlines) and, with `count`, its number of pages:
// read here while the page's own qpdf does the tool's work.
async function pdfOutlines({ bytes, count }) {
    const outlines = await readOutlines(bytes);
    return { outlines, pages: count ? await pageCountOf(bytes) : undefined };
}

// A PDF with its links to named places leading there directly (see
// directDestinations), handed back; null when it has none.
async function pdfDirectLinks({ bytes }) {
    const made = await directDestinations(bytes);
    if (made === bytes)
        return null;
    return { bytes: made.byteOffset === 0 && made.buffer.byteLength === made.length ? made.buffer : made.slice().buffer };
}

// The named destinations of a PDF that lead to its pages (see namedPlaces), or null.
async function pdfNamedPlaces({ bytes }) {
    return namedPlaces(bytes);
}

// Bundles of a split's parts that one worker has on their way to the app at once.
const bundlesUnderWay = 2;

// Pages `from` to `to` (from 1) of a PDF split into `count` parts of `every` pages, as
// qpdf splits a whole file, each part with its bookmarks and named places and sent to
// the app from here as outputs `first` onwards, several at a time: { sent }. A large
// file takes qpdf seconds to split, and its parts the page as long again to finish and
// send; several workers split a part of it each. What each part is to have of the
// file's bookmarks and named places (see appendOutlines) comes on the port `details`
// while qpdf splits, as a list in the parts' order; null there means nothing is to be
// sent. The port is told how many parts were sent as they go ({ sent }).
// { failed: { status, text } } when qpdf did not split it (what qpdf said, for the
// page to find out why), and nothing is sent. `qpdf`: qpdf as the page compiled it.
async function pdfSplitPages({ job, bytes, qpdf, from, to, every, first, count, details }) {
    const told = new Promise((resolve) => {
        details.onmessage = (event) => resolve(event.data);
    });
    try {
        useCompiledQpdf(qpdf);
        // The pages copied into a file of their own, then split: the parts are those
        // qpdf makes of the whole file (qpdf keeps no more of it in a part than its
        // pages, their form fields and page labels), without reading through every
        // page of the file to leave most of them out.
        const run = await runQpdf([`--split-pages=${every}`, "--empty", "--pages", "/in.pdf", `${from}-${to}`, "--",
            "/part-%d.pdf"], { "in.pdf": new Uint8Array(bytes) }, 0, null, (name) => /^part-\d+(?:-\d+)?\.pdf$/.test(name));
        if (run.status !== 0 && run.status !== 3)
            return { failed: { status: run.status, text: run.text } };
        const written = [...run.gathered].map(([name, file]) => ({ at: Number(/\d+/.exec(name)[0]), file }))
            .sort((a, b) => a.at - b.at);
        if (written.length !== count)
            throw fail("corrupt");
        const parts = await told;
        if (!parts)
            return { sent: 0 };
        // Bundles on their way while the next is made: the browser sends one a piece
        // at a time, and the parts that follow are finished meanwhile.
        const sent = new SentOutputs(job, bundlesUnderWay, (done) => details.postMessage({ sent: done }));
        for (let k = 0; k < count; ++k) {
            let part = written[k].file.take();
            if (!part)
                throw new Error("qpdf wrote a part out of order");
            if (part.length === 0)
                throw fail("corrupt");
            const { outline, places } = parts[k];
            if (outline || places) {
                // The long way writes the outline alone, as on the page.
                part = (await appendOutlines(part, outline, places))
                    ?? (await writeOutlines(part, outline ?? [], undefined)).FS.readFile("/out.pdf");
            }
            await sent.add(first + k, part);
        }
        await sent.finish();
        return { sent: count };
    } finally {
        details.close();
    }
}

// The job's socket here, closed once its run has ended.
function jobEnded({ job }) {
    closeSink(job);
}

const operations = {
    encode, recompress, unpackEntry, unpackSmall, releaseSpare, pdfOutlines, pdfDirectLinks, pdfNamedPlaces,
    pdfSplitPages, jobEnded,
};

self.onmessage = async (event) => {
    const { id, op, args } = event.data;
    try {
        const value = await operations[op](args);
        const buffer = value instanceof ArrayBuffer ? value : value?.bytes;
        self.postMessage({ id, ok: true, value }, buffer instanceof ArrayBuffer ? [buffer] : []);
    } catch (error) {
        self.postMessage({ id, ok: false, error: typeof error === "string" ? error : String(error?.message ?? error) });
    }
};
