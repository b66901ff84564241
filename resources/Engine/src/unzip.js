// Unpacking zip archives entry by entry, from the archive's central directory, so
// that neither the archive nor a large entry is ever held whole, and nothing damaged
// or oversized passes for a result.
import { uniqueNames } from "./files.js";
import { crc32, expandSmall, inflateInto, localData } from "./inflate.js";
import { Failure, Output, Saves, bundleLimits, copyEntries, fail, hasSink, inputSize, progress, readRange } from "./io.js";
import { inEveryWorker, inWorker, workerCount } from "./workers.js";

// All the archives of one run may unpack to this much at most. A bomb that lies
// about its sizes is caught against its directory as it expands; this bounds what a
// directory that tells the truth can ask of the disk (the largest archives people
// unpack, whole disk images and backups, stay below it).
export const maxUnpackedBytes = 16 * 1024 ** 3;
// The directory of the largest archive above: a million entries with long names.
const maxDirectoryBytes = 128 << 20;
const readPiece = 8 << 20;

const methods = { stored: 0, deflated: 8 };
const knownMethods = new Set([0, 8]);

function u64(view, at) {
    const low = view.getUint32(at, true);
    const high = view.getUint32(at + 4, true);
    const value = high * 2 ** 32 + low;
    return Number.isSafeInteger(value) ? value : Infinity;
}

// Made once: an archive's directory may hold a million names.
const strictUtf8 = new TextDecoder("utf-8", { fatal: true });
const utf8 = new TextDecoder("utf-8");
const latin1 = new TextDecoder("latin1");

function decodeName(bytes, isUtf8) {
    if (!isUtf8) {
        try {
            return strictUtf8.decode(bytes);
        } catch (error) {
            return latin1.decode(bytes);
        }
    }
    return utf8.decode(bytes);
}

// The zip64 end record, where its locator says, or else where it ends at the locator:
// an archive after bytes of another kind says where the record would be without them.
async function zip64Record(job, index, stated, locatorAt) {
    for (const at of [stated, locatorAt - 56]) {
        if (!(at >= 0 && at + 56 <= locatorAt))
            continue;
        const record = await readRange(job, index, at, at + 56);
        const view = new DataView(record.buffer, record.byteOffset, record.byteLength);
        if (view.getUint32(0, true) === 0x06064b50)
            return { at, view };
    }
    throw fail("corrupt", index);
}

// The archive's directory: where it is and how many entries it lists, zip64 or not,
// and how many bytes of another kind come before the archive (`before`).
async function findDirectory(job, index, size) {
    const corrupt = () => fail("corrupt", index);
    if (size < 22)
        throw corrupt();
    const tailStart = Math.max(0, size - 65557);
    const tail = await readRange(job, index, tailStart, size);
    const view = new DataView(tail.buffer, tail.byteOffset, tail.byteLength);
    let end = -1;
    for (let i = tail.length - 22; i >= 0; --i) {
        if (view.getUint32(i, true) === 0x06054b50) {
            end = i;
            break;
        }
    }
    if (end < 0)
        throw corrupt();
    let count = view.getUint16(end + 10, true);
    let length = view.getUint32(end + 12, true);
    let offset = view.getUint32(end + 16, true);
    // Where the directory really ends: at the records that follow it.
    let directoryEnd = tailStart + end;
    const locator = end - 20;
    if (locator >= 0 && view.getUint32(locator, true) === 0x07064b50) {
        const record = await zip64Record(job, index, u64(view, locator + 8), tailStart + locator);
        count = u64(record.view, 32);
        length = u64(record.view, 40);
        offset = u64(record.view, 48);
        directoryEnd = record.at;
    } else if (count === 0xffff || length === 0xffffffff || offset === 0xffffffff) {
        throw corrupt();
    }
    // Bytes before the archive (a .jmod's header, a self-extracting program) move all
    // of it by their length, which the offsets it gives leave out, as unzip finds them.
    const before = directoryEnd - (offset + length);
    if (!(before >= 0) || count * 46 > length)
        throw corrupt();
    if (length > maxDirectoryBytes)
        throw fail("unpackTooBig", index);
    return { count, length, offset: offset + before, before };
}

