// Encryption and decryption with qpdf compiled to WebAssembly.
import { Failure, bundleLimits, fail, progress, readInput, writeOutput } from "./io.js";
import { loadPdf, outputName } from "./pdf.js";
import { mentions, runQpdf } from "./qpdfrun.js";

const maxPasswordBytes = 127;

const outputPartSize = 4 << 20;

function randomPassword() {
    const bytes = crypto.getRandomValues(new Uint8Array(24));
    return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

// A file locked with a password, even an empty one that opens it without asking, is
// refused as the tools built on pdf-lib refuse it ("locked": unlock-pdf opens it): the
// tools that call this take no password, and qpdf would quietly drop the lock, and
// what it forbids, from what it writes. The lock's dictionary is never packed in a compressed stream, so a file that
// does not mention it has none.
export async function refuseLocked(bytes, file) {
    if (!mentions(bytes, "/Encrypt"))
        return;
    const run = await runQpdf(["--is-encrypted", "/in.pdf"], { "in.pdf": bytes });
    if (run.status === 0)
        throw fail("locked", file);
}

// A file qpdf wrote, or null when there is none.
export function qpdfOutput(module, name) {
    try {
        return module.FS.readFile(`/${name}`);
    } catch (e) {
        return null;
    }
}

// Saves the file `name` that qpdf wrote as the job's output `index` and removes it
// from the module; false when qpdf wrote no such file. A large file is read in parts,
// each copied into the blob that goes to the app, so that the page never holds a
// second whole copy of it beside the module's own. With `saves` (a Saves of io.js),
// the save goes on while the caller does the next thing, and a small file goes with
// the outputs next to it: read whole, it costs the browser nothing until then.
export async function saveQpdfOutput(module, name, job, index, isCancelled, saves = null) {
    let stream;
    try {
        stream = module.FS.open(`/${name}`, "r");
    } catch (error) {
        return false;
    }
    let bytes;
    try {
        const size = module.FS.stat(`/${name}`).size;
        if (saves && size < bundleLimits.bytes) {
            bytes = new Uint8Array(size);
            if (size > 0 && module.FS.read(stream, bytes, 0, size, 0) !== size)
                throw fail("corrupt");
        } else {
            const parts = [];
            // No larger than the file: a buffer of the full part size made for each of
            // many small files takes longer than reading them.
            const buffer = new Uint8Array(Math.max(1, Math.min(outputPartSize, size)));
            for (let read; (read = module.FS.read(stream, buffer, 0, buffer.length)) > 0;)
                parts.push(new Blob([buffer.subarray(0, read)]));
            bytes = new Blob(parts);
        }
    } finally {
        module.FS.close(stream);
    }
    module.FS.unlink(`/${name}`);
    if (saves)
        await saves.output(job, index, bytes, isCancelled);
    else
        await writeOutput(job, index, bytes, isCancelled);
    return true;
}

// A result of qpdf smaller than this may be a document of no pages, which is looked
// for; a page, with what it needs to be shown, takes more.
const smallestWithPages = 4096;

// Saves what qpdf wrote to the sink of `run` as the job's output `index`; false when
// it wrote nothing there. `saves`: as for saveQpdfOutput. With `file`, a result of no
// pages is refused as input `file` having none.
export async function saveQpdfSink(run, job, index, isCancelled, saves = null, file = undefined) {
    const blob = run.sink.take();
    if (!blob)
        throw new Error("qpdf wrote its result out of order");
    if (blob.size === 0)
        return false;
    if (file !== undefined && blob.size < smallestWithPages)
        await refuseEmpty(new Uint8Array(await blob.arrayBuffer()), file);
    if (saves)
        await saves.output(job, index, blob, isCancelled);
    else
        await writeOutput(job, index, blob, isCancelled);
    return true;
}

export function succeeded(run) {
    return run.status === 0 || run.status === 3;
}

// The file as pdf-lib reads it, written again. qpdf as built for the page gives up on
// a file whose cross-reference table is damaged or missing, that has bytes before its
// header or after its end, or whose trailer does not name its catalogue, where pdf-lib
// reads the objects in order and mends all of these: what it writes, qpdf reads.
async function repairPdf(bytes, file) {
    const doc = await loadPdf(bytes, file);
    return doc.save({ useObjectStreams: true });
}

// Runs `attempt` (a tool's work on the inputs `files`, indices of the job's inputs);
// when it fails on a damaged file, once more with the inputs that qpdf cannot open
// mended by pdf-lib, so that every PDF tool takes what the tools on pdf-lib take.
// `attempt` receives null the first time, then a map from input index to the mended
// bytes of that input. A locked file is not mended: pdf-lib would not open it.
export async function mended(job, files, attempt) {
    try {
        return await attempt(null);
    } catch (error) {
        if (!(error instanceof Failure) || error.code !== "corrupt")
            throw error;
        const repaired = new Map();
        for (const i of files) {
            const bytes = await readInput(job, i);
            if (mentions(bytes, "/Encrypt"))
                continue;
            const run = await runQpdf(["--show-npages", "/in.pdf"], { "in.pdf": bytes });
            if (run.status !== 0)
                repaired.set(i, await repairPdf(bytes, i));
        }
        if (repaired.size === 0)
            throw error;
        return attempt(repaired);
    }
}

// Runs qpdf once on `input`; returns its exit status, its messages and the output.
// `more`: further files (name → bytes) for qpdf's folder.
async function qpdf(args, input, more = {}) {
    const run = await runQpdf([...args, "/in.pdf", "/out.pdf"], { "in.pdf": input, ...more });
    return { status: run.status, text: run.text, output: qpdfOutput(run.module, "out.pdf") };
}

// A run of `qpdf` that failed fails as damaged.
function refuseFailed(run, file) {
    if (!succeeded(run) || !run.output)
        throw fail("corrupt", file);
}

// A file (not locked) of no pages is refused, as every PDF tool refuses one.
async function refuseEmpty(bytes, file) {
    const count = await runQpdf(["--show-npages", "/in.pdf"], { "in.pdf": bytes });
    if (succeeded(count) && Number.parseInt(count.out.trim(), 10) === 0)
        throw fail("noPages", file);
}

// PDFDocEncoding's characters that Latin-1 places elsewhere or lacks, by their byte.
const pdfDocSpecial = new Map([
    ["\u2022", 0x80], ["\u2020", 0x81], ["\u2021", 0x82], ["\u2026", 0x83], ["\u2014", 0x84], ["\u2013", 0x85],
    ["\u0192", 0x86], ["\u2044", 0x87], ["\u2039", 0x88], ["\u203a", 0x89], ["\u2212", 0x8a], ["\u2030", 0x8b],
    ["\u201e", 0x8c], ["\u201c", 0x8d], ["\u201d", 0x8e], ["\u2018", 0x8f], ["\u2019", 0x90], ["\u201a", 0x91],
    ["\u2122", 0x92], ["\ufb01", 0x93], ["\ufb02", 0x94], ["\u0141", 0x95], ["\u0152", 0x96], ["\u0160", 0x97],
    ["\u0178", 0x98], ["\u017d", 0x99], ["\u0131", 0x9a], ["\u0142", 0x9b], ["\u0153", 0x9c], ["\u0161", 0x9d],
    ["\u017e", 0x9e], ["\u20ac", 0xa0],
]);

// The password in PDFDocEncoding, followed by the line end qpdf's password file
// takes; null when a character has no place in it.
function pdfDocEncoded(password) {
    const bytes = [];
    for (const character of password) {
        const code = character.codePointAt(0);
        const special = pdfDocSpecial.get(character);
        if (special !== undefined)
            bytes.push(special);
        else if ((code >= 0x20 && code <= 0x7e) || (code >= 0xa1 && code <= 0xff && code !== 0xad))
            bytes.push(code);
        else
            return null;
    }
    bytes.push(0x0a);
    return new Uint8Array(bytes);
}

export const qpdfTools = {
    "protect-pdf": async (job, ctx) => {
        const password = String(job.o.password ?? "");
        if (password === "")
            throw fail("badOptions");
        // AES-256 uses at most the first 127 bytes of a password; a longer one would
        // lock the file with a password that no reader takes.
        if (new TextEncoder().encode(password).length > maxPasswordBytes)
            throw fail("passwordTooLong");
        const results = [];
        for (let i = 0; i < job.files.length; ++i) {
            ctx.check();
            progress(job, i, job.files.length, 0);
            const output = await mended(job, [i], async (repaired) => {
                const input = repaired?.get(i) ?? await readInput(job, i);
                await refuseLocked(input, i);
                await refuseEmpty(input, i);
                // The owner password is one nobody knows: whoever opens the file with the
                // user's password gets only the rights left ticked. Each password is joined
                // to its option, so no password can be read as another argument.
                const run = await qpdf(
                    ["--encrypt", `--user-password=${password}`, `--owner-password=${randomPassword()}`, "--bits=256",
                        `--print=${job.o.allowPrint === false ? "none" : "full"}`,
                        `--extract=${job.o.allowCopy === true ? "y" : "n"}`, "--"],
                    input);
                if (run.status === 2 && /invalid password|password/i.test(run.text))
                    throw fail("locked", i);
                refuseFailed(run, i);
                return run.output;
            });
            await writeOutput(job, results.length, output, ctx.isCancelled);
            results.push({ name: outputName(job.files[i].name, "-protected.pdf") });
        }
        return results;
    },

    "unlock-pdf": async (job, ctx) => {
        const password = String(job.o.password ?? "");
        const results = [];
        for (let i = 0; i < job.files.length; ++i) {
            ctx.check();
            progress(job, i, job.files.length, 0);
            const output = await mended(job, [i], async (repaired) => {
                const input = repaired?.get(i) ?? await readInput(job, i);
                let run = await qpdf([`--password=${password}`, "--decrypt"], input);
                // Files locked with RC4 or with AES-128 take their password in PDFDocEncoding,
                // one byte a character, where qpdf here passes on the password's UTF-8 as it
                // is: a password with accents is tried again in that encoding.
                const pdfDoc = /[^\x20-\x7e]/.test(password) ? pdfDocEncoded(password) : null;
                if (run.status === 2 && /invalid password/i.test(run.text) && pdfDoc) {
                    run = await qpdf(["--password-mode=bytes", "--password-file=/password", "--decrypt"], input,
                        { password: pdfDoc });
                }
                if (run.status === 2 && /invalid password/i.test(run.text))
                    throw fail(password === "" ? "passwordRequired" : "wrongPassword", i);
                refuseFailed(run, i);
                await refuseEmpty(run.output, i);
                return run.output;
            });
            await writeOutput(job, results.length, output, ctx.isCancelled);
            results.push({ name: outputName(job.files[i].name, "-unlocked.pdf") });
        }
        return results;
    },
};
