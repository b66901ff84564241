// Decodes HEIF pictures for the page. The decoder compiles its WebAssembly at once,
// which browsers allow only off the page's own thread; it runs here, one picture per
// worker, and what it used goes with the worker.
/* global libheif */
importScripts("libheif.js");

function unpremultiply(data) {
    for (let i = 0; i < data.length; i += 4) {
        const alpha = data[i + 3];
        if (alpha === 0 || alpha === 255)
            continue;
        for (let c = i; c < i + 3; ++c)
            data[c] = Math.min(255, Math.round((data[c] * 255) / alpha));
    }
}

self.onmessage = async ({ data }) => {
    try {
        const library = await Promise.resolve(libheif({ wasmBinary: data.wasmBinary }));
        const decoder = new library.HeifDecoder();
        const images = decoder.decode(data.bytes);
        if (!images || images.length === 0) {
            self.postMessage({ ok: false });
            return;
        }
        // The primary picture; the others of a burst or a live photo are left.
        const image = images.find((each) => each.is_primary()) ?? images[0];
        const width = image.get_width();
        const height = image.get_height();
        const pixels = { data: new Uint8ClampedArray(width * height * 4), width, height };
        const premultiplied = image.has_alpha_channel() && image.is_premultiplied_alpha();
        const shown = await new Promise((resolve) => image.display(pixels, resolve));
        images.forEach((each) => each.free());
        if (!shown) {
            self.postMessage({ ok: false });
            return;
        }
        // The decoder hands colours over as stored: a picture that stores them multiplied
        // by their opacity gives them so, and an ImageData takes them as they are.
        if (premultiplied)
            unpremultiply(pixels.data);
        self.postMessage({ ok: true, width, height, data: pixels.data }, [pixels.data.buffer]);
    } catch (error) {
        self.postMessage({ ok: false });
    }
};