// The entries of the directory, each with its name, method, sizes, CRC and where its
// local header is.
function readEntries(directory, count, index) {
    const corrupt = () => fail("corrupt", index);
    const view = new DataView(directory.buffer, directory.byteOffset, directory.byteLength);
    const entries = [];
    let at = 0;
    for (let i = 0; i < count; ++i) {
        if (at + 46 > directory.length || view.getUint32(at, true) !== 0x02014b50)
            throw corrupt();
        const nameLength = view.getUint16(at + 28, true);
        const extraLength = view.getUint16(at + 30, true);
        const commentLength = view.getUint16(at + 32, true);
        const next = at + 46 + nameLength + extraLength + commentLength;
        if (next > directory.length)
            throw corrupt();
        const flags = view.getUint16(at + 8, true);
        const entry = {
            name: decodeName(directory.subarray(at + 46, at + 46 + nameLength), (flags & 0x800) !== 0),
            encrypted: (flags & 1) !== 0,
            method: view.getUint16(at + 10, true),
            crc: view.getUint32(at + 16, true),
            packed: view.getUint32(at + 20, true),
            size: view.getUint32(at + 24, true),
            header: view.getUint32(at + 42, true),
        };
        // Fields too small for the value hold all ones; the value is in the zip64 extra
        // field, in this order, for those fields only.
        const wide = ["size", "packed", "header"].filter((key) => entry[key] === 0xffffffff);
        const extraEnd = at + 46 + nameLength + extraLength;
        for (let extra = at + 46 + nameLength; wide.length && extra + 4 <= extraEnd;) {
            const id = view.getUint16(extra, true);
            const length = view.getUint16(extra + 2, true);
            // A field that says it runs past its entry's extra data is a damaged
            // directory, whatever it holds.
            if (extra + 4 + length > extraEnd)
                throw corrupt();
            if (id === 0x0001) {
                if (wide.length * 8 > length)
                    throw corrupt();
                wide.forEach((key, n) => {
                    entry[key] = u64(view, extra + 4 + 8 * n);
                });
                wide.length = 0;
            }
            extra += 4 + length;
        }
        if (wide.length)
            throw corrupt();
        entries.push(entry);
        at = next;
    }
    return entries;
}

// Local headers that lie this close together are read in one go: each read is a round
// trip through the app, which an archive of many small entries would make thousands of.
// A header further than `headerGap` from the one before starts a read of its own, so
// that the data of large entries between headers is not read for nothing.
const headerSpan = 8 << 20;
const headerGap = 64 << 10;
// Reads of headers under way at once: their round trips overlap.
const headerReads = 8;

// Where each entry's local header may run to and its data must end: the next header in
// the archive, or the directory. Two entries that share bytes fail when their data is
// placed (see localData).
function setLimits(index, entries, directoryStart) {
    const byPlace = [...entries].sort((a, b) => a.header - b.header);
    byPlace.forEach((entry, n) => {
        if (!(entry.header >= 0 && entry.header + 30 <= directoryStart))
            throw fail("corrupt", index);
        entry.limit = n + 1 < byPlace.length ? byPlace[n + 1].header : directoryStart;
    });
    return byPlace;
}

