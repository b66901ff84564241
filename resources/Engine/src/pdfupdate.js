// A file that qpdf has just written, read where it has to be and given new objects as
// an update at its end, without qpdf reading and writing the whole file again. Only
// the objects looked for are read: the trailer, and those that a caller asks for by
// number. qpdf writes one cross-reference section, as a table or as a stream (its
// objects then packed in object streams); openAny also follows the sections of other
// writers (updates, linearized files, tables beside streams). Anything else, or
// anything this reader does not follow, makes it give up (`Unfollowed`), and the
// caller then goes the long way through qpdf.
import { unzlibSync } from "fflate";

export class Unfollowed extends Error {}

function unfollowed() {
    return new Unfollowed("not a file this reader follows");
}

// Bytes as text, a character for each byte of the same code, and back: the browser's
// "latin1" decoder is Windows-1252, which moves bytes 0x80 to 0x9f elsewhere.
const latin1 = {
    decode(bytes) {
        let text = "";
        for (let at = 0; at < bytes.length; at += 8192)
            text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
        return text;
    },
};

function isSpace(code) {
    return code === 0x20 || code === 0x0a || code === 0x0d || code === 0x09 || code === 0x0c || code === 0x00;
}

function isDelimiter(code) {
    // ( ) < > [ ] { } / %
    return code === 0x28 || code === 0x29 || code === 0x3c || code === 0x3e || code === 0x5b || code === 0x5d
        || code === 0x7b || code === 0x7d || code === 0x2f || code === 0x25;
}

function skipSpace(text, at) {
    for (;;) {
        while (at < text.length && isSpace(text.charCodeAt(at)))
            ++at;
        if (text[at] !== "%")
            return at;
        while (at < text.length && text[at] !== "\n" && text[at] !== "\r")
            ++at;
    }
}

// The end of the run of regular characters at `at`.
function tokenEnd(text, at) {
    while (at < text.length && !isSpace(text.charCodeAt(at)) && !isDelimiter(text.charCodeAt(at)))
        ++at;
    return at;
}

const integer = /^\d+$/;

// Where the value that starts at `at` (after any space) ends. A value that runs past
// the end of `text` throws: the caller may read further and try again.
function valueEnd(text, at) {
    at = skipSpace(text, at);
    if (at >= text.length)
        throw unfollowed();
    const c = text[at];
    if (c === "<" && text[at + 1] === "<") {
        at += 2;
        for (;;) {
            at = skipSpace(text, at);
            if (at >= text.length)
                throw unfollowed();
            if (text[at] === ">" && text[at + 1] === ">")
                return at + 2;
            if (text[at] !== "/")
                throw unfollowed();
            at = valueEnd(text, tokenEnd(text, at + 1));
        }
    }
    if (c === "<") {
        const end = text.indexOf(">", at);
        if (end < 0)
            throw unfollowed();
        return end + 1;
    }
    if (c === "[") {
        ++at;
        for (;;) {
            at = skipSpace(text, at);
            if (at >= text.length)
                throw unfollowed();
            if (text[at] === "]")
                return at + 1;
            at = valueEnd(text, at);
        }
    }
    if (c === "(") {
        let depth = 0;
        for (++at; at < text.length; ++at) {
            if (text[at] === "\\")
                ++at;
            else if (text[at] === "(")
                ++depth;
            else if (text[at] === ")" && depth-- === 0)
                return at + 1;
        }
        throw unfollowed();
    }
    if (c === "/")
        return tokenEnd(text, at + 1);
    const end = tokenEnd(text, at);
    if (end === at)
        throw unfollowed();
    // A reference: two integers and R.
    if (digitsOnly(text, at, end)) {
        const generationAt = skipSpace(text, end);
        const generationEnd = tokenEnd(text, generationAt);
        if (generationEnd > generationAt && digitsOnly(text, generationAt, generationEnd)) {
            const r = skipSpace(text, generationEnd);
            if (text[r] === "R" && tokenEnd(text, r) === r + 1)
                return r + 1;
        }
    }
    return end;
}

// Whether `text` holds only digits from `from` to `to`.
function digitsOnly(text, from, to) {
    for (let at = from; at < to; ++at) {
        const code = text.charCodeAt(at);
        if (code < 0x30 || code > 0x39)
            return false;
    }
    return true;
}

