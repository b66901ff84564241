// The PDF tools, on pdf-lib.
import { PDFArray, PDFDict, PDFDocument, PDFName, StandardFonts, degrees, rgb, EncryptedPDFError } from "pdf-lib";
import { compressImages } from "./compress.js";
import { embedPng, pdfPictures } from "./images.js";
import { baseName, fail, progress, readInput, writeOutput } from "./io.js";
import { drawRuns, runsWidth, shownPage, textRuns } from "./place.js";

// The recommended level's budget, for a job that names none.
const defaultKbPerPage = 80;
const keptAbovePercent = 98;

// `file` is the input's index, so that a failure names it.
export async function loadPdf(bytes, file) {
    let doc;
    try {
        doc = await PDFDocument.load(bytes, { updateMetadata: false });
    } catch (error) {
        // A file locked with AES may fail to parse before the parser reads its
        // trailer's /Encrypt; it still needs unlocking, not a repair. The tools here
        // take no password for it: unlock-pdf does.
        if (error instanceof EncryptedPDFError || new TextDecoder("latin1").decode(bytes).includes("/Encrypt"))
            throw fail("locked", file);
        throw fail("corrupt", file);
    }
    // The parser takes a file with no catalogue, or with a page tree that loops, and
    // the fault would show later as an error of ours: the page tree is walked here.
    let pages;
    try {
        pages = doc.getPageCount();
    } catch (error) {
        throw fail("corrupt", file);
    }
    if (nestsTooDeep(doc))
        throw fail("corrupt", file);
    // A document with no page has nothing to number, mark, split or write again:
    // drawing on it would add a page it never had.
    if (pages === 0)
        throw fail("noPages", file);
    return doc;
}

// A result's file name that the app saves whole: a folder takes 255 bytes of name,
// and the app keeps 8 of them for a counter that keeps two results apart. A long
// stem is cut, never `suffix` (extension included), which tells the results apart.
const nameBytes = 255 - 8;

export function outputName(inputName, suffix) {
    const stem = baseName(inputName);
    const encoder = new TextEncoder();
    let room = nameBytes - encoder.encode(suffix).length;
    if (encoder.encode(stem).length <= room)
        return stem + suffix;
    let kept = "";
    // Cut between characters as they are seen, never inside one.
    for (const { segment } of new Intl.Segmenter(undefined, { granularity: "grapheme" }).segment(stem)) {
        const size = encoder.encode(segment).length;
        if (size > room)
            break;
        kept += segment;
        room -= size;
    }
    return kept + suffix;
}

// qpdf, and readers like it, drop an object whose arrays and dictionaries nest deeper
// than this, and with it a page that holds one: pdf-lib reads it, but what it would
// write of it no reader shows as it was.
const deepestNesting = 500;

function nestsTooDeep(doc) {
    for (const [, object] of doc.context.enumerateIndirectObjects()) {
        const pending = [[object.dict instanceof PDFDict ? object.dict : object, 1]];
        while (pending.length > 0) {
            const [value, depth] = pending.pop();
            const inside = value instanceof PDFArray ? value.asArray() : value instanceof PDFDict ? value.values() : null;
            if (!inside)
                continue;
            if (depth > deepestNesting)
                return true;
            for (const item of inside)
                pending.push([item, depth + 1]);
        }
    }
    return false;
}

async function save(doc) {
    return doc.save({ useObjectStreams: true });
}

// "1-3, 4, 7-9" → [[1,3],[4,4],[7,9]]; page numbers from 1, checked against `count`;
// an order of more than `most` pages in all is refused.
export function parseRanges(text, count, most = Infinity) {
    const parts = String(text ?? "").split(",").map((part) => part.trim()).filter((part) => part !== "");
    if (parts.length === 0)
        throw fail("badPages");
    let total = 0;
    return parts.map((part) => {
        const match = /^(\d+)\s*(?:-\s*(\d+))?$/.exec(part);
        if (!match)
            throw fail("badPages");
        const from = Number(match[1]);
        const to = match[2] === undefined ? from : Number(match[2]);
        if (from < 1 || to < from || to > count)
            throw fail("badPages");
        total += to - from + 1;
        if (total > most)
            throw fail("badOptions");
        return [from, to];
    });
}

