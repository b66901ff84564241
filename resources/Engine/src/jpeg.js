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
