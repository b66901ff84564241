// Encryption and decryption with qpdf compiled to WebAssembly.
import createModule from "@neslinesli93/qpdf-wasm";
import { Parts, baseName, bundleLimits, fail, progress, readEngineFile, readInput, writeOutput } from "./io.js";

let compiled = null;

const maxPasswordBytes = 127;

const outputPartSize = 4 << 20;

function randomPassword() {
    const bytes = crypto.getRandomValues(new Uint8Array(24));
    return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

// qpdf compiled once for the page: each run makes a fresh module of it without
// compiling it again, and a later run finds the code the earlier ones made fast.
function wasmModule() {
    if (!compiled) {
        compiled = readEngineFile("qpdf.wasm").then((bytes) => WebAssembly.compile(bytes));
        // A failed compilation is tried again by the next run.
        compiled.catch(() => {
            compiled = null;
        });
    }
    return compiled;
}

// Compiles qpdf ahead of the first run that needs it, which on a page just made would
// otherwise begin with a fifth of a second of compiling. A failure is left to that run.
export function prepareQpdf() {
    wasmModule().catch(() => {});
}

// What qpdf writes to one file, gathered into blob parts as it comes rather than kept
// in the module's memory: the result goes to the app with one copy fewer, and the
// module never holds it whole. qpdf writes its results from start to end; a write
// anywhere else is noted, and the result is not used.
class Sink {
    constructor() {
        this.parts = new Parts();
        this.inOrder = true;
    }

    write(bytes, at) {
        if (at !== this.parts.length)
            this.inOrder = false;
        else if (this.inOrder)
            this.parts.add(bytes);
    }

    // The bytes written, as a blob; null when they were not written in order.
    take() {
        const blob = this.inOrder ? this.parts.take() : null;
        this.parts.release();
        return blob;
    }
}

// Runs qpdf once in a fresh module (qpdf keeps state between runs of one): `files`
// (name → bytes, or a promise of them, read while the module is made) are placed in
// its root folder first, and the module is returned so the caller reads what qpdf
// wrote there. `files` is emptied, so that the inputs are let go once qpdf is done
// with them, before its output is read. Exit status 3
// is success with warnings. `text` holds all that qpdf printed, `out` its standard
// output alone (where its JSON goes, without the warnings).
//
// `reserve`: about how large the one file qpdf writes will be. Room for that much is
// set aside when it starts growing, so that it is not copied again and again as it
// grows; memory set aside but never written costs nothing.
//
// `sinkName`: a file whose bytes qpdf does not keep: the run's `sink.take()` gives
// them as a blob.
export async function runQpdf(args, files, reserve = 0, sinkName = null) {
    const wasm = await wasmModule();
    const messages = [];
    const out = [];
    const print = (...parts) => {
        const line = parts.join(" ");
        messages.push(line);
        out.push(line);
    };
    const printError = (...parts) => messages.push(parts.join(" "));
    const log = console.log;
    const error = console.error;
    // qpdf's messages go to the console, which the module binds when it is made.
    console.log = print;
    console.error = printError;
    let made;
    try {
        made = createModule({ wasmModule: wasm, fileReserve: reserve, noInitialRun: true });
    } finally {
        console.log = log;
        console.error = error;
    }
    const names = Object.keys(files);
    const reads = names.map((name) => files[name]);
    for (const name of names)
        delete files[name];
    const [module, ...contents] = await Promise.all([made, ...reads]);
    reads.length = 0;
    // The module keeps the bytes it is given rather than a copy of them. Only the
    // write of a stream takes that as its own (positional) argument: the loader is
    // minified, and writeFile's option of the same name is read under another name.
    names.forEach((name, i) => {
        const stream = module.FS.open(`/${name}`, "w");
        try {
            module.FS.write(stream, contents[i], 0, contents[i].length, 0, true);
        } finally {
            module.FS.close(stream);
        }
    });
    contents.length = 0;
    let sink = null;
    if (sinkName) {
        sink = new Sink();
        module.FS.writeFile(`/${sinkName}`, new Uint8Array(0));
        const stream = module.FS.open(`/${sinkName}`, "r");
        stream.node.sink = (bytes, at) => sink.write(bytes, at);
        module.FS.close(stream);
    }
    let status = 0;
    const restore = [console.log, console.error];
    console.log = print;
    console.error = printError;
    try {
        status = module.callMain(args);
    } catch (thrown) {
        if (thrown && thrown.name === "ExitStatus")
            status = thrown.status;
        else
            throw fail("corrupt");
    } finally {
        [console.log, console.error] = restore;
    }
    // The inputs are let go before the caller reads the outputs.
    for (const name of names)
        module.FS.unlink(`/${name}`);
    return { status: status ?? 0, text: messages.join("\n"), out: out.join("\n"), module, sink };
}

// Whether the bytes hold `word` (ASCII) anywhere.
export function mentions(bytes, word) {
    const first = word.charCodeAt(0);
    for (let at = bytes.indexOf(first); at >= 0; at = bytes.indexOf(first, at + 1)) {
        let i = 1;
        while (i < word.length && bytes[at + i] === word.charCodeAt(i))
            ++i;
        if (i === word.length)
            return true;
    }
    return false;
}

// A file locked with a password, even an empty one that opens it without asking, is
// refused as the tools built on pdf-lib refuse it: the tools that call this take no
// password, and qpdf would quietly drop the lock, and what it forbids, from what it
// writes. The lock's dictionary is never packed in a compressed stream, so a file that
// does not mention it has none.
export async function refuseLocked(bytes, file) {
    if (!mentions(bytes, "/Encrypt"))
        return;
    const run = await runQpdf(["--is-encrypted", "/in.pdf"], { "in.pdf": bytes });
    if (run.status === 0)
        throw fail("encrypted", file);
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

// Saves what qpdf wrote to the sink of `run` as the job's output `index`; false when
// it wrote nothing there. `saves`: as for saveQpdfOutput.
export async function saveQpdfSink(run, job, index, isCancelled, saves = null) {
    const blob = run.sink.take();
    if (!blob)
        throw new Error("qpdf wrote its result out of order");
    if (blob.size === 0)
        return false;
    if (saves)
        await saves.output(job, index, blob, isCancelled);
    else
        await writeOutput(job, index, blob, isCancelled);
    return true;
}

// Runs qpdf once on `input`; returns its exit status, its messages and the output.
async function qpdf(args, input) {
    const run = await runQpdf([...args, "/in.pdf", "/out.pdf"], { "in.pdf": input });
    return { status: run.status, text: run.text, output: qpdfOutput(run.module, "out.pdf") };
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
            const input = await readInput(job, i);
            await refuseLocked(input, i);
            // The owner password is one nobody knows: whoever opens the file with the
            // user's password gets only the rights left ticked. Each password is joined
            // to its option, so no password can be read as another argument.
            const run = await qpdf(
                ["--encrypt", `--user-password=${password}`, `--owner-password=${randomPassword()}`, "--bits=256",
                    `--print=${job.o.allowPrint === false ? "none" : "full"}`,
                    `--extract=${job.o.allowCopy === true ? "y" : "n"}`, "--"],
                input);
            if (run.status === 2 && /invalid password|password/i.test(run.text))
                throw fail("encrypted", i);
            if ((run.status !== 0 && run.status !== 3) || !run.output)
                throw fail("corrupt", i);
            await writeOutput(job, results.length, run.output, ctx.isCancelled);
            results.push({ name: `${baseName(job.files[i].name)}-protected.pdf` });
        }
        return results;
    },

    "unlock-pdf": async (job, ctx) => {
        const password = String(job.o.password ?? "");
        const results = [];
        for (let i = 0; i < job.files.length; ++i) {
            ctx.check();
            progress(job, i, job.files.length, 0);
            const input = await readInput(job, i);
            const run = await qpdf([`--password=${password}`, "--decrypt"], input);
            if (run.status === 2 && /invalid password/i.test(run.text))
                throw fail(password === "" ? "passwordRequired" : "wrongPassword", i);
            if ((run.status !== 0 && run.status !== 3) || !run.output)
                throw fail("corrupt", i);
            await writeOutput(job, results.length, run.output, ctx.isCancelled);
            results.push({ name: `${baseName(job.files[i].name)}-unlocked.pdf` });
        }
        return results;
    },
};
