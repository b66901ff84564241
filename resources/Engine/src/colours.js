// Whether a picture's colours must be converted for an output that carries no colour
// profile and so is read as sRGB. Most pictures are sRGB already, many saying so only
// loosely (a PNG's gAMA and cHRM of sRGB's values, as common tools write them), and
// converting them costs a pass over every pixel for no visible change. A picture with
// an embedded profile, or a gamma or primaries of its own, is converted.
import { jpegSegments } from "./jpeg.js";

const srgbGamma = 45455; // 1/2.2, as a PNG writes it (× 100,000)
const srgbWhiteAndPrimaries = [31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000];

function near(value, expected, tolerance) {
    return Math.abs(value - expected) <= tolerance;
}

function pngNeedsConversion(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    for (let at = 8; at + 8 <= bytes.length;) {
        const length = view.getUint32(at);
        const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
        const data = at + 8;
        if (type === "IDAT" || type === "IEND" || data + length > bytes.length)
            return false;
        if (type === "iCCP")
            return true;
        if (type === "sRGB")
            return false;
        if (type === "gAMA" && length === 4 && !near(view.getUint32(data), srgbGamma, 1000))
            return true;
        if (type === "cHRM" && length === 32
            && srgbWhiteAndPrimaries.some((expected, i) => !near(view.getUint32(data + i * 4), expected, 1000)))
            return true;
        at = data + length + 4;
    }
    return false;
}

function jpegHasProfile(bytes) {
    for (const segment of jpegSegments(bytes)) {
        if (segment.marker === 0xe2 && segment.end - segment.start >= 16
            && String.fromCharCode(...bytes.subarray(segment.start + 4, segment.start + 16)) === "ICC_PROFILE\0")
            return true;
    }
    return false;
}

function webpHasProfile(bytes) {
    // An extended WebP's header flags an ICC profile in bit 5.
    return bytes.length > 20 && String.fromCharCode(...bytes.subarray(12, 16)) === "VP8X" && (bytes[20] & 0x20) !== 0;
}

export function needsColourConversion(bytes) {
    if (bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47)
        return pngNeedsConversion(bytes);
    if (bytes[0] === 0xff && bytes[1] === 0xd8)
        return jpegHasProfile(bytes);
    if (String.fromCharCode(...bytes.subarray(0, 4)) === "RIFF" && String.fromCharCode(...bytes.subarray(8, 12)) === "WEBP")
        return webpHasProfile(bytes);
    // Other formats (GIF, BMP) carry no colour space of their own.
    return false;
}
