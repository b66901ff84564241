// Decodes, scales and encodes pictures for the page, off its thread. A canvas of the
// page encodes in the page's idle time, which a page nobody sees gets about once a
// second; here it encodes at once, and a few of these run side by side.
import { unzlibSync } from "fflate";

async function toBlob(canvas, type, quality) {
    const blob = await canvas.convertToBlob({ type, quality });
    return blob.arrayBuffer();
}

// Any picture the browser reads, written as `type`. Colours are converted only when
// `convertColours` says the picture's own colour space is not the one its output is
// taken to be in. Pictures without transparency in a format that has none go on white.
// A picture the page decoded itself comes as `bitmap` instead of `bytes`.
async function encode({ bytes, bitmap: decoded, type, quality, convertColours }) {
    let bitmap = decoded;
    try {
        bitmap ??= await createImageBitmap(new Blob([bytes]), { colorSpaceConversion: convertColours ? "default" : "none" });
    } catch (error) {
        throw "corrupt";
    }
    try {
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        if (type === "image/jpeg") {
            context.fillStyle = "#ffffff";
            context.fillRect(0, 0, bitmap.width, bitmap.height);
        }
        context.drawImage(bitmap, 0, 0);
        return await toBlob(canvas, type, quality);
    } finally {
        bitmap.close();
    }
}

// The samples of a PDF image (grey or RGB, 8 bits, zlib-compressed) as a bitmap.
function samplesBitmap(bytes, width, height, channels) {
    const samples = unzlibSync(new Uint8Array(bytes));
    const pixels = width * height;
    if (samples.length < pixels * channels)
        throw new Error("short image");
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

// A PDF image written again as a JPEG of `scaledWidth` × `scaledHeight`, at the first
// of `qualities` that fits `target` bytes; the smallest it made, or null when the
// image could not be read. A PDF gives its images' colours their meaning, so the
// samples go through as they are.
async function recompress({ bytes, jpeg, width, height, channels, scaledWidth, scaledHeight, target, qualities }) {
    let bitmap;
    try {
        bitmap = jpeg
            ? await createImageBitmap(new Blob([bytes], { type: "image/jpeg" }), { colorSpaceConversion: "none" })
            : await samplesBitmap(bytes, width, height, channels);
    } catch {
        return null;
    }
    try {
        const canvas = new OffscreenCanvas(scaledWidth, scaledHeight);
        const context = canvas.getContext("2d");
        context.imageSmoothingQuality = "high";
        context.drawImage(bitmap, 0, 0, scaledWidth, scaledHeight);
        let best = null;
        for (let i = 0; i < qualities.length; ++i) {
            const encoded = await toBlob(canvas, "image/jpeg", qualities[i]);
            if (!best || encoded.byteLength < best.byteLength)
                best = encoded;
            if (encoded.byteLength <= target)
                break;
            // Far over: the qualities between would be too, so the last is tried next.
            if (encoded.byteLength > 1.5 * target)
                i = Math.max(i, qualities.length - 2);
        }
        return best;
    } finally {
        bitmap.close();
    }
}

const operations = { encode, recompress };

self.onmessage = async (event) => {
    const { id, op, args } = event.data;
    try {
        const value = await operations[op](args);
        self.postMessage({ id, ok: true, value }, value instanceof ArrayBuffer ? [value] : []);
    } catch (error) {
        self.postMessage({ id, ok: false, error: typeof error === "string" ? error : String(error?.message ?? error) });
    }
};