// The dictionary at `at`: its entries, each key (as written, with its slash) with the
// text of its value, and where it ends.
export function readDict(text, at) {
    at = skipSpace(text, at);
    if (!text.startsWith("<<", at))
        throw unfollowed();
    const entries = new Map();
    at += 2;
    for (;;) {
        at = skipSpace(text, at);
        if (at >= text.length)
            throw unfollowed();
        if (text.startsWith(">>", at))
            return { entries, end: at + 2 };
        if (text[at] !== "/")
            throw unfollowed();
        const keyEnd = tokenEnd(text, at + 1);
        const valueAt = skipSpace(text, keyEnd);
        const end = valueEnd(text, valueAt);
        entries.set(text.slice(at, keyEnd), text.slice(valueAt, end));
        at = end;
    }
}

// The array of the text `value`, as the texts of its items.
export function arrayItems(value) {
    if (!value.startsWith("["))
        throw unfollowed();
    const items = [];
    for (let at = 1; ;) {
        at = skipSpace(value, at);
        if (value[at] === "]")
            return items;
        const end = valueEnd(value, at);
        items.push(value.slice(at, end));
        at = end;
    }
}

const reference = /^(\d+)\s+(\d+)\s+R$/;

// The object and generation numbers of a reference's text; null for another value.
export function referenceOf(value) {
    const match = reference.exec(value ?? "");
    return match ? { number: Number(match[1]), generation: Number(match[2]) } : null;
}

function integerOf(value) {
    if (!integer.test(value ?? ""))
        throw unfollowed();
    return Number(value);
}

// PNG's predictors, which qpdf uses on its cross-reference streams: rows of `columns`
// bytes, each after a byte that says how it was written.
function unpredict(bytes, columns) {
    const row = columns + 1;
    if (bytes.length % row !== 0)
        throw unfollowed();
    const rows = bytes.length / row;
    const out = new Uint8Array(rows * columns);
    for (let r = 0, from = 0, to = 0; r < rows; ++r, from += row) {
        const kind = bytes[from];
        const above = to - columns;
        for (let i = 0; i < columns; ++i, ++to) {
            const x = bytes[from + 1 + i];
            const left = i > 0 ? out[to - 1] : 0;
            const up = r > 0 ? out[above + i] : 0;
            if (kind === 0) {
                out[to] = x;
            } else if (kind === 1) {
                out[to] = x + left;
            } else if (kind === 2) {
                out[to] = x + up;
            } else if (kind === 3) {
                out[to] = x + ((left + up) >> 1);
            } else if (kind === 4) {
                const upLeft = i > 0 && r > 0 ? out[above + i - 1] : 0;
                const p = left + up - upLeft;
                const pa = Math.abs(p - left);
                const pb = Math.abs(p - up);
                const pc = Math.abs(p - upLeft);
                out[to] = x + (pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft);
            } else {
                throw unfollowed();
            }
        }
    }
    return out;
}

// A stream's data, as its dictionary says to decode it: no filter, or Flate with or
// without PNG predictors.
function decodeStream(entries, data) {
    const filter = entries.get("/Filter");
    let bytes = data;
    if (filter === "/FlateDecode" || filter === "[ /FlateDecode ]" || filter === "[/FlateDecode]") {
        try {
            bytes = unzlibSync(data);
        } catch {
            throw unfollowed();
        }
    } else if (filter !== undefined) {
        throw unfollowed();
    }
    const parms = entries.get("/DecodeParms");
    if (parms === undefined)
        return bytes;
    const parameters = readDict(parms, 0).entries;
    const predictor = Number(parameters.get("/Predictor") ?? 1);
    if (predictor === 1)
        return bytes;
    if (predictor < 10 || (parameters.get("/Colors") ?? "1") !== "1"
        || (parameters.get("/BitsPerComponent") ?? "8") !== "8")
        throw unfollowed();
    return unpredict(bytes, integerOf(parameters.get("/Columns") ?? "1"));
}

// The bytes of a file: a Uint8Array or a Blob.
class Bytes {
    constructor(source) {
        this.source = source;
        this.size = source instanceof Blob ? source.size : source.length;
    }

