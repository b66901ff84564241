// Tools that pick, order and turn whole pages. qpdf's page selection does the work: it
// keeps what the pages take with them (form fields, page labels, the first file's
// bookmarks, which outlines.js mends where they are not what the result should hold),
// and it copies pages without reading their contents.
import { mayLeadToNames, namedPlaces } from "./destinations.js";
import { Failure, Saves, fail, hasSink, progress, readInput, writeOutput } from "./io.js";
import { appendOutlines, losesOutlines, mapOutlines, mayHaveOutlines, readOutlines, writeOutlines } from "./outlines.js";
import { loadPdf, outputName, parseRanges } from "./pdf.js";
import { mended, qpdfOutput, refuseLocked, saveQpdfOutput, saveQpdfSink, succeeded } from "./qpdf.js";
import { compiledQpdf, runQpdf } from "./qpdfrun.js";
import { inEveryWorker, inWorker, workerCount } from "./workers.js";

// qpdf says what went wrong but not with which file, and it mends some damage with
// no more than a warning. A run that did not go cleanly has each of the job's inputs
// `files` loaded on its own, so that a damaged or locked file fails naming itself
// ("corrupt@i", "locked@i"); if every one loads, the run's own failure stands, and
// one that wants a password says so. Damage that qpdf finds only as it copies pages
// (a broken stream of objects) leaves a file that loads: with several files, each has
// its pages copied alone (`input(i)`: the bytes the run read), and the first that
// fails is the one named.
async function check(run, job, files, input = (i) => readInput(job, i)) {
    if (run.status === 0)
        return;
    for (const i of files)
        await loadPdf(await readInput(job, i), i);
    if (succeeded(run))
        return;
    if (/password/i.test(run.text))
        throw fail("locked", files.length === 1 ? files[0] : undefined);
    if (files.length > 1) {
        for (const i of files) {
            const alone = await runQpdf(["/in.pdf", "--pages", ".", "1-z", "--", "/out.pdf"], { "in.pdf": input(i) },
                0, "out.pdf");
            alone.sink.take();
            if (!succeeded(alone))
                throw fail("corrupt", i);
        }
    }
    throw fail("corrupt", files.length === 1 ? files[0] : undefined);
}

async function pageCount(input, job, file) {
    const run = await runQpdf(["--show-npages", "/in.pdf"], { "in.pdf": input });
    await check(run, job, [file]);
    const count = Number.parseInt(run.out.trim(), 10);
    if (!(count >= 0))
        throw fail("corrupt", file);
    if (count === 0)
        throw fail("noPages", file);
    return count;
}

// The most pages a new order may hold, for a file of `count` pages: each page about
// twice. qpdf copies a page for each time it is named, and an order of a hundred
// thousand would take the page's memory before anything is written.
function mostOrderedPages(count) {
    return Math.max(2 * count, 100);
}

// Saves the file `name` that qpdf wrote in `run` (or what it wrote to the run's sink,
// see runQpdf) as the job's output `index`, with the outline `outline` (pages from 0
// of that file) written into it first unless it is null, and the named destinations
// `places` (see appendOutlines) unless they are null; false when qpdf wrote no such
// file. `saves`: as for saveQpdfOutput.
async function saveWithOutlines(run, name, outline, job, index, isCancelled, file, saves = null, places = null) {
    if (!outline && !places) {
        return run.sink ? saveQpdfSink(run, job, index, isCancelled, saves)
            : saveQpdfOutput(run.module, name, job, index, isCancelled, saves);
    }
    let written;
    if (run.sink) {
        written = run.sink.take();
        if (!written)
            throw new Error("qpdf wrote its result out of order");
        if (written.size === 0)
            return false;
    } else {
        written = qpdfOutput(run.module, name);
        if (!written)
            return false;
        run.module.FS.unlink(`/${name}`);
    }
    const result = await appendOutlines(written, outline, places);
    if (!result) {
        // The long way writes the outline alone: a file qpdf wrote that this reader
        // does not follow keeps its links leading nowhere.
        const bytes = written instanceof Blob ? new Uint8Array(await written.arrayBuffer()) : written;
        written = null;
        return saveQpdfOutput(await writeOutlines(bytes, outline ?? [], file), "out.pdf", job, index, isCancelled,
            saves);
    }
    if (saves)
        await saves.output(job, index, result, isCancelled);
    else
        await writeOutput(job, index, result, isCancelled);
    return true;
}