function hexColour(text) {
    const match = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(String(text ?? ""));
    if (!match)
        return rgb(0.9, 0.2, 0.18);
    return rgb(parseInt(match[1], 16) / 255, parseInt(match[2], 16) / 255, parseInt(match[3], 16) / 255);
}

// Runs `edit` on every input PDF and writes one output per input.
async function eachPdf(job, ctx, suffix, edit) {
    const results = [];
    for (let i = 0; i < job.files.length; ++i) {
        ctx.check();
        progress(job, i, job.files.length, 0);
        const doc = await loadPdf(await readInput(job, i), i);
        ctx.check();
        await edit(doc, i);
        await writeOutput(job, results.length, await save(doc), ctx.isCancelled);
        results.push({ name: outputName(job.files[i].name, `${suffix}.pdf`) });
    }
    return results;
}

export const pdfTools = {
    "add-page-numbers": (job, ctx) =>
        eachPdf(job, ctx, "-numbered", async (doc, file) => {
            const font = await doc.embedFont(StandardFonts.Helvetica);
            const start = Number.isFinite(Number(job.o.startAt)) ? Number(job.o.startAt) : 1;
            const position = String(job.o.position || "bottom-center");
            const pages = doc.getPages();
            // Every page is measured before any is drawn on, so that a page that cannot
            // be shown leaves the file untouched.
            const shown = pages.map((page) => shownPage(page, file));
            pages.forEach((page, index) => {
                const n = start + index;
                const text = job.o.format === "page-n" ? `Page ${n}` : job.o.format === "n-of-total" ? `${n} / ${start + pages.length - 1}` : `${n}`;
                const size = (Number(job.o.fontSize) || 11) * shown[index].scale;
                const textWidth = font.widthOfTextAtSize(text, size);
                const margin = 24 * shown[index].scale;
                const { width, height, at, turn } = shown[index];
                const u = position.endsWith("left") ? margin : position.endsWith("right") ? width - margin - textWidth : (width - textWidth) / 2;
                const v = position.startsWith("top") ? height - margin - size : margin;
                page.drawText(text, { ...at(u, v), size, font, color: rgb(0, 0, 0), rotate: degrees(turn) });
            });
        }),

    "watermark-pdf": (job, ctx) =>
        eachPdf(job, ctx, "-watermarked", async (doc, file) => {
            const text = String(job.o.text ?? "");
            if (text.trim() === "")
                throw fail("badOptions");
            const runs = await textRuns(doc, text, StandardFonts.HelveticaBold);
            const opacity = Math.min(1, Math.max(0.05, (Number(job.o.opacity) || 25) / 100));
            const diagonal = job.o.diagonal !== false;
            const angle = diagonal ? Math.PI / 4 : 0;
            const pages = doc.getPages();
            const shownPages = pages.map((page) => shownPage(page, file));
            for (const [index, page] of pages.entries()) {
                const shown = shownPages[index];
                const size = (Number(job.o.fontSize) || 48) * shown.scale;
                const textWidth = runsWidth(runs, size);
                // Centred on the shown page: start half the text back along its own
                // direction.
                const u = shown.width / 2 - (Math.cos(angle) * textWidth) / 2 + (Math.sin(angle) * size) / 3;
                const v = shown.height / 2 - (Math.sin(angle) * textWidth) / 2 - (Math.cos(angle) * size) / 3;
                drawRuns(page, runs, { ...shown.at(u, v), size, color: hexColour(job.o.color), opacity,
                    angle: (diagonal ? 45 : 0) + shown.turn });
            }
        }),

    "compress-pdf": async (job, ctx) => {
        const results = [];
        for (let i = 0; i < job.files.length; ++i) {
            ctx.check();
            progress(job, i, job.files.length, 0);
            const input = await readInput(job, i);
            const doc = await loadPdf(input, i);
            const kbPerPage = Number(job.o.kbPerPage);
            const { unread } = await compressImages(doc, kbPerPage > 0 ? kbPerPage : defaultKbPerPage,
                ctx.isCancelled, (done, total) => progress(job, i, job.files.length, done / total));
            ctx.check();
            const output = await save(doc);
            // The app keeps the original where the result saves less than this (the
            // compress rule): a smaller file that is not small enough is no result.
            if (output.length * 100 >= input.length * keptAbovePercent) {
                // Pictures this tool cannot write again may be what makes the file
                // large; "already as small as it gets" would not be true of it.
                if (unread > 0)
                    throw fail("picturesNotCompressible", i);
                if (job.files.length === 1)
                    throw fail("alreadySmall");
            }
            await writeOutput(job, results.length, output.length < input.length ? output : input, ctx.isCancelled);
            results.push({ name: outputName(job.files[i].name, "-compressed.pdf") });
        }
        return results;
    },

    "remove-pdf-metadata": (job, ctx) =>
        eachPdf(job, ctx, "-clean", async (doc) => {
            const info = doc.context.trailerInfo.Info;
            if (info)
                doc.context.delete(info);
            doc.context.trailerInfo.Info = undefined;
            // Metadata hangs off the catalogue, every page and any other object (an
            // image, a form): the XMP streams go, and so do the references to them and
            // the data applications leave with a page (/PieceInfo).
            for (const [ref, object] of doc.context.enumerateIndirectObjects()) {
                const dict = object instanceof PDFDict ? object : object.dict instanceof PDFDict ? object.dict : null;
                if (!dict)
                    continue;
                if (dict.get(PDFName.of("Type")) === PDFName.of("Metadata")) {
                    doc.context.delete(ref);
                    continue;
                }
                for (const key of metadataKeys)
                    dict.delete(PDFName.of(key));
            }
            for (const key of metadataKeys)
                doc.catalog.delete(PDFName.of(key));
        }),
};