    async read(from, to) {
        from = Math.max(0, from);
        to = Math.min(this.size, to);
        if (to <= from)
            return new Uint8Array(0);
        if (this.source instanceof Blob)
            return new Uint8Array(await this.source.slice(from, to).arrayBuffer());
        return this.source.subarray(from, to);
    }
}

// What is read at first for a section, and for an object (mostly small: thousands
// of them may be read); more is read for one that runs past it.
const firstRead = 64 << 10;
const firstObjectRead = 2 << 10;
const mostRead = 64 << 20;

// The most cross-reference sections followed from one to the one before it.
const mostSections = 4096;

// `parse` of what `bytes` holds from `from` on: the first `first` bytes, then four
// times as many each time that runs out (`parse` throwing Unfollowed), up to the file's
// end or `mostRead`.
async function widening(bytes, from, first, parse) {
    for (let length = first; ; length *= 4) {
        const read = await bytes.read(from, from + length);
        try {
            return parse(read);
        } catch (error) {
            if (!(error instanceof Unfollowed) || read.length < length || length >= mostRead)
                throw error;
        }
    }
}

// The dictionary of the stream object whose "N G obj" starts `bytes`: its entries,
// and where its data starts.
function streamHead(bytes) {
    // The dictionary is read as text, the data stays bytes.
    const text = latin1.decode(bytes.subarray(0, Math.min(bytes.length, firstRead)));
    const head = /^\s*\d+\s+\d+\s+obj\s*/.exec(text.slice(0, 64));
    if (!head)
        throw unfollowed();
    const { entries, end } = readDict(text, head[0].length);
    const keyword = /^\s*stream\r?\n/.exec(text.slice(end, end + 16));
    if (!keyword)
        throw unfollowed();
    return { entries, start: end + keyword[0].length };
}

// The stream object that `bytes` start with: its dictionary's entries and its data,
// `length` bytes of it (by default its direct /Length).
function streamAt(bytes, length = undefined) {
    const { entries, start } = streamHead(bytes);
    const size = length ?? integerOf(entries.get("/Length"));
    if (start + size > bytes.length)
        throw unfollowed();
    return { entries, data: bytes.subarray(start, start + size) };
}

// The cross-reference table that `text` starts with, and its trailer.
function tableSection(text) {
    let at = skipSpace(text, 0);
    if (!text.startsWith("xref", at))
        throw unfollowed();
    at += 4;
    const subsections = [];
    for (;;) {
        at = skipSpace(text, at);
        if (text.startsWith("trailer", at))
            break;
        const firstEnd = tokenEnd(text, at);
        const first = integerOf(text.slice(at, firstEnd));
        const countAt = skipSpace(text, firstEnd);
        const countEnd = tokenEnd(text, countAt);
        const count = integerOf(text.slice(countAt, countEnd));
        // The entries start after the line's end and take 20 bytes each.
        let entriesAt = countEnd;
        while (text[entriesAt] === " ")
            ++entriesAt;
        if (text[entriesAt] === "\r")
            ++entriesAt;
        if (text[entriesAt] === "\n")
            ++entriesAt;
        subsections.push({ first, count, text, at: entriesAt });
        at = entriesAt + 20 * count;
        if (at > text.length)
            throw unfollowed();
    }
    return { kind: "table", trailer: readDict(text, at + 7).entries, subsections };
}

// The cross-reference stream that `bytes` start with.
function streamSection(bytes) {
    const { entries, data } = streamAt(bytes);
    if (entries.get("/Type") !== "/XRef")
        throw unfollowed();
    const widths = arrayItems(entries.get("/W") ?? "").map(integerOf);
    if (widths.length !== 3)
        throw unfollowed();
    const index = entries.has("/Index") ? arrayItems(entries.get("/Index")).map(integerOf)
        : [0, integerOf(entries.get("/Size"))];
    const rows = decodeStream(entries, data);
    const subsections = [];
    let row = 0;
    for (let i = 0; i + 1 < index.length; i += 2) {
        subsections.push({ first: index[i], count: index[i + 1], row });
        row += index[i + 1];
    }
    if (row * (widths[0] + widths[1] + widths[2]) > rows.length)
        throw unfollowed();
    return { kind: "stream", trailer: entries, widths, rows, subsections };
}