// Saves the pages of `input` in the order `ranges` ([from, to] from 1) gives, as the
// job's output `index`. `saves`: as for saveQpdfOutput.
async function savePages(input, file, ranges, job, index, isCancelled, saves = null) {
    // qpdf keeps every bookmark of the file, those of the pages it leaves out too,
    // which then lead nowhere: the outline is written again when there are such.
    let outline = null;
    if (mayHaveOutlines(input)) {
        const outlines = await readOutlines(input, file);
        // Where each page of the input goes (the first place, for one taken twice).
        const placeOf = new Map();
        let next = 0;
        for (const [from, last] of ranges) {
            for (let page = from - 1; page < last; ++page, ++next) {
                if (!placeOf.has(page))
                    placeOf.set(page, next);
            }
        }
        const where = (page) => placeOf.get(page) ?? -1;
        if (losesOutlines(outlines, where))
            outline = mapOutlines(outlines, where);
    }
    const selection = ranges.map(([from, to]) => (from === to ? `${from}` : `${from}-${to}`)).join(",");
    const run = await runQpdf(["/in.pdf", "--pages", ".", selection, "--", "/out.pdf"], { "in.pdf": input }, 0,
        "out.pdf");
    await check(run, job, [file]);
    if (!(await saveWithOutlines(run, "out.pdf", outline, job, index, isCancelled, file, saves)))
        throw fail("corrupt", file);
}

// `job` with `args` done in one of the page's workers for input `file`, whose damage
// the worker finds is that file's.
async function inWorkerFor(file, job, args, transfer = []) {
    try {
        return await inWorker(job, args, transfer);
    } catch (error) {
        if (error instanceof Failure && error.code === "corrupt")
            throw fail("corrupt", file);
        throw error;
    }
}

// The outline of input `file`, `bytes`, and with `count` its number of pages, read in
// one of the page's workers: a large manual's bookmarks take qpdf seconds to read, and
// the page's own qpdf does the tool's work meanwhile. A copy of the bytes goes.
function outlinesInWorker(bytes, file, count) {
    return inWorkerFor(file, "pdfOutlines", { bytes, count });
}

// Input `file`, `bytes`, with its links to named places leading there directly (see
// directDestinations), made in one of the page's workers. A copy of the bytes goes.
async function withDirectLinks(bytes, file) {
    if (!mayLeadToNames(bytes))
        return bytes;
    const made = await inWorkerFor(file, "pdfDirectLinks", { bytes });
    return made ? new Uint8Array(made.bytes) : bytes;
}

// The named destinations of input `file`, `bytes`, that lead to its pages (see
// namedPlaces), read in one of the page's workers; null when it has none. A copy of
// the bytes goes.
async function placesInWorker(bytes, file) {
    if (!mayLeadToNames(bytes))
        return null;
    return inWorkerFor(file, "pdfNamedPlaces", { bytes });
}

// The bookmarks of `outlines` (pages from 0 of the whole file) that lead to pages
// `part.from` to `part.to` (from 1), leading to those pages in the part; null when
// none does.
function outlineOfPart(outlines, part) {
    const outline = mapOutlines(outlines,
        (page) => (page >= part.from - 1 && page < part.to ? page - (part.from - 1) : -1));
    return outline.length > 0 ? outline : null;
}

