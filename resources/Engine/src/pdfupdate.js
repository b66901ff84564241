// A file that qpdf has just written, read where it has to be and given new objects as
// an update at its end, without qpdf reading and writing the whole file again. Only
// the objects looked for are read: the trailer, and those that a caller asks for by
// number. qpdf writes one cross-reference section, as a table or as a stream (its
// objects then packed in object streams); anything else, or anything this reader
// does not follow, makes it give up (`Unfollowed`), and the caller then goes the long
// way through qpdf.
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
    if (integer.test(text.slice(at, end))) {
        const generationAt = skipSpace(text, end);
        const generationEnd = tokenEnd(text, generationAt);
        if (generationEnd > generationAt && integer.test(text.slice(generationAt, generationEnd))) {
            const r = skipSpace(text, generationEnd);
            if (text[r] === "R" && tokenEnd(text, r) === r + 1)
                return r + 1;
        }
    }
    return end;
}

// The dictionary at `at`: its entries, each key (as written, with its slash) with the
// text of its value, and where it ends.
function readDict(text, at) {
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
function arrayItems(value) {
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

// What is read at first for an object; more is read for one that runs past it.
const firstRead = 64 << 10;
const mostRead = 64 << 20;

export class WrittenPdf {
    // Reads the cross-reference section of the file `source` (bytes or a blob).
    static async open(source) {
        const pdf = new WrittenPdf(new Bytes(source));
        await pdf.readSection();
        return pdf;
    }

    constructor(bytes) {
        this.bytes = bytes;
        this.streams = new Map(); // object stream number → its objects' texts by number
    }

    get size() {
        return this.bytes.size;
    }

    async readSection() {
        const tail = latin1.decode(await this.bytes.read(this.size - 1024, this.size));
        const keyword = tail.lastIndexOf("startxref");
        if (keyword < 0)
            throw unfollowed();
        const at = skipSpace(tail, keyword + 9);
        this.startxref = integerOf(tail.slice(at, tokenEnd(tail, at)));
        if (!(this.startxref < this.size))
            throw unfollowed();
        // The section runs to the end of the file.
        const section = await this.bytes.read(this.startxref, this.size);
        const text = latin1.decode(section);
        if (text.startsWith("xref"))
            this.readTable(text);
        else
            this.readStream(text, section);
        const trailer = this.trailer;
        // An update or a hybrid file has objects in other sections; an encrypted one
        // has strings this reader cannot write.
        if (trailer.has("/Prev") || trailer.has("/XRefStm") || trailer.has("/Encrypt") || !trailer.has("/Root"))
            throw unfollowed();
        this.objectCount = integerOf(trailer.get("/Size"));
    }

    readTable(text) {
        this.kind = "table";
        this.subsections = [];
        let at = 4;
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
            this.subsections.push({ first, count, text, at: entriesAt });
            at = entriesAt + 20 * count;
            if (at > text.length)
                throw unfollowed();
        }
        this.trailer = readDict(text, at + 7).entries;
    }

    readStream(text, bytes) {
        this.kind = "stream";
        const { entries, data } = this.streamAt(text, bytes, 0);
        if (entries.get("/Type") !== "/XRef")
            throw unfollowed();
        this.trailer = entries;
        const widths = arrayItems(entries.get("/W") ?? "").map(integerOf);
        if (widths.length !== 3)
            throw unfollowed();
        const index = entries.has("/Index") ? arrayItems(entries.get("/Index")).map(integerOf)
            : [0, integerOf(entries.get("/Size"))];
        this.widths = widths;
        this.rows = decodeStream(entries, data);
        this.subsections = [];
        let row = 0;
        for (let i = 0; i + 1 < index.length; i += 2) {
            this.subsections.push({ first: index[i], count: index[i + 1], row });
            row += index[i + 1];
        }
        if (row * (widths[0] + widths[1] + widths[2]) > this.rows.length)
            throw unfollowed();
    }

    // The stream object whose "N G obj" starts at `at` of `text` (the latin-1 of
    // `bytes`): its dictionary's entries and its data, by its direct /Length.
    streamAt(text, bytes, at) {
        const head = /^\s*\d+\s+\d+\s+obj\s*/.exec(text.slice(at, at + 64));
        if (!head)
            throw unfollowed();
        const { entries, end } = readDict(text, at + head[0].length);
        const keyword = /^\s*stream\r?\n/.exec(text.slice(end, end + 16));
        if (!keyword)
            throw unfollowed();
        const start = end + keyword[0].length;
        const length = integerOf(entries.get("/Length"));
        if (start + length > bytes.length)
            throw unfollowed();
        return { entries, data: bytes.subarray(start, start + length) };
    }

    // Where object `number` is: { offset } in the file, { stream, index } packed in an
    // object stream; null when the section lists it as free or not at all.
    entry(number) {
        for (const sub of this.subsections) {
            if (number < sub.first || number >= sub.first + sub.count)
                continue;
            if (this.kind === "table") {
                const line = sub.text.slice(sub.at + 20 * (number - sub.first), sub.at + 20 * (number - sub.first) + 18);
                const match = /^(\d{10}) (\d{5}) ([nf])$/.exec(line);
                if (!match)
                    throw unfollowed();
                return match[3] === "n" ? { offset: Number(match[1]), generation: Number(match[2]) } : null;
            }
            const [w0, w1, w2] = this.widths;
            let at = (sub.row + number - sub.first) * (w0 + w1 + w2);
            const field = (width, fallback) => {
                if (width === 0)
                    return fallback;
                let value = 0;
                for (let i = 0; i < width; ++i)
                    value = value * 256 + this.rows[at++];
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
        return null;
    }

    // The text of the value of object `number` (a dictionary, an array...); streams
    // are not read this way.
    async object(number) {
        const where = this.entry(number);
        if (!where)
            throw unfollowed();
        if (where.stream !== undefined) {
            const packed = (await this.packed(where.stream)).get(number);
            if (packed === undefined)
                throw unfollowed();
            return packed;
        }
        for (let length = firstRead; ; length *= 4) {
            const bytes = await this.bytes.read(where.offset, where.offset + length);
            const text = latin1.decode(bytes);
            try {
                const head = /^\s*(\d+)\s+(\d+)\s+obj\s*/.exec(text.slice(0, 64));
                if (!head || Number(head[1]) !== number)
                    throw unfollowed();
                const at = head[0].length;
                return text.slice(at, valueEnd(text, at));
            } catch (error) {
                // An object cut off by the read is read again, further.
                if (bytes.length < length || length >= mostRead)
                    throw error;
            }
        }
    }

    // The objects packed in object stream `number`, each as the text of its value.
    async packed(number) {
        let objects = this.streams.get(number);
        if (objects)
            return objects;
        const where = this.entry(number);
        if (!where || where.stream !== undefined)
            throw unfollowed();
        let stream = null;
        for (let length = firstRead; !stream; length *= 4) {
            const bytes = await this.bytes.read(where.offset, where.offset + length);
            try {
                stream = this.streamAt(latin1.decode(bytes), bytes, 0);
            } catch (error) {
                if (bytes.length < length || length >= mostRead)
                    throw error;
            }
        }
        const { entries, data } = stream;
        if (entries.get("/Type") !== "/ObjStm")
            throw unfollowed();
        const text = latin1.decode(decodeStream(entries, data));
        const count = integerOf(entries.get("/N"));
        const first = integerOf(entries.get("/First"));
        const numbers = text.slice(0, first).trim().split(/\s+/).map(integerOf);
        if (numbers.length !== 2 * count)
            throw unfollowed();
        objects = new Map();
        for (let i = 0; i < count; ++i) {
            const at = first + numbers[2 * i + 1];
            objects.set(numbers[2 * i], text.slice(skipSpace(text, at), valueEnd(text, at)));
        }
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
    // `catalog` (entries) written at its end as an update, as bytes or a blob as the
    // file was given. New objects are numbered from `objectCount` on.
    update(objects, catalog) {
        const root = referenceOf(this.trailer.get("/Root"));
        const written = new Map(objects);
        written.set(root.number, dictText(catalog));
        const numbers = [...written.keys()].sort((a, b) => a - b);
        let text = "\n";
        const offsets = new Map();
        for (const number of numbers) {
            offsets.set(number, this.size + text.length);
            const generation = number === root.number ? root.generation : 0;
            text += `${number} ${generation} obj\n${written.get(number)}\nendobj\n`;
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
        const generationOf = (number) => (number === root.number ? root.generation : 0);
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