// The cross-reference section that `bytes` start with.
function sectionOf(bytes) {
    const start = latin1.decode(bytes.subarray(0, 64));
    return start.startsWith("xref", skipSpace(start, 0)) ? tableSection(latin1.decode(bytes)) : streamSection(bytes);
}

// Where object `number` (listed in `sub`, a subsection of `section`) is: { offset,
// generation } in the file, { stream, index, generation } packed in an object stream;
// null when it is listed as free.
function subsectionEntry(section, sub, number) {
    if (section.kind === "table") {
        const at = sub.at + 20 * (number - sub.first);
        const match = /^(\d{10}) (\d{5}) ([nf])$/.exec(sub.text.slice(at, at + 18));
        if (!match)
            throw unfollowed();
        return match[3] === "n" ? { offset: Number(match[1]), generation: Number(match[2]) } : null;
    }
    const [w0, w1, w2] = section.widths;
    let at = (sub.row + number - sub.first) * (w0 + w1 + w2);
    const field = (width, fallback) => {
        if (width === 0)
            return fallback;
        let value = 0;
        for (let i = 0; i < width; ++i)
            value = value * 256 + section.rows[at++];
        return value;
    };
    const type = field(w0, 1);
    const second = field(w1, 0);
    const third = field(w2, 0);
    if (type === 1)
        return { offset: second, generation: third };
    if (type === 2)
        return { stream: second, index: third, generation: 0 };
    return null;
}

export class WrittenPdf {
    // Reads the cross-reference section of the file `source` (bytes or a blob).
    static async open(source) {
        const pdf = new WrittenPdf(new Bytes(source));
        await pdf.readSection();
        return pdf;
    }

    // Reads the cross-reference sections of the file `source` (bytes or a blob): the
    // last one written and those before it.
    static async openAny(source) {
        const pdf = new WrittenPdf(new Bytes(source));
        await pdf.readSections();
        return pdf;
    }

    constructor(bytes) {
        this.bytes = bytes;
        // Object stream number → its objects' text and where each starts, by number.
        this.streams = new Map();
    }

    get size() {
        return this.bytes.size;
    }

    async lastStartxref() {
        const tail = latin1.decode(await this.bytes.read(this.size - 1024, this.size));
        const keyword = tail.lastIndexOf("startxref");
        if (keyword < 0)
            throw unfollowed();
        const at = skipSpace(tail, keyword + 9);
        const startxref = integerOf(tail.slice(at, tokenEnd(tail, at)));
        if (!(startxref < this.size))
            throw unfollowed();
        return startxref;
    }

    async readSection() {
        this.startxref = await this.lastStartxref();
        // The section runs to the end of the file.
        this.section = sectionOf(await this.bytes.read(this.startxref, this.size));
        this.kind = this.section.kind;
        this.trailer = this.section.trailer;
        const trailer = this.trailer;
        // An update or a hybrid file has objects in other sections; an encrypted one
        // has strings this reader cannot write.
        if (trailer.has("/Prev") || trailer.has("/XRefStm") || trailer.has("/Encrypt") || !trailer.has("/Root"))
            throw unfollowed();
        this.objectCount = integerOf(trailer.get("/Size"));
    }

    async readSections() {
        this.startxref = await this.lastStartxref();
        const read = (at) => widening(this.bytes, at, firstRead, sectionOf);
        const sections = [];
        const seen = new Set();
        for (let at = this.startxref; ;) {
            if (seen.has(at) || seen.size >= mostSections || !(at < this.size))
                throw unfollowed();
            seen.add(at);
            const section = await read(at);
            // A table's stream lists what the table leaves out or gives as free.
            const stream = section.trailer.get("/XRefStm");
            if (stream !== undefined) {
                const listed = await read(integerOf(stream));
                if (listed.kind !== "stream")
                    throw unfollowed();
                sections.push({ ...listed, listed: true });
            }
            sections.push(section);
            const previous = section.trailer.get("/Prev");
            if (previous === undefined)
                break;
            at = integerOf(previous);
        }
        // The last section written: an update is written as it is, after it.
        const last = sections.find((section) => !section.listed);
        this.kind = last.kind;
        this.trailer = last.trailer;
        if (sections.length === 1) {
            this.section = sections[0];
        } else {
            // Object number → where it is (null: free), from the first section that
            // lists it.
            this.table = new Map();
            for (const section of sections) {
                for (const sub of section.subsections) {
                    for (let number = sub.first; number < sub.first + sub.count; ++number) {
                        if (!this.table.has(number))
                            this.table.set(number, subsectionEntry(section, sub, number));
                    }
                }
            }
        }
        if (this.trailer.has("/Encrypt") || !this.trailer.has("/Root"))
            throw unfollowed();
        this.objectCount = integerOf(this.trailer.get("/Size"));
    }