// For each of `parts` ({ from, to }, pages from 1, in order, none sharing a page), the
// named destinations of `places` that lead to its pages, each with its page from 0 of
// those; null for a part to which none leads. Each list is gone through once, however
// many parts a large file is split into.
function placesOfParts(places, parts) {
    if (!places)
        return parts.map(() => null);
    const partOf = new Map();
    parts.forEach((part, k) => {
        for (let page = part.from - 1; page < part.to; ++page)
            partOf.set(page, k);
    });
    const found = parts.map(() => ({ names: [], strings: [] }));
    for (const kind of ["names", "strings"]) {
        for (const [key, page, view] of places[kind]) {
            const k = partOf.get(page);
            if (k !== undefined)
                found[k][kind].push([key, page - (parts[k].from - 1), view]);
        }
    }
    return found.map((part) => (part.names.length > 0 || part.strings.length > 0 ? part : null));
}

// The outline of the files joined in this order, each file's bookmarks leading to its
// pages in the result; null when the first file's own, which qpdf keeps, is all.
async function joinedOutlines(given) {
    // The caller lets go of its list once it has started this.
    const inputs = [...given];
    const later = await Promise.all(inputs.slice(1));
    if (!later.some(mayHaveOutlines))
        return null;
    const read = await Promise.all(inputs.map(async (bytes, i) => outlinesInWorker(await bytes, i, true)));
    if (!read.slice(1).some((file) => file.outlines.length > 0))
        return null;
    const joined = [];
    let offset = 0;
    for (const file of read) {
        const first = offset;
        joined.push(...mapOutlines(file.outlines, (page) => first + page));
        offset += file.pages;
    }
    return joined;
}

// The parts qpdf split `input` into, every `every` pages, in page order, each with
// its first and last page.
async function splitEvery(input, every, job, file) {
    const run = await runQpdf([`--split-pages=${every}`, "/in.pdf", "/part-%d.pdf"], { "in.pdf": input });
    await check(run, job, [file]);
    const parts = [];
    for (const name of run.module.FS.readdir("/")) {
        const match = /^part-(\d+)(?:-(\d+))?\.pdf$/.exec(name);
        if (match)
            parts.push({ name, from: Number(match[1]), to: Number(match[2] ?? match[1]) });
    }
    parts.sort((a, b) => a.from - b.from);
    return { run, parts };
}

// Each worker that splits a part of a file holds a copy of the whole file: no more
// copies than fit in this much.
const splitCopiesBytes = 256 << 20;

// How often a wait for the workers looks at whether the run was cancelled.
const cancelCheckMs = 50;

// `promise`, or the run's cancellation as soon as it is cancelled.
async function unlessCancelled(promise, ctx) {
    let timer;
    const cancelled = new Promise((resolve) => {
        timer = setInterval(() => {
            if (ctx.isCancelled())
                resolve();
        }, cancelCheckMs);
    });
    try {
        return await Promise.race([promise, cancelled.then(() => ctx.check())]);
    } finally {
        clearInterval(timer);
    }
}

