// Archives, images and checksums.
import { Zip, ZipDeflate, ZipPassThrough } from "fflate";
import { sha1 } from "@noble/hashes/legacy.js";
import { sha256, sha512 } from "@noble/hashes/sha2.js";
import { encodeImages, isAnimated } from "./images.js";
import { Output, baseName, fail, inputSize, progress, readInput, writeOutput } from "./io.js";

const pieceSize = 8 << 20;

// Reads an input in pieces of 8 MiB, so that a large one is never held whole.
async function* pieces(job, index, size) {
    for (let offset = 0; offset < size; offset += pieceSize)
        yield await readInput(job, index, [offset, Math.min(size, offset + pieceSize)]);
}

// A piece that comes back shorter than asked means the input changed or could not
// be read whole: the run fails rather than work on part of it.
async function* checkedPieces(job, index, size) {
    let seen = 0;
    for await (const piece of pieces(job, index, size)) {
        seen += piece.length;
        yield piece;
    }
    if (seen !== size)
        throw fail("unreadable");
}

// Each entry of an archive gets a name no other entry has, whatever the names the
// numbering makes: two entries of one name leave only one file when unpacked.
// The numbers before the last one a name was given are taken already, so each name
// starts after it: looking at them again would take n² looks for n entries of one name.
export function uniqueNames(files) {
    const used = new Set();
    const next = new Map(); // name → the number to try next
    return files.map((file) => {
        let name = file.name;
        if (used.has(name)) {
            const base = baseName(file.name);
            let n = next.get(file.name) ?? 2;
            do
                name = `${base} ${n++}${file.name.slice(base.length)}`;
            while (used.has(name));
            next.set(file.name, n);
        }
        used.add(name);
        return name;
    });
}

const hashes = { sha256, sha512, sha1 };

