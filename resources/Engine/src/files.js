// Archives, images and checksums.
import { Zip, ZipDeflate, ZipPassThrough } from "fflate";
import { sha1 } from "@noble/hashes/legacy.js";
import { sha256, sha512 } from "@noble/hashes/sha2.js";
import { encodeImage, isAnimated } from "./images.js";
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
            lines += `${hex(state.digest())}  ${job.files[i].name}\n`;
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
            const encoded = await encodeImage(bytes, type, quality, i);
            await writeOutput(job, results.length, encoded, ctx.isCancelled);
            results.push({ name: `${baseName(job.files[i].name)}.${to}` });
        }
        return results;
    },
};