// Where the data of each of `entries` (in the archive's order) starts, from its local
// header.
async function placeData(job, index, entries) {
    const corrupt = () => fail("corrupt", index);
    const groups = [];
    for (let n = 0; n < entries.length;) {
        let last = n;
        while (last + 1 < entries.length && entries[last + 1].header - entries[last].header <= headerGap
               && entries[last + 1].header + 30 <= entries[n].header + headerSpan)
            ++last;
        groups.push(entries.slice(n, last + 1));
        n = last + 1;
    }
    let next = 0;
    const reader = async () => {
        while (next < groups.length) {
            const group = groups[next++];
            const from = group[0].header;
            const bytes = await readRange(job, index, from, group[group.length - 1].header + 30);
            for (const entry of group)
                entry.start = localData(bytes, from, entry, corrupt);
        }
    };
    await Promise.all(Array.from({ length: Math.min(headerReads, groups.length) }, reader));
}

function isFolder(entry) {
    return entry.name.endsWith("/") || entry.name.endsWith("\\");
}

function flatName(entry) {
    return entry.name.split(/[/\\]/).filter((part) => part !== "" && part !== "." && part !== "..").join("-") || "entry";
}

// Copies a stored entry into `out`, checking its length and CRC against the directory.
async function copyEntry(job, index, entry, out, ctx, onBytes) {
    const corrupt = () => fail("corrupt", index);
    if (entry.packed !== entry.size)
        throw corrupt();
    let crc = 0;
    const end = entry.start + entry.packed;
    for (let at = entry.start; at < end;) {
        const to = Math.min(end, at + readPiece);
        const piece = await readRange(job, index, at, to);
        crc = crc32(crc, piece);
        await out.write(piece);
        ctx.check();
        onBytes(to - entry.start);
        at = to;
    }
    if (crc !== entry.crc)
        throw corrupt();
}

// Expands a deflated entry into `out` on the page, a piece at a time, so that an entry
// of any size is never held whole.
async function inflateEntry(job, index, entry, out, ctx, onBytes) {
    const end = entry.start + entry.packed;
    let written = 0;
    async function* pieces() {
        for (let at = entry.start; at < end;) {
            const to = Math.min(end, at + readPiece);
            yield await readRange(job, index, at, to);
            ctx.check();
            // Once a piece: each report crosses to the app.
            onBytes(written);
            at = to;
        }
    }
    await inflateInto(pieces(), entry, (bytes) => {
        written += bytes.length;
        return out.write(bytes);
    }, () => fail("corrupt", index));
}

// Expands one entry into `out`, checking its length and CRC against the directory.
async function unpackEntry(job, index, entry, out, ctx, onBytes) {
    if (entry.method === methods.deflated && entry.packed > 0)
        await inflateEntry(job, index, entry, out, ctx, onBytes);
    else if (entry.method === methods.deflated && entry.size !== 0)
        throw fail("corrupt", index);
    else
        await copyEntry(job, index, entry, out, ctx, onBytes);
}

// Entries this small are read many at a time and expanded together in a worker:
// sending each to a worker on its own costs far more than expanding it.
const smallBytes = 64 << 10;
// What is read at once for small entries that lie together: small enough that the
// spans of an archive keep every worker busy to the end.
const smallSpan = 1 << 20;

// An entry small enough, whose local header too is small, and that lies close enough to
// the next one: the span of its neighbours is read with its local header.
function isSmall(entry) {
    return entry.size <= smallBytes && entry.packed <= smallBytes && entry.limit - entry.header <= 2 * smallBytes;
}

// The parts of the archive that hold its small entries, each span read once with the
// entries' local headers, so that they expand while the archive is still being read:
// for each small entry (folders too, whose headers are checked there), the span it lies
// in. `byPlace`: every entry, in the archive's order. A span runs from an entry's local
// header to where the next entry's starts.
function smallSpans(byPlace) {
    const spans = new Map();
    let span = null;
    for (const entry of byPlace) {
        if (!isSmall(entry)) {
            span = null;
            continue;
        }
        if (span && entry.header === span.to && entry.limit - span.from <= smallSpan) {
            span.to = entry.limit;
            span.left += 1;
        } else {
            span = { from: entry.header, to: entry.limit, left: 1, bytes: null };
        }
        spans.set(entry, span);
    }
    return spans;
}

