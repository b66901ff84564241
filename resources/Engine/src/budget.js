// What decoding a PDF's pictures to write them again may take, shared by the page,
// which plans the work, and its picture workers, which do it.

// The memory that the pictures being written again at one time may take together:
// their decoded samples, their pixels and the canvas they are drawn on. Pictures wait
// for their turn within it, and one that would take more alone is left as it is.
export const picturesBudget = 512 << 20;

// Bytes a picture takes for each of its pixels while it is written again: its samples
// (at most 3 a pixel), the bitmap made of them and the canvas drawn from it (4 each).
export const bytesPerPixel = 11;

// The most pixels a picture may have to be decoded at all.
export const largestPixels = Math.floor(picturesBudget / bytesPerPixel);