    // Where object `number` is: { offset, generation } in the file, { stream, index,
    // generation } packed in an object stream; null when the file lists it as free
    // or not at all.
    entry(number) {
        if (this.table)
            return this.table.get(number) ?? null;
        for (const sub of this.section.subsections) {
            if (number >= sub.first && number < sub.first + sub.count)
                return subsectionEntry(this.section, sub, number);
        }
        return null;
    }

    // The text of the value of object `number` (a dictionary, an array...); streams
    // are not read this way.
    async object(number) {
        const where = this.entry(number);
        if (!where)
            throw unfollowed();
        if (where.stream !== undefined) {
            const { text, starts } = await this.packed(where.stream);
            const at = starts.get(number);
            if (at === undefined)
                throw unfollowed();
            return text.slice(skipSpace(text, at), valueEnd(text, at));
        }
        return widening(this.bytes, where.offset, firstObjectRead, (bytes) => {
            const text = latin1.decode(bytes);
            const head = /^\s*(\d+)\s+(\d+)\s+obj\s*/.exec(text.slice(0, 64));
            if (!head || Number(head[1]) !== number)
                throw unfollowed();
            const at = head[0].length;
            return text.slice(at, valueEnd(text, at));
        });
    }

    // The objects packed in object stream `number`: its text, and where in it each
    // object starts, by number.
    async packed(number) {
        let objects = this.streams.get(number);
        if (objects)
            return objects;
        const where = this.entry(number);
        if (!where || where.stream !== undefined)
            throw unfollowed();
        const { entries, start } = await widening(this.bytes, where.offset, firstObjectRead, streamHead);
        // Some writers give the stream's length as an object of its own.
        const lengthRef = referenceOf(entries.get("/Length"));
        const length = lengthRef ? integerOf((await this.object(lengthRef.number)).trim())
            : integerOf(entries.get("/Length"));
        const data = await this.bytes.read(where.offset + start, where.offset + start + length);
        if (data.length !== length || entries.get("/Type") !== "/ObjStm")
            throw unfollowed();
        const text = latin1.decode(decodeStream(entries, data));
        const count = integerOf(entries.get("/N"));
        const first = integerOf(entries.get("/First"));
        const numbers = text.slice(0, first).trim().split(/\s+/).map(integerOf);
        if (numbers.length !== 2 * count)
            throw unfollowed();
        const starts = new Map();
        for (let i = 0; i < count; ++i)
            starts.set(numbers[2 * i], first + numbers[2 * i + 1]);
        objects = { text, starts };
        this.streams.set(number, objects);
        return objects;
    }

    // The entries of the dictionary that is object `number`.
    async dict(number) {
        return readDict(await this.object(number), 0).entries;
    }

    // The references to the file's pages, in order, read from its page tree; qpdf
    // writes a tree whose pages hang from its root (a deeper tree is not followed).
    async pageRefs() {
        const root = referenceOf(this.trailer.get("/Root"));
        const catalog = await this.dict(root.number);
        const pagesRef = referenceOf(catalog.get("/Pages"));
        if (!pagesRef)
            throw unfollowed();
        const pages = await this.dict(pagesRef.number);
        const kids = arrayItems(pages.get("/Kids") ?? "");
        if (kids.length !== integerOf(pages.get("/Count")) || !kids.every((kid) => referenceOf(kid)))
            throw unfollowed();
        return { catalog, kids };
    }