// The parts of input `i`, `input`, every `every` pages, split in the page's workers:
// each splits a run of the file's pages and sends its parts to the app itself (see
// pdfSplitPages in worker.js), so that the parts of a large file are made and sent
// side by side. qpdf writes the parts without the file's names of places, which its
// links lead to, nor with bookmarks: each gets those of its pages, read here while
// the workers split (the page has nothing else to do meanwhile), and handed to them
// once read (or nothing, when they could not be). Each part's result is added to
// `results`.
async function splitInWorkers(job, ctx, i, input, every, results, name) {
    const count = await pageCount(input, job, i);
    const parts = [];
    for (let from = 1; from <= count; from += every)
        parts.push({ from, to: Math.min(count, from + every - 1) });
    // A run each, of about as many parts: a worker's run costs it a reading of the
    // whole file, more than splitting a few dozen pages.
    const runs = Math.max(1, Math.min(workerCount, parts.length, Math.floor(splitCopiesBytes / input.length)));
    const perRun = Math.ceil(parts.length / runs);
    const qpdf = await compiledQpdf();
    const { id, sink, sinkToken } = job;
    const splits = [];
    let sent = 0;
    for (let k = 0; k < parts.length; k += perRun) {
        const own = parts.slice(k, k + perRun);
        const { port1, port2 } = new MessageChannel();
        // Each worker says how many of its parts it has sent.
        port1.onmessage = (event) => {
            if (Number.isSafeInteger(event.data?.sent)) {
                sent += event.data.sent;
                progress(job, i, job.files.length, sent / parts.length);
            }
        };
        const made = inWorkerFor(i, "pdfSplitPages", {
            job: { id, sink, sinkToken },
            bytes: input,
            qpdf,
            from: own[0].from,
            to: own[own.length - 1].to,
            every,
            first: results.length + k,
            count: own.length,
            details: port2,
        }, [port2]);
        // Heard in turn, or not at all once one failed.
        made.catch(() => {});
        splits.push({ made, own, port: port1 });
    }
    let told = false;
    try {
        const places = placesOfParts(await namedPlaces(input), parts);
        const outlines = mayHaveOutlines(input) ? await readOutlines(input, i) : [];
        let k = 0;
        for (const { own, port } of splits) {
            port.postMessage(own.map((part) => {
                return { outline: outlineOfPart(outlines, part), places: places[k++] };
            }));
        }
        told = true;
        for (const { made } of splits) {
            const outcome = await unlessCancelled(made, ctx);
            ctx.check();
            if (outcome.failed) {
                await check(outcome.failed, job, [i]);
                throw fail("corrupt", i);
            }
        }
    } finally {
        for (const { port } of splits) {
            // A worker still waiting is told to send nothing.
            if (!told)
                port.postMessage(null);
            port.close();
        }
    }
    for (const part of parts)
        results.push({ name: name(part.from, part.to) });
}

// Where a tool's input `i` is read: its mended bytes when `repaired` holds them (see
// mended), else the app's.
function inputOf(job, i, repaired) {
    return repaired?.get(i) ?? readInput(job, i);
}

async function merge(job, ctx, repaired) {
    progress(job, 0, job.files.length, 0);
    // Read side by side.
    const inputs = job.files.map((_, i) => inputOf(job, i, repaired));
    for (let i = 0; i < inputs.length; ++i)
        await refuseLocked(await inputs[i], i);
    ctx.check();
    // The result keeps the first file's names of places alone: the links of the
    // others lead to their places directly, made so while the outline is read.
    const joined = inputs.map((input, i) => (i === 0 ? input
        : Promise.resolve(input).then((bytes) => withDirectLinks(bytes, i))));
    // Read while qpdf joins the files.
    const outline = joinedOutlines(inputs);
    outline.catch(() => {});
    const files = {};
    const args = [];
    for (let i = 0; i < inputs.length; ++i) {
        // Held by `files` alone, which qpdf's run empties.
        files[`${i}.pdf`] = joined[i];
        // The first file is the one the others join, so its document keeps its
        // bookmarks, and the form fields of every file come along with their pages.
        // Each file names its pages: qpdf reads a name alone as a page range.
        args.push(...(i === 0 ? [`/${i}.pdf`, "--pages", ".", "1-z"] : [`/${i}.pdf`, "1-z"]));
    }
    inputs.length = 0;
    joined.length = 0;
    const run = await runQpdf([...args, "--", "/out.pdf"], files, 0, "out.pdf");
    ctx.check();
    await check(run, job, job.files.map((_, i) => i), (i) => inputOf(job, i, repaired));
    if (!(await saveWithOutlines(run, "out.pdf", await outline, job, 0, ctx.isCancelled)))
        throw fail("corrupt");
    return [{ name: outputName(job.files[0].name, "-merged.pdf") }];
}

