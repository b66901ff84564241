// PNGs read for a PDF's pages: the picture of a PNG as the PDF writer places it, its
// colours as 8-bit RGB and its opacity as 8-bit grey.
import { inflateZlib } from "./expand.js";
import { crc32 } from "./inflate.js";

// The channels of each colour type, and the bit depths it may have.
const colourTypes = new Map([
    [0, { channels: 1, depths: [1, 2, 4, 8, 16] }],
    [2, { channels: 3, depths: [8, 16] }],
    [3, { channels: 1, depths: [1, 2, 4, 8] }],
    [4, { channels: 2, depths: [8, 16] }],
    [6, { channels: 4, depths: [8, 16] }],
]);

// The seven passes of an interlaced picture: their first column and row, then their
// steps across and down.
const adam7 = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]];

function type(bytes, at) {
    return String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
}

// The chunks that make the picture: its header, palette, transparency and picture
// data (its IDAT chunks' data, in order). Every chunk must lie within the file, up to
// its end chunk, and match its checksum; null otherwise.
function pictureChunks(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const found = { header: null, palette: null, transparency: null, data: [] };
    for (let at = 8; at + 12 <= bytes.length;) {
        const end = at + 8 + view.getUint32(at);
        if (end + 4 > bytes.length || crc32(0, bytes.subarray(at + 4, end)) !== view.getUint32(end))
            return null;
        const kind = type(bytes, at + 4);
        const data = bytes.subarray(at + 8, end);
        if (kind === "IEND")
            return found.header ? found : null;
        if (!found.header && kind !== "IHDR")
            return null;
        if (kind === "IHDR")
            found.header ??= data;
        else if (kind === "PLTE")
            found.palette ??= data;
        else if (kind === "tRNS")
            found.transparency ??= data;
        else if (kind === "IDAT")
            found.data.push(data);
        at = end + 4;
    }
    return null;
}

// The header's figures, or null where they are no PNG's.
function readHeader(header) {
    if (header.length !== 13)
        return null;
    const view = new DataView(header.buffer, header.byteOffset, header.byteLength);
    const width = view.getUint32(0);
    const height = view.getUint32(4);
    const [depth, colourType, compression, filtering, interlace] = header.subarray(8);
    const kind = colourTypes.get(colourType);
    if (!width || !height || width > 0x7fffffff || height > 0x7fffffff || !kind || !kind.depths.includes(depth)
        || compression !== 0 || filtering !== 0 || interlace > 1)
        return null;
    return { width, height, depth, colourType, channels: kind.channels, interlaced: interlace === 1 };
}

// The passes the picture data holds, each with its size in pixels and the bytes of
// one of its rows (after the row's filter byte); passes without pixels are not there.
function passesOf(picture) {
    const passes = [];
    for (const [x0, y0, dx, dy] of picture.interlaced ? adam7 : [[0, 0, 1, 1]]) {
        if (x0 >= picture.width || y0 >= picture.height)
            continue;
        const width = Math.ceil((picture.width - x0) / dx);
        const height = Math.ceil((picture.height - y0) / dy);
        passes.push({ x0, y0, dx, dy, width, height, rowBytes: Math.ceil(width * picture.channels * picture.depth / 8) });
    }
    return passes;
}

// Undoes the filters of the rows of `pass`, which start at `at` in `content`, in place.
// False where a row names no filter.
function unfilter(content, at, pass, step) {
    const length = pass.rowBytes;
    for (let r = 0; r < pass.height; ++r, at += length + 1) {
        const row = at + 1;
        const prior = row - length - 1;
        const filter = content[at];
        if (filter === 0)
            continue;
        if (filter > 4)
            return false;
        for (let i = 0; i < length; ++i) {
            const left = i >= step ? content[row + i - step] : 0;
            const up = r > 0 ? content[prior + i] : 0;
            let predicted = left;
            if (filter === 2) {
                predicted = up;
            } else if (filter === 3) {
                predicted = (left + up) >> 1;
            } else if (filter === 4) {
                const upLeft = r > 0 && i >= step ? content[prior + i - step] : 0;
                const p = left + up - upLeft;
                const pa = Math.abs(p - left);
                const pb = Math.abs(p - up);
                const pc = Math.abs(p - upLeft);
                predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            }
            content[row + i] = content[row + i] + predicted;
        }
    }
    return true;
}