    // The file with `objects` (number → text of its value) and the catalogue
    // `catalog` (entries; null: as it is) written at its end as an update, as bytes or
    // a blob as the file was given. New objects are numbered from `objectCount` on;
    // an object of the file may be written again under its own number.
    update(objects, catalog = null) {
        const root = referenceOf(this.trailer.get("/Root"));
        const written = new Map(objects);
        if (catalog)
            written.set(root.number, dictText(catalog));
        if (written.size === 0)
            throw new Error("an update of no objects");
        // An object written again keeps its generation.
        const generationOf = (number) => (number === root.number ? root.generation
            : number < this.objectCount ? this.entry(number)?.generation ?? 0 : 0);
        const numbers = [...written.keys()].sort((a, b) => a - b);
        let text = "\n";
        const offsets = new Map();
        for (const number of numbers) {
            offsets.set(number, this.size + text.length);
            text += `${number} ${generationOf(number)} obj\n${written.get(number)}\nendobj\n`;
        }
        let next = numbers.reduce((most, number) => Math.max(most, number + 1), this.objectCount);
        const kept = ["/Root", "/Info", "/ID"].filter((key) => this.trailer.has(key))
            .map((key) => `${key} ${this.trailer.get(key)}`).join(" ");
        // Runs of numbers that follow one another, for the section's subsections.
        const runs = [];
        for (const number of numbers) {
            const last = runs[runs.length - 1];
            if (last && last.first + last.count === number)
                last.count += 1;
            else
                runs.push({ first: number, count: 1 });
        }
        let tail;
        if (this.kind === "table") {
            const startxref = this.size + text.length;
            let table = "xref\n";
            for (const { first, count } of runs) {
                table += `${first} ${count}\n`;
                for (let number = first; number < first + count; ++number)
                    table += `${String(offsets.get(number)).padStart(10, "0")} ${String(generationOf(number)).padStart(5, "0")} n\r\n`;
            }
            tail = `${table}trailer\n<< /Size ${next} ${kept} /Prev ${this.startxref} >>\nstartxref\n${startxref}\n%%EOF\n`;
            return this.joined(text + tail);
        }
        // The section's own stream is an object of the update too.
        const self = next++;
        offsets.set(self, this.size + text.length);
        const last = runs[runs.length - 1];
        if (last.first + last.count === self)
            last.count += 1;
        else
            runs.push({ first: self, count: 1 });
        if (this.size + text.length >= 2 ** 32)
            throw unfollowed();
        const rows = new Uint8Array(7 * runs.reduce((sum, run) => sum + run.count, 0));
        let at = 0;
        for (const { first, count } of runs) {
            for (let number = first; number < first + count; ++number) {
                const offset = offsets.get(number);
                const generation = generationOf(number);
                rows.set([1, offset >>> 24, (offset >>> 16) & 0xff, (offset >>> 8) & 0xff, offset & 0xff,
                    generation >> 8, generation & 0xff], at);
                at += 7;
            }
        }
        const index = runs.map(({ first, count }) => `${first} ${count}`).join(" ");
        const head = `${self} 0 obj\n<< /Type /XRef /Size ${next} ${kept} /Prev ${this.startxref} /W [ 1 4 2 ] `
            + `/Index [ ${index} ] /Length ${rows.length} >>\nstream\n`;
        const end = `\nendstream\nendobj\nstartxref\n${offsets.get(self)}\n%%EOF\n`;
        return this.joined(text + head, rows, end);
    }

    joined(...parts) {
        const encoded = parts.map((part) => (typeof part === "string" ? latin1Bytes(part) : part));
        if (this.bytes.source instanceof Blob)
            return new Blob([this.bytes.source, ...encoded]);
        const size = this.size + encoded.reduce((sum, part) => sum + part.length, 0);
        const out = new Uint8Array(size);
        out.set(this.bytes.source, 0);
        let at = this.size;
        for (const part of encoded) {
            out.set(part, at);
            at += part.length;
        }
        return out;
    }
}

function latin1Bytes(text) {
    // Text of ASCII alone, as most is, is UTF-8 too, which the browser encodes fast.
    if (!/[^\x00-\x7f]/.test(text))
        return new TextEncoder().encode(text);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i)
        bytes[i] = text.charCodeAt(i);
    return bytes;
}

export function dictText(entries) {
    return `<< ${[...entries].map(([key, value]) => `${key} ${value}`).join(" ")} >>`;
}

// A text string as PDF writes one: UTF-16BE with its byte order mark, in hexadecimal.
export function textString(text) {
    let hex = "<FEFF";
    for (let i = 0; i < text.length; ++i)
        hex += text.charCodeAt(i).toString(16).toUpperCase().padStart(4, "0");
    return `${hex}>`;
}