// The parts of input `i`, saved as the job's outputs from `results.length` on and
// added to `results`.
async function split(job, ctx, i, repaired, mode, every, saves, results) {
    const input = await inputOf(job, i, repaired);
    await refuseLocked(input, i);
    const name = (from, to) => outputName(job.files[i].name, `-${from === to ? from : `${from}-${to}`}.pdf`);
    if (mode === "each" || mode === "every") {
        if (await hasSink(job)) {
            await splitInWorkers(job, ctx, i, input, every, results, name);
            return;
        }
        // qpdf writes the parts without the file's names of places, which its links
        // lead to: each gets those of its pages, read while qpdf splits the file.
        const named = placesInWorker(input, i);
        named.catch(() => {});
        // Nor with bookmarks: each gets those of its pages, read alike.
        const read = mayHaveOutlines(input) ? outlinesInWorker(input, i, false) : Promise.resolve({ outlines: [] });
        read.catch(() => {});
        // One pass over the file for all its parts.
        const { run, parts } = await splitEvery(input, every, job, i);
        const { outlines } = await read;
        const places = placesOfParts(await named, parts);
        if (parts.length === 0)
            throw fail("noPages", i);
        for (const [k, part] of parts.entries()) {
            ctx.check();
            if (!(await saveWithOutlines(run, part.name, outlineOfPart(outlines, part), job,
                results.length, ctx.isCancelled, i, saves, places[k])))
                throw fail("corrupt", i);
            results.push({ name: name(part.from, part.to) });
        }
    } else {
        const groups = parseRanges(job.o.ranges, await pageCount(input, job, i));
        for (const [from, to] of groups) {
            ctx.check();
            await savePages(input, i, [[from, to]], job, results.length, ctx.isCancelled, saves);
            results.push({ name: name(from, to) });
        }
    }
}

export const pageTools = {
    "merge-pdf": (job, ctx) => mended(job, job.files.map((_, i) => i), (repaired) => merge(job, ctx, repaired)),

    "split-pdf": async (job, ctx) => {
        const results = [];
        const mode = job.o.splitMode || "ranges";
        let every = 1;
        if (mode === "every") {
            every = Math.floor(Number(job.o.every));
            if (!(every >= 1))
                throw fail("badOptions");
        }
        // Each part goes to the app while the next is made.
        const saves = new Saves();
        try {
            for (let i = 0; i < job.files.length; ++i) {
                ctx.check();
                progress(job, i, job.files.length, 0);
                // A damage found when a file is first read: no part of it is saved yet.
                await mended(job, [i], (repaired) => split(job, ctx, i, repaired, mode, every, saves, results));
            }
            await saves.finish();
        } finally {
            // The workers that sent parts let go of the job's socket.
            inEveryWorker("jobEnded", { job: { sink: job.sink } }).catch(() => {});
        }
        return results;
    },

    "organize-pdf": (job, ctx) => mended(job, [0], async (repaired) => {
        const input = await inputOf(job, 0, repaired);
        await refuseLocked(input, 0);
        const count = await pageCount(input, job, 0);
        const order = parseRanges(job.o.order, count, mostOrderedPages(count));
        ctx.check();
        await savePages(input, 0, order, job, 0, ctx.isCancelled);
        return [{ name: outputName(job.files[0].name, "-organized.pdf") }];
    }),

    "rotate-pdf": async (job, ctx) => {
        const angle = Number(job.o.angle ?? 90);
        if (![90, 180, 270].includes(angle))
            throw fail("badOptions");
        const which = job.o.pages === "odd" || job.o.pages === "even" ? `:${job.o.pages}` : "";
        const results = [];
        for (let i = 0; i < job.files.length; ++i) {
            ctx.check();
            progress(job, i, job.files.length, 0);
            await mended(job, [i], async (repaired) => {
                const input = await inputOf(job, i, repaired);
                await refuseLocked(input, i);
                // "+" turns each page on from where it stands.
                const run = await runQpdf([`--rotate=+${angle}:1-z${which}`, "/in.pdf", "/out.pdf"],
                    { "in.pdf": input }, 0, "out.pdf");
                await check(run, job, [i]);
                if (!(await saveQpdfSink(run, job, results.length, ctx.isCancelled, null, i)))
                    throw fail("corrupt", i);
            });
            results.push({ name: outputName(job.files[i].name, "-rotated.pdf") });
        }
        return results;
    },
};