// A small entry's bytes, expanded from its span and checked against the directory; a
// folder's local header checked, and null.
async function smallEntry(job, index, entry, span) {
    span.bytes ??= readRange(job, index, span.from, span.to);
    const all = await span.bytes;
    span.left -= 1;
    if (span.left === 0)
        span.bytes = null;
    const corrupt = () => fail("corrupt", index);
    const start = localData(all, span.from, entry, corrupt);
    if (isFolder(entry))
        return null;
    const packed = all.subarray(start - span.from, start - span.from + entry.packed);
    return expandSmall(packed, entry, corrupt);
}

// The small entries of `span`, `entries` (each with its output, or none for a folder),
// expanded in a worker and sent from there to the app several at a time: "sent", or
// "nosink" when the job has no socket and the page saves them itself. Expanding
// thousands of small entries takes the page's thread seconds; in the workers, several
// spans expand at once.
function expandSpanInWorker(job, index, span, entries) {
    const { id, sink, sinkToken } = job;
    const args = {
        job: { id, sink, sinkToken },
        index,
        from: span.from,
        to: span.to,
        entries: entries.map(({ entry, output }) => {
            const { header, limit, packed, size, crc, method } = entry;
            return { header, limit, packed, size, crc, method, output };
        }),
    };
    return inWorker("unpackSmall", args).catch(archiveFailure(index));
}

// Entries up to this size are expanded whole in the page's workers, several at once,
// while the page saves those before them: expanding and gathering an entry's bytes
// would otherwise take the page's own thread for the whole run. A larger entry is
// expanded on the page a piece at a time, so that none is ever held whole past this.
const inWorkerBytes = 32 << 20;

// What the entries being expanded in the workers may hold at once, past one entry per
// worker.
const inFlightBytes = 64 << 20;

function expandsInWorker(entry) {
    return !isSmall(entry) && entry.method === methods.deflated && entry.packed > 0 && entry.size <= inWorkerBytes
        && entry.packed <= inWorkerBytes;
}

// A stored entry no larger than one expanded whole: read at once and checked, then sent
// as one output like the others (over the app's socket where there is one) rather
// than saved a piece at a time, which costs each entry a download.
function copiesWhole(entry) {
    return entry.method === methods.stored && entry.packed === entry.size && entry.size <= inWorkerBytes;
}

// A stored entry that the app copies from the archive itself, when the job has a socket
// to ask it with (`copies`): its bytes need not come to the page and go back, which
// for an archive of stored entries would be nearly all the run's time. The app reads
// its local header and checks its CRC-32.
function copiedByApp(entry, copies) {
    return copies && copiesWhole(entry) && !isFolder(entry);
}

// What one copy asks of the app at most, past a single entry: the app does nothing
// else meanwhile.
const copyBytes = 16 << 20;

async function storedEntry(job, index, entry) {
    const bytes = await readRange(job, index, entry.start, entry.start + entry.packed);
    if (crc32(0, bytes) !== entry.crc)
        throw fail("corrupt", index);
    return bytes;
}

// The most a local header holds past its fixed 30 bytes (a name and an extra field),
// and a data descriptor after the data.
const localExtraBytes = 2 * 0xffff + 16;

// An entry expanded in a worker whose next neighbour follows its data closely: the
// worker reads its local header with its data, and the page need not read it first.
function readsHeaderInWorker(entry) {
    return expandsInWorker(entry) && entry.limit - entry.header <= 30 + localExtraBytes + entry.packed;
}

// The entry expanded and checked in a worker: "sent" once the worker has sent it to
// the app as output `output`, or a blob of its bytes.
function expandInWorker(job, index, entry, output) {
    const { start, header, limit, packed, size, crc } = entry;
    const { id, sink, sinkToken } = job;
    const where = readsHeaderInWorker(entry) ? { header, limit } : { start };
    const args = { job: { id, sink, sinkToken }, index, entry: { ...where, packed, size, crc }, output };
    return inWorker("unpackEntry", args).catch(archiveFailure(index));
}