const metadataKeys = ["Metadata", "PieceInfo", "LastModified"];

const pageSizes = { a4: [595.28, 841.89], letter: [612, 792] };
const margins = { none: 0, small: 20, large: 50 };

async function imagesToPdf(job, ctx, pageSize, margin) {
    const doc = await PDFDocument.create();
    for (let i = 0; i < job.files.length; ++i) {
        ctx.check();
        progress(job, i, job.files.length, 0);
        for await (const picture of pdfPictures(await readInput(job, i), i)) {
            let image;
            try {
                image = picture.jpeg ? await doc.embedJpg(picture.jpeg) : await embedPng(doc, picture);
            } catch (error) {
                throw fail("corrupt", i);
            }
            const size = pageSizes[pageSize];
            const [width, height] = size ?? [image.width + 2 * margin, image.height + 2 * margin];
            const page = doc.addPage([width, height]);
            const scale = Math.min((width - 2 * margin) / image.width, (height - 2 * margin) / image.height);
            const drawn = { width: image.width * scale, height: image.height * scale };
            page.drawImage(image, { x: (width - drawn.width) / 2, y: (height - drawn.height) / 2, ...drawn });
            ctx.check();
        }
    }
    await writeOutput(job, 0, await save(doc), ctx.isCancelled);
    return [{ name: `${baseName(job.files[0].name)}.pdf` }];
}

export const imagePdfTools = {
    "jpg-to-pdf": (job, ctx) => imagesToPdf(job, ctx, job.o.pageSize || "fit", margins[job.o.margin] ?? 0),
    "png-to-pdf": (job, ctx) => imagesToPdf(job, ctx, job.o.pageSize || "a4", 0),
};
