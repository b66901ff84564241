// Where things drawn on a page land: in the page as a reader sees it, which is its
// crop box turned by its /Rotate, not the media box as it is stored.
import fontkit from "@pdf-lib/fontkit";
import { PDFArray, PDFName, PDFNumber, StandardFonts, degrees } from "pdf-lib";
import { fail, readEngineFile } from "./io.js";

// A box as [left, bottom, right, top], whichever corners it was written with;
// undefined when it is not four numbers.
function corners(box) {
    if (!(box instanceof PDFArray) || box.size() !== 4)
        return undefined;
    const values = [0, 1, 2, 3].map((i) => box.lookup(i));
    if (!values.every((value) => value instanceof PDFNumber))
        return undefined;
    const [a, b, c, d] = values.map((value) => value.asNumber());
    return [Math.min(a, c), Math.min(b, d), Math.max(a, c), Math.max(b, d)];
}

// A page's entry, from the page or the page tree above it.
function inherited(page, key) {
    const value = page.node.getInheritableAttribute(PDFName.of(key));
    return value === undefined ? undefined : page.node.context.lookup(value);
}

// Readers are made for pages of at most this many units a side, and show a larger
// one scaled down to fit: a mark of the size it has on a paper page would be lost on
// it, and is drawn as it would look on a page of Letter's width instead.
const largestSide = 14400;
const ordinarySide = 612;

// The page as shown: its width and height, a function from a shown point (from the
// shown page's lower left corner) to the page's own coordinates, the turn (in
// degrees, anticlockwise in the page's own coordinates) that makes shown text
// upright, and the scale that marks are drawn at. What a reader shows is the crop
// box (the media box when there is none) within the media box; a page where that
// has no area shows nothing, and fails as damaged (`file`: the input it is in).
export function shownPage(page, file) {
    const media = corners(inherited(page, "MediaBox"));
    const crop = corners(inherited(page, "CropBox")) ?? media;
    if (!media || !crop)
        throw fail("corrupt", file);
    const x = Math.max(media[0], crop[0]);
    const y = Math.max(media[1], crop[1]);
    const width = Math.min(media[2], crop[2]) - x;
    const height = Math.min(media[3], crop[3]) - y;
    if (!(width > 0 && height > 0) || !Number.isFinite(width * height))
        throw fail("corrupt", file);
    const shorter = Math.min(width, height);
    const scale = shorter > largestSide ? shorter / ordinarySide : 1;
    const turn = (((page.getRotation().angle % 360) + 360) % 360 / 90 | 0) * 90;
    switch (turn) {
    case 90:
        return { width: height, height: width, turn, scale, at: (u, v) => ({ x: x + width - v, y: y + u }) };
    case 180:
        return { width, height, turn, scale, at: (u, v) => ({ x: x + width - u, y: y + height - v }) };
    case 270:
        return { width: height, height: width, turn, scale, at: (u, v) => ({ x: x + v, y: y + height - u }) };
    default:
        return { width, height, turn: 0, scale, at: (u, v) => ({ x: x + u, y: y + v }) };
    }
}

// The bundled fonts for text beyond the standard fonts' encoding, in the order they
// are tried for each character: most alphabets, then Chinese, Japanese and Korean.
const unicodeFontFiles = ["DejaVuSans-Bold.ttf", "DroidSansFallbackFull.ttf"];
let unicodeFaces = null;

// The font subsetter copies each glyph as it is stored, but writes the short form of
// the glyph index, which counts in pairs of bytes: a glyph of odd length (common in
// the CJK font) shifts every glyph after it, and they draw as nothing. Each copied
// glyph is padded to an even length, as the format asks.
function padSubsetGlyphs(face) {
    const subset = Object.getPrototypeOf(face.createSubset());
    if (subset.lumaroPadded || typeof subset._addGlyph !== "function")
        return;
    const addGlyph = subset._addGlyph;
    subset._addGlyph = function (gid) {
        const index = addGlyph.call(this, gid);
        const glyph = this.glyf[index];
        if (glyph.length % 2) {
            const padded = glyph.constructor.alloc(glyph.length + 1);
            padded.set(glyph, 0);
            this.glyf[index] = padded;
            this.offset += 1;
        }
        return index;
    };
    subset.lumaroPadded = true;
}

async function faces() {
    if (!unicodeFaces) {
        const loaded = [];
        for (const file of unicodeFontFiles) {
            const bytes = await readEngineFile(file);
            loaded.push({ bytes, face: fontkit.create(bytes) });
        }
        padSubsetGlyphs(loaded[0].face);
        unicodeFaces = loaded;
    }
    return unicodeFaces;
}

// `text` cut into runs of one font each, as [{ text, font }], with fonts of `doc`: the
// standard font when its encoding holds every character, else the bundled fonts,
// embedded with only the glyphs the text uses. Text that none can draw is refused
// rather than drawn as empty boxes.
export async function textRuns(doc, text, standard = StandardFonts.Helvetica) {
    const plain = await doc.embedFont(standard);
    try {
        plain.encodeText(text);
        return [{ text, font: plain }];
    } catch (error) {
        // Not in the standard font's encoding.
    }
    const all = await faces();
    const runs = [];
    for (const character of text) {
        const space = /\s/u.test(character);
        let which = space && runs.length ? runs[runs.length - 1].which : all.findIndex(({ face }) =>
            face.hasGlyphForCodePoint(character.codePointAt(0)));
        if (which < 0 && space)
            which = 0;
        if (which < 0)
            throw fail("unsupportedText");
        if (runs.length && runs[runs.length - 1].which === which)
            runs[runs.length - 1].text += character;
        else
            runs.push({ text: character, which });
    }
    doc.registerFontkit(fontkit);
    const embedded = new Map();
    for (const run of runs) {
        if (!embedded.has(run.which))
            embedded.set(run.which, await doc.embedFont(all[run.which].bytes, { subset: true }));
        run.font = embedded.get(run.which);
    }
    return runs.map(({ text, font }) => ({ text, font }));
}

export function runsWidth(runs, size) {
    return runs.reduce((sum, run) => sum + run.font.widthOfTextAtSize(run.text, size), 0);
}

// Draws the runs one after the other along the direction `angle` (degrees,
// anticlockwise), from `x`, `y`.
export function drawRuns(page, runs, { x, y, size, angle, ...style }) {
    const radians = (angle * Math.PI) / 180;
    let along = 0;
    for (const run of runs) {
        page.drawText(run.text, { x: x + along * Math.cos(radians), y: y + along * Math.sin(radians), size,
            font: run.font, rotate: degrees(angle), ...style });
        along += run.font.widthOfTextAtSize(run.text, size);
    }
}