// The worker's failures are about archive `index`.
function archiveFailure(index) {
    return (error) => {
        if (error instanceof Failure && (error.code === "corrupt" || error.code === "unreadable"))
            throw fail(error.code, index);
        throw error;
    };
}

const reportEveryMs = 50;
const savesUnderWay = 64;

export const unzipTools = {
    "unzip-files": async (job, ctx) => {
        try {
            return await unzipFiles(job, ctx);
        } finally {
            inEveryWorker("releaseSpare", { job: { sink: job.sink } }).catch(() => {});
        }
    },
};

// Every archive of the run, read and checked before anything is written: what it
// holds and how much that unpacks to.
async function surveyArchives(job, ctx, copies) {
    const archives = [];
    let unpacked = 0;
    for (let i = 0; i < job.files.length; ++i) {
        ctx.check();
        const size = await inputSize(job, i);
        const place = await findDirectory(job, i, size);
        const entries = readEntries(await readRange(job, i, place.offset, place.offset + place.length), place.count, i);
        for (const entry of entries)
            entry.header += place.before;
        const files = entries.filter((entry) => !isFolder(entry));
        if (files.length === 0)
            throw fail("emptyArchive", i);
        // Nothing is written before every archive of the run is known to be one that
        // can be unpacked whole.
        for (const entry of files) {
            if (entry.encrypted)
                throw fail("encryptedEntry", i);
            if (!knownMethods.has(entry.method))
                throw fail("unsupportedMethod", i);
        }
        const total = files.reduce((sum, entry) => sum + entry.size, 0);
        // The bound is the run's, whatever the number of archives it is spread over.
        unpacked += total;
        if (!(unpacked <= maxUnpackedBytes))
            throw fail("unpackTooBig", i);
        // A run that would fill the disk fails before it starts, not part way with
        // the disk full.
        if (Number.isSafeInteger(job.room) && unpacked > job.room)
            throw fail("writeFailed", i);
        // The local headers of small entries, and of most entries expanded in the
        // workers, are read with their data there; those of entries the app copies,
        // by the app.
        const byPlace = setLimits(i, entries, place.offset);
        const spans = smallSpans(byPlace.filter((entry) => !copiedByApp(entry, copies)));
        await placeData(job, i, byPlace.filter((entry) => !spans.has(entry) && !readsHeaderInWorker(entry)
            && !copiedByApp(entry, copies)));
        archives.push({ files, total, byPlace, spans });
    }
    return archives;
}