// The picture of a PNG's `bytes` as { width, height, rgb, alpha }: its colours as 8-bit
// RGB, and its opacity as 8-bit grey where some pixel is not opaque (undefined where
// all are). 16-bit samples are read by their high byte; samples of fewer bits are
// spread over 0 to 255. A pixel that the transparency chunk names is see-through.
// Null for a PNG that is damaged or cut short. The workers' inflater must be ready
// (prepareExpander).
export function readPng(bytes) {
    const chunks = pictureChunks(bytes);
    const picture = chunks && readHeader(chunks.header);
    if (!picture || (picture.colourType === 3 && (!chunks.palette || chunks.palette.length % 3 !== 0)))
        return null;
    const { width, height, depth, colourType, channels } = picture;
    const passes = passesOf(picture);
    let size = 0;
    for (const pass of passes)
        size += pass.height * (pass.rowBytes + 1);
    if (size > 0x7fffffff)
        return null;
    const content = inflateZlib(chunks.data, size);
    if (!content)
        return null;

    const rgb = new Uint8Array(width * height * 3);
    const alpha = new Uint8Array(width * height).fill(255);
    let seeThrough = false;
    const wide = depth === 16 ? 2 : 1;
    const small = depth < 8;
    const mask = (1 << depth) - 1;
    const spread = small ? 255 / mask : 1;
    const palette = chunks.palette;
    const shown = chunks.transparency;
    // The sample (at full depth) a transparency chunk of grey or RGB names see-through.
    const key = (c) => (shown[2 * c] << 8) | shown[2 * c + 1];
    const keyed = shown && ((colourType === 0 && shown.length >= 2) || (colourType === 2 && shown.length >= 6));
    let at = 0;
    for (const pass of passes) {
        if (!unfilter(content, at, pass, Math.max(1, (channels * depth) >> 3)))
            return null;
        for (let r = 0; r < pass.height; ++r) {
            const row = at + 1 + r * (pass.rowBytes + 1);
            let pixel = (pass.y0 + r * pass.dy) * width + pass.x0;
            for (let i = 0; i < pass.width; ++i, pixel += pass.dx) {
                // The first byte of each sample of this pixel; for fewer bits, the sample.
                const first = row + i * channels * wide;
                let value = 0;
                if (small) {
                    const bit = i * depth;
                    value = (content[row + (bit >> 3)] >> (8 - depth - (bit & 7))) & mask;
                }
                const out = pixel * 3;
                if (colourType === 3) {
                    const index = small ? value : content[first];
                    if (3 * index + 2 < palette.length) {
                        rgb[out] = palette[3 * index];
                        rgb[out + 1] = palette[3 * index + 1];
                        rgb[out + 2] = palette[3 * index + 2];
                    }
                    if (shown && index < shown.length) {
                        alpha[pixel] = shown[index];
                        seeThrough ||= shown[index] < 255;
                    }
                    continue;
                }
                if (colourType === 0 || colourType === 4) {
                    const grey = small ? value * spread : content[first];
                    rgb[out] = rgb[out + 1] = rgb[out + 2] = grey;
                    if (keyed && (small ? value : wide === 2 ? (grey << 8) | content[first + 1] : grey) === key(0)) {
                        alpha[pixel] = 0;
                        seeThrough = true;
                    }
                } else {
                    rgb[out] = content[first];
                    rgb[out + 1] = content[first + wide];
                    rgb[out + 2] = content[first + 2 * wide];
                    if (keyed) {
                        const sample = (c) => (wide === 2 ? (content[first + 2 * c] << 8) | content[first + 2 * c + 1]
                                                          : content[first + c]);
                        if (sample(0) === key(0) && sample(1) === key(1) && sample(2) === key(2)) {
                            alpha[pixel] = 0;
                            seeThrough = true;
                        }
                    }
                }
                if (colourType === 4 || colourType === 6) {
                    const opacity = content[first + (channels - 1) * wide];
                    alpha[pixel] = opacity;
                    seeThrough ||= opacity < 255;
                }
            }
        }
        at += pass.height * (pass.rowBytes + 1);
    }
    return { width, height, rgb, alpha: seeThrough ? alpha : undefined };
}
