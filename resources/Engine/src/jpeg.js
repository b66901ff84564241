// The marker segments of a JPEG before its image data, each as { marker, start, end }:
// `start` at the segment's 0xFF, `end` just past it. Stops at a broken segment; yields
// nothing for bytes that are not a JPEG.
export function* jpegSegments(bytes) {
    if (bytes[0] !== 0xff || bytes[1] !== 0xd8)
        return;
    let at = 2;
    while (at + 4 <= bytes.length && bytes[at] === 0xff) {
        const marker = bytes[at + 1];
        if (marker === 0xff) {
            at += 1; // a fill byte
            continue;
        }
        if (marker === 0xda || marker === 0xd9)
            return; // the image data starts: no more markers
        const length = (bytes[at + 2] << 8) | bytes[at + 3];
        const end = at + 2 + length;
        if (length < 2 || end > bytes.length)
            return;
        yield { marker, start: at, end };
        at = end;
    }
}

// Whether a segment holds the photo's Exif data (where its orientation is).
export function isExif(bytes, segment) {
    return segment.marker === 0xe1 && segment.end - segment.start >= 10
        && String.fromCharCode(...bytes.subarray(segment.start + 4, segment.start + 10)) === "Exif\0\0";
}

// Whether the JPEG's image data runs to its end marker. A file cut short still has all
// its headers, and a reader shows it with its lower part grey or missing.
export function jpegIsWhole(bytes) {
    if (bytes[0] !== 0xff || bytes[1] !== 0xd8)
        return false;
    let at = 2;
    while (at + 4 <= bytes.length && bytes[at] === 0xff) {
        const marker = bytes[at + 1];
        if (marker === 0xff) {
            at += 1;
            continue;
        }
        if (marker === 0xda)
            break;
        at += 2 + ((bytes[at + 2] << 8) | bytes[at + 3]);
    }
    if (at + 4 > bytes.length || bytes[at + 1] !== 0xda)
        return false;
    // In the image data a 0xFF byte is followed by 0 or by a restart marker; the end
    // marker appears only at the end (a progressive file has more scans before it).
    for (let i = at + 2; i + 1 < bytes.length; ++i) {
        if (bytes[i] === 0xff && bytes[i + 1] === 0xd9)
            return true;
    }
    return false;
}

// The size and number of components of a JPEG's frame, from its SOF segment; null
// when it has none.
export function jpegFrame(bytes) {
    for (const segment of jpegSegments(bytes)) {
        const m = segment.marker;
        if (m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc && segment.end - segment.start >= 10) {
            const at = segment.start;
            return { height: (bytes[at + 5] << 8) | bytes[at + 6], width: (bytes[at + 7] << 8) | bytes[at + 8],
                components: bytes[at + 9] };
        }
    }
    return null;
}

// The Exif orientation of a JPEG (1 to 8), 1 when it has none. A camera often stores
// a photo on its side and only marks how it is to be turned.
export function jpegOrientation(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    for (const segment of jpegSegments(bytes)) {
        if (!isExif(bytes, segment) || segment.end - segment.start < 18)
            continue;
        const tiff = segment.start + 10;
        const end = segment.end;
        const little = view.getUint16(tiff) === 0x4949;
        const ifd = tiff + view.getUint32(tiff + 4, little);
        if (ifd + 2 > end)
            return 1;
        const count = view.getUint16(ifd, little);
        for (let i = 0; i < count && ifd + 2 + (i + 1) * 12 <= end; ++i) {
            const entry = ifd + 2 + i * 12;
            if (view.getUint16(entry, little) === 0x0112) {
                const value = view.getUint16(entry + 8, little);
                return value >= 1 && value <= 8 ? value : 1;
            }
        }
        return 1;
    }
    return 1;
}