async function unzipFiles(job, ctx) {
    const results = [];
    const copies = await hasSink(job);
    const archives = await surveyArchives(job, ctx, copies);
    for (let i = 0; i < job.files.length; ++i) {
        ctx.check();
        progress(job, i, job.files.length, 0);
        const { files, total, byPlace, spans } = archives[i];
        const names = uniqueNames(files.map((entry) => ({ name: flatName(entry) })));
        let before = 0;
        const report = (done) => progress(job, i, job.files.length, total ? (before + done) / total : 1);
        // Each report crosses to the app: thousands of small entries report now and then.
        let reported = 0;
        const advance = (size) => {
            before += size;
            const now = performance.now();
            if (now - reported >= reportEveryMs) {
                reported = now;
                report(0);
            }
        };
        // Many small outputs may be on their way at once: each waits for the app's answer.
        const saves = new Saves(savesUnderWay);
        // Each span's entries with their outputs (none for a folder), for the worker
        // that expands them.
        const first = results.length;
        const outputs = new Map(files.map((entry, n) => [entry, first + n]));
        const spanEntries = new Map();
        for (const entry of byPlace) {
            const span = spans.get(entry);
            if (!span)
                continue;
            if (!spanEntries.has(span))
                spanEntries.set(span, []);
            spanEntries.get(span).push({ entry, output: outputs.get(entry) ?? null });
        }
        // Entries being expanded in the workers, oldest first, each saved in turn
        // once it is whole.
        const expanding = [];
        // What the entries being expanded hold, compressed and expanded.
        let held = 0;
        // Room for more than one entry per worker keeps each busy while the page waits
        // for the oldest; bounded by what they hold, as an entry may be large.
        const makeRoom = async (cost) => {
            while (expanding.length >= workerCount
                   && (expanding.length >= 2 * workerCount || held + cost > inFlightBytes))
                await saveOldest();
            held += cost;
        };
        const saveOldest = async () => {
            const { index, size, blob, span, cost } = expanding.shift();
            const bytes = await blob;
            held -= cost;
            ctx.check();
            if (span && bytes === "nosink") {
                for (const { entry, output } of spanEntries.get(span)) {
                    const bytes = await smallEntry(job, i, entry, span);
                    if (output !== null)
                        await saves.output(job, output, bytes, ctx.isCancelled);
                }
            } else if (bytes !== "sent") {
                // Small entries in a row leave together, as other tools' small outputs do.
                await saves.output(job, index, bytes, ctx.isCancelled);
            }
            advance(size);
        };
        const expandSpan = async (span) => {
            if (span.sent)
                return;
            span.sent = true;
            const entries = spanEntries.get(span);
            const size = entries.reduce((sum, { entry, output }) => sum + (output === null ? 0 : entry.size), 0);
            const cost = span.to - span.from + size;
            await makeRoom(cost);
            const blob = expandSpanInWorker(job, i, span, entries);
            // Heard when its turn comes, or not at all once the run failed.
            blob.catch(() => {});
            expanding.push({ size, blob, span, cost });
        };
        // Stored entries for the app to copy, gathered until a copy is full.
        let copy = [];
        let copySize = 0;
        const sendCopy = async () => {
            if (copy.length === 0)
                return;
            const items = copy;
            const size = copySize;
            copy = [];
            copySize = 0;
            await makeRoom(size);
            const copied = copyEntries(job, i, items).then((sent) => {
                if (!sent)
                    throw fail("writeFailed");
                return "sent";
            }).catch(archiveFailure(i));
            // Heard when its turn comes, or not at all once the run failed.
            copied.catch(() => {});
            expanding.push({ size, blob: copied, cost: size });
        };
        for (let n = 0; n < files.length; ++n) {
            ctx.check();
            const entry = files[n];
            const index = results.length;
            results.push({ name: names[n] });
            const span = spans.get(entry);
            if (span) {
                // The whole span goes to a worker with its first entry.
                await expandSpan(span);
                continue;
            }
            if (copiedByApp(entry, copies)) {
                if (copy.length >= bundleLimits.count || copySize + entry.size > copyBytes)
                    await sendCopy();
                const { header, limit, size, crc } = entry;
                copy.push({ output: index, header, limit, size, crc });
                copySize += size;
                continue;
            }
            if (expandsInWorker(entry)) {
                const cost = entry.packed + entry.size;
                await makeRoom(cost);
                const blob = expandInWorker(job, i, entry, index);
                // Heard when its turn comes, or not at all once the run failed.
                blob.catch(() => {});
                expanding.push({ index, size: entry.size, blob, cost });
                continue;
            }
            if (copiesWhole(entry)) {
                const bytes = await storedEntry(job, i, entry);
                ctx.check();
                await saves.output(job, index, bytes, ctx.isCancelled);
                advance(entry.size);
                continue;
            }
            const out = new Output(job, index, ctx.isCancelled);
            await unpackEntry(job, i, entry, out, ctx, report);
            await saves.add(entry.size, out.close());
            advance(entry.size);
        }
        await sendCopy();
        // Spans of folders alone: their headers are checked all the same.
        for (const span of spanEntries.keys())
            await expandSpan(span);
        while (expanding.length)
            await saveOldest();
        await saves.finish();
    }
    return results;
}
