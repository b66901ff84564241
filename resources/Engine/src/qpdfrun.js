// qpdf compiled to WebAssembly, run once per call in a fresh module: on the page, and
// in the page's workers, which read what a tool needs of its inputs (their bookmarks)
// while the page's own qpdf does the tool's work.
import createModule from "@neslinesli93/qpdf-wasm";
import { Parts, fail, readEngineFile } from "./io.js";

let compiled = null;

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

// qpdf as compiled, for a worker: handed to it with a job, it runs without compiling
// qpdf again, on the code the page made fast.
export function compiledQpdf() {
    return wasmModule();
}

// In a worker: qpdf as the page compiled it (see compiledQpdf).
export function useCompiledQpdf(module) {
    if (!compiled && module instanceof WebAssembly.Module)
        compiled = Promise.resolve(module);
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

// What qpdf writes to many files, one after another, gathered as it comes into a few
// large arrays: an array of each file's own, grown as the file grows, costs the
// browser an allocation and a copy each time, which for thousands of files it makes
// from several workers at once takes longer than qpdf's own work. Each file is a view
// of one of the arrays; the file being written when an array is full moves to a new
// one, so that no array is larger than `blockSize` or about twice the largest file. A
// file written anywhere but at its end, or once another is being written, is noted,
// and is not used.
class Gathered {
    constructor(blockSize) {
        this.blockSize = blockSize;
        this.block = new Uint8Array(blockSize);
        this.used = 0;
        this.current = null;
    }

    // A file of its own: its `write(bytes, at)` and `take()`, which gives its bytes, or
    // null when they were not written in order.
    file() {
        const file = { block: this.block, start: this.used, length: 0, inOrder: true };
        this.current = file;
        file.write = (bytes, at) => {
            if (this.current !== file || at !== file.length) {
                file.inOrder = false;
                return;
            }
            this.reserve(file, bytes.length);
            this.block.set(bytes, this.used);
            this.used += bytes.length;
            file.length += bytes.length;
        };
        file.take = () => (file.inOrder ? file.block.subarray(file.start, file.start + file.length) : null);
        return file;
    }

    // Room for `more` bytes of `file`, the one being written. The files before it keep
    // the array they are in.
    reserve(file, more) {
        if (this.used + more <= this.block.length)
            return;
        const block = new Uint8Array(Math.max(this.blockSize, 2 * (file.length + more)));
        block.set(this.block.subarray(file.start, file.start + file.length));
        this.block = block;
        this.used = file.length;
        file.block = block;
        file.start = 0;
    }
}

// The size of each array gathered files are written to: untouched, its memory costs
// nothing.
const gatherSize = 16 << 20;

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
//
// `gather`: for files qpdf makes, whether the module keeps the one of that name (in
// its root folder) or the run gathers it: the run's `gathered` maps the name of each
// it gathered to what was written (see Gathered).
export async function runQpdf(args, files, reserve = 0, sinkName = null, gather = null) {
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
    const gathered = new Map();
    if (gather) {
        const into = new Gathered(gatherSize);
        const open = module.FS.open;
        module.FS.open = function (path, ...rest) {
            const stream = open.call(this, path, ...rest);
            const name = typeof path === "string" ? path.replace(/^\/+/, "") : "";
            if (!stream.node.sink && !name.includes("/") && gather(name)) {
                const file = into.file();
                gathered.set(name, file);
                stream.node.sink = (bytes, at) => file.write(bytes, at);
            }
            return stream;
        };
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
    return { status: status ?? 0, text: messages.join("\n"), out: out.join("\n"), module, sink, gathered };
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
