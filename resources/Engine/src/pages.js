// Tools that pick, order and turn whole pages. qpdf's page selection does the work: it
// keeps what the pages take with them (form fields, the first file's bookmarks, page
// labels), and it copies pages without reading their contents.
import { baseName, fail, progress, readInput } from "./io.js";
import { loadPdf, parseRanges } from "./pdf.js";
import { runQpdf, saveQpdfOutput } from "./qpdf.js";

function succeeded(run) {
    return run.status === 0 || run.status === 3;
}

// qpdf says what went wrong but not with which file, and it mends some damage with
// no more than a warning. A run that did not go cleanly has each of the job's inputs
// `files` loaded on its own, so that a damaged or locked file fails naming itself
// ("corrupt@i", "encrypted@i"); if every one loads, the run's own failure stands, and
// one that wants a password says so.
async function check(run, job, files) {
    if (run.status === 0)
        return;
    for (const i of files)
        await loadPdf(await readInput(job, i), i);
    if (succeeded(run))
        return;
    throw fail(/password/i.test(run.text) ? "encrypted" : "corrupt", files.length === 1 ? files[0] : undefined);
}

async function pageCount(input, job, file) {
    const run = await runQpdf(["--show-npages", "/in.pdf"], { "in.pdf": input });
    await check(run, job, [file]);
    const count = Number.parseInt(run.text.trim(), 10);
    if (!(count >= 0))
        throw fail("corrupt", file);
    return count;
}

// Saves the pages of `input` in the order `ranges` ([from, to] from 1) gives, as the
// job's output `index`.
async function savePages(input, file, ranges, job, index, isCancelled) {
    const selection = ranges.map(([from, to]) => (from === to ? `${from}` : `${from}-${to}`)).join(",");
    const run = await runQpdf(["/in.pdf", "--pages", ".", selection, "--", "/out.pdf"], { "in.pdf": input });
    await check(run, job, [file]);
    if (!(await saveQpdfOutput(run.module, "out.pdf", job, index, isCancelled)))
        throw fail("corrupt", file);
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
    return { module: run.module, parts };
}

export const pageTools = {
    "merge-pdf": async (job, ctx) => {
        const files = {};
        const args = [];
        progress(job, 0, job.files.length, 0);
        for (let i = 0; i < job.files.length; ++i) {
            // Read side by side, while qpdf's module is made.
            files[`${i}.pdf`] = readInput(job, i);
            // The first file is the one the others join, so its document keeps its
            // bookmarks, and the form fields of every file come along with their pages.
            // Each file names its pages: qpdf reads a name alone as a page range.
            args.push(...(i === 0 ? [`/${i}.pdf`, "--pages", ".", "1-z"] : [`/${i}.pdf`, "1-z"]));
        }
        const run = await runQpdf([...args, "--", "/out.pdf"], files);
        ctx.check();
        await check(run, job, job.files.map((_, i) => i));
        if (!(await saveQpdfOutput(run.module, "out.pdf", job, 0, ctx.isCancelled)))
            throw fail("corrupt");
        return [{ name: `${baseName(job.files[0].name)}-merged.pdf` }];
    },

    "split-pdf": async (job, ctx) => {
        const results = [];
        const mode = job.o.splitMode || "ranges";
        let every = 1;
        if (mode === "every") {
            every = Math.floor(Number(job.o.every));
            if (!(every >= 1))
                throw fail("badOptions");
        }
        for (let i = 0; i < job.files.length; ++i) {
            ctx.check();
            progress(job, i, job.files.length, 0);
            const input = await readInput(job, i);
            const name = (from, to) => `${baseName(job.files[i].name)}-${from === to ? from : `${from}-${to}`}.pdf`;
            if (mode === "each" || mode === "every") {
                // One pass over the file for all its parts.
                const { module, parts } = await splitEvery(input, every, job, i);
                for (const part of parts) {
                    ctx.check();
                    await saveQpdfOutput(module, part.name, job, results.length, ctx.isCancelled);
                    results.push({ name: name(part.from, part.to) });
                }
            } else {
                const groups = parseRanges(job.o.ranges, await pageCount(input, job, i));
                for (const [from, to] of groups) {
                    ctx.check();
                    await savePages(input, i, [[from, to]], job, results.length, ctx.isCancelled);
                    results.push({ name: name(from, to) });
                }
            }
        }
        return results;
    },

    "organize-pdf": async (job, ctx) => {
        const input = await readInput(job, 0);
        const order = parseRanges(job.o.order, await pageCount(input, job, 0));
        ctx.check();
        await savePages(input, 0, order, job, 0, ctx.isCancelled);
        return [{ name: `${baseName(job.files[0].name)}-organized.pdf` }];
    },

    "rotate-pdf": async (job, ctx) => {
        const angle = Number(job.o.angle ?? 90);
        if (![90, 180, 270].includes(angle))
            throw fail("badOptions");
        const which = job.o.pages === "odd" || job.o.pages === "even" ? `:${job.o.pages}` : "";
        const results = [];
        for (let i = 0; i < job.files.length; ++i) {
            ctx.check();
            progress(job, i, job.files.length, 0);
            // "+" turns each page on from where it stands.
            const run = await runQpdf([`--rotate=+${angle}:1-z${which}`, "/in.pdf", "/out.pdf"],
                { "in.pdf": await readInput(job, i) });
            await check(run, job, [i]);
            if (!(await saveQpdfOutput(run.module, "out.pdf", job, results.length, ctx.isCancelled)))
                throw fail("corrupt", i);
            results.push({ name: `${baseName(job.files[i].name)}-rotated.pdf` });
        }
        return results;
    },
};