function hex(bytes) {
    return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

function folderParts(path) {
    return path.split("/").filter((part) => part !== "").slice(0, -1);
}

// `path` as seen from `folder` (both given as their parts), as a checker run in that
// folder finds it.
function relativePath(folder, path) {
    const parts = path.split("/").filter((part) => part !== "");
    let shared = 0;
    while (shared < folder.length && shared < parts.length - 1 && folder[shared] === parts[shared])
        ++shared;
    return [...Array(folder.length - shared).fill(".."), ...parts.slice(shared)].join("/");
}

// The names a checksum list gives its files. The list is saved beside the first file,
// and a checker reads each name from there: files of one name from different folders
// are named by their path from that folder, which tells them apart and still finds
// them; every other file by its name alone.
function checksumNames(files) {
    const counts = new Map();
    for (const file of files)
        counts.set(file.name, (counts.get(file.name) ?? 0) + 1);
    const listFolder = typeof files[0]?.path === "string" ? folderParts(files[0].path) : null;
    return files.map((file) => (counts.get(file.name) > 1 && listFolder && typeof file.path === "string"
        ? relativePath(listFolder, file.path) : file.name));
}

// One line of a checksum list, as sha256sum writes it: a name holding a backslash or a
// line break is escaped, and its line starts with a backslash to say so.
function checksumLine(digest, name) {
    if (!/[\\\n\r]/.test(name))
        return `${digest}  ${name}\n`;
    const escaped = name.replace(/[\\\n\r]/g, (c) => ({ "\\": "\\\\", "\n": "\\n", "\r": "\\r" })[c]);
    return `\\${digest}  ${escaped}\n`;
}

// The years a DOS date holds, as the archive writer takes them.
const firstDosYear = 1980;
const lastDosYear = 2099;

// An entry's date from its file's last change (milliseconds since 1970, UTC), as unzip
// lists it and gives it back. The DOS time, which unzip reads as this machine's local
// time, counts even seconds and is rounded up, as zip does, so that an entry never
// reads as older than its file; a date outside its years gets the nearest it holds.
// The exact second, in UTC, goes in the extended timestamp field ("UT"), which unzip
// reads first, where its four bytes hold it the same whether read signed or not. A
// file of no known date is dated now.
function entryDate(changed) {
    if (!Number.isFinite(changed))
        return {};
    const second = Math.floor(changed / 1000);
    let dos = new Date(Math.ceil(second / 2) * 2000);
    if (dos.getFullYear() < firstDosYear)
        dos = new Date(firstDosYear, 0, 1);
    else if (dos.getFullYear() > lastDosYear)
        dos = new Date(lastDosYear, 11, 31, 23, 59, 58);
    if (!(second >= 0 && second < 2 ** 31))
        return { mtime: dos };
    const field = new Uint8Array(5);
    field[0] = 1; // the modification time, alone
    new DataView(field.buffer).setUint32(1, second, true);
    return { mtime: dos, extra: { 0x5455: field } };
}

export const fileTools = {
    "zip-files": async (job, ctx) => {
        const level = { store: 0, normal: 6, max: 9 }[job.o.level ?? "normal"] ?? 6;
        const out = new Output(job, 0, ctx.isCancelled);
        let writing = Promise.resolve();
        let failure = null;
        const zip = new Zip((error, chunk) => {
            if (error) {
                failure = fail("engine");
                return;
            }
            writing = writing.then(() => out.write(chunk));
        });
        const names = uniqueNames(job.files);
        for (let i = 0; i < job.files.length; ++i) {
            ctx.check();
            const size = await inputSize(job, i);
            const entry = level === 0 ? new ZipPassThrough(names[i]) : new ZipDeflate(names[i], { level });
            // Made on Unix, as a file readable by all: unzip turns the name of an entry
            // made on MS-DOS from a DOS code page, UTF-8 flag or not, and gives an
            // entry from Unix the permissions it carries.
            entry.os = 3;
            entry.attrs = 0o100644 << 16;
            Object.assign(entry, entryDate(job.files[i].mtime));
            zip.add(entry);
            let done = 0;
            if (size === 0)
                entry.push(new Uint8Array(0), true);
            for await (const piece of checkedPieces(job, i, size)) {
                done += piece.length;
                entry.push(piece, done >= size);
                progress(job, i, job.files.length, size ? done / size : 1);
                await writing;
                ctx.check();
            }
        }
        zip.end();
        await writing;
        if (failure)
            throw failure;
        await out.close();
        const name = job.files.length === 1 ? `${baseName(job.files[0].name)}.zip` : "archive.zip";
        return [{ name }];
    },

    checksum: async (job, ctx) => {
        const hash = hashes[job.o.algorithm ?? "sha256"];
        if (!hash)
            throw fail("badOptions");
        let lines = "";
        const listedNames = checksumNames(job.files);
        for (let i = 0; i < job.files.length; ++i) {
            const size = await inputSize(job, i);
            const state = hash.create();
            let done = 0;
            for await (const piece of checkedPieces(job, i, size)) {
                ctx.check();
                state.update(piece);
                done += piece.length;
                progress(job, i, job.files.length, size ? done / size : 1);
            }
            lines += checksumLine(hex(state.digest()), listedNames[i]);
        }
        await writeOutput(job, 0, new TextEncoder().encode(lines), ctx.isCancelled);
        return [{ name: "checksums.txt" }];
    },

    "convert-image": async (job, ctx) => {
        const to = job.o.to ?? "jpg";
        const type = { jpg: "image/jpeg", png: "image/png", webp: "image/webp" }[to];
        if (!type)
            throw fail("badOptions");
        const quality = Math.min(1, Math.max(0.4, (Number(job.o.quality) || 85) / 100));
        const results = [];
        for (let i = 0; i < job.files.length; ++i) {
            ctx.check();
            progress(job, i, job.files.length, 0);
            const bytes = await readInput(job, i);
            // A still image of an animation would keep its first frame only.
            if (isAnimated(bytes))
                throw fail("animated", i);
            // Each page of a TIFF is a result of its own, numbered after the file.
            const pictures = await encodeImages(bytes, type, quality, i);
            for (let page = 0; page < pictures.length; ++page) {
                ctx.check();
                await writeOutput(job, results.length, pictures[page], ctx.isCancelled);
                const number = pictures.length > 1 ? `-${page + 1}` : "";
                results.push({ name: `${baseName(job.files[i].name)}${number}.${to}` });
            }
        }
        return results;
    },
};
