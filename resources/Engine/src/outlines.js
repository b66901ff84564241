// Bookmarks (the outline) of documents whose pages qpdf picked, ordered or joined.
// qpdf's page selection keeps the whole outline of the file it starts from, bookmarks
// of pages it left out included, and none of the other files'; splitting keeps none.
// Where that is not what the result should hold, the outline is read from the inputs
// with qpdf's JSON and written into the result again, each bookmark leading to where
// its page went.
import { fail } from "./io.js";
import { Unfollowed, WrittenPdf, dictText, readDict, referenceOf, textString } from "./pdfupdate.js";
import { mentions, runQpdf } from "./qpdfrun.js";

// False when the file surely has no outline: it never names one, and keeps no objects
// packed in compressed streams where the name could hide.
export function mayHaveOutlines(bytes) {
    return mentions(bytes, "/Outlines") || mentions(bytes, "/ObjStm");
}

function parseJson(run, file) {
    if (run.status !== 0 && run.status !== 3)
        throw fail("corrupt", file);
    try {
        return JSON.parse(run.out);
    } catch (error) {
        throw fail("corrupt", file);
    }
}

// A bookmark as it is written again: its title, its page (from 0; -1: none), what
// follows the page in its destination (how the page is shown), whether it shows
// what it holds, and what it holds.
function outlineItem(item) {
    const dest = Array.isArray(item.dest) && item.dest.length > 1 ? item.dest.slice(1) : ["/Fit"];
    return {
        title: String(item.title ?? ""),
        page: Number.isSafeInteger(item.destpageposfrom1) ? item.destpageposfrom1 - 1 : -1,
        dest,
        open: item.open !== false,
        kids: (item.kids ?? []).map(outlineItem),
    };
}

// The outline of `bytes`. The JSON of the pages would cost as much again: a caller that
// needs their number asks for it alone (pageCountOf).
export async function readOutlines(bytes, file) {
    const run = await runQpdf(["--json=2", "--json-key=outlines", "/in.pdf"], { "in.pdf": bytes });
    return (parseJson(run, file).outlines ?? []).map(outlineItem);
}

// The number of pages of `bytes`.
export async function pageCountOf(bytes, file) {
    const run = await runQpdf(["--show-npages", "/in.pdf"], { "in.pdf": bytes });
    const count = Number.parseInt(run.out.trim(), 10);
    if ((run.status !== 0 && run.status !== 3) || !(count >= 0))
        throw fail("corrupt", file);
    return count;
}

// The outline with each page moved where `where` (page from 0 → page from 0, or -1
// when it is gone) puts it. A bookmark whose page is gone goes, and the bookmarks it
// held take its place.
export function mapOutlines(items, where) {
    const kept = [];
    for (const item of items) {
        const kids = mapOutlines(item.kids, where);
        const page = item.page >= 0 ? where(item.page) : -1;
        if (page >= 0)
            kept.push({ ...item, page, kids });
        else
            kept.push(...kids);
    }
    return kept;
}

// Whether moving the pages as `where` does leaves a bookmark without its page.
export function losesOutlines(items, where) {
    return items.some((item) => (item.page >= 0 && where(item.page) < 0) || losesOutlines(item.kids, where));
}

// How many bookmarks show when these are shown: each, and what the open ones hold.
function shown(items) {
    return items.reduce((count, item) => count + 1 + (item.open ? shown(item.kids) : 0), 0);
}

// Adds the bookmarks as objects of qpdf's JSON under `parent`, numbered from `next()`.
function addItems(items, parent, pageRefs, objects, next) {
    const refs = items.map(() => `${next()} 0 R`);
    items.forEach((item, i) => {
        const value = { "/Title": `u:${item.title}`, "/Parent": parent, "/Dest": [pageRefs[item.page], ...item.dest] };
        if (i > 0)
            value["/Prev"] = refs[i - 1];
        if (i + 1 < refs.length)
            value["/Next"] = refs[i + 1];
        if (item.kids.length > 0) {
            const kids = addItems(item.kids, refs[i], pageRefs, objects, next);
            value["/First"] = kids.first;
            value["/Last"] = kids.last;
            // A closed bookmark counts what it would show as a negative number.
            value["/Count"] = item.open ? shown(item.kids) : -shown(item.kids);
        }
        objects[`obj:${refs[i]}`] = { value };
    });
    return { first: refs[0], last: refs[refs.length - 1] };
}

// Gives `bytes` the outline `items` (pages from 0 of this file) in place of its own;
// the result is "out.pdf" in the returned module, if qpdf wrote it.
export async function writeOutlines(bytes, items, file) {
    const read = await runQpdf(["--json=2", "--json-key=qpdf", "--json-key=pages", "/in.pdf"], { "in.pdf": bytes });
    const json = parseJson(read, file);
    const [header, objects] = json.qpdf ?? [];
    const rootRef = objects?.trailer?.value?.["/Root"];
    const root = objects?.[`obj:${rootRef}`]?.value;
    if (!header || !root || typeof root !== "object")
        throw fail("corrupt", file);
    const pageRefs = (json.pages ?? []).map((page) => page.object);
    let last = Number(header.maxobjectid);
    const next = () => ++last;
    const update = { ...root };
    const changed = {};
    const placed = mapOutlines(items, (page) => (pageRefs[page] === undefined ? -1 : page));
    if (placed.length > 0) {
        const outlinesRef = `${next()} 0 R`;
        const top = addItems(placed, outlinesRef, pageRefs, changed, next);
        changed[`obj:${outlinesRef}`] = {
            value: { "/Type": "/Outlines", "/First": top.first, "/Last": top.last, "/Count": shown(placed) },
        };
        update["/Outlines"] = outlinesRef;
    } else {
        delete update["/Outlines"];
    }
    changed[`obj:${rootRef}`] = { value: update };
    const text = JSON.stringify({ qpdf: [{ ...header, maxobjectid: last }, changed] });
    const run = await runQpdf(["/in.pdf", "--update-from-json=/outlines.json", "/out.pdf"],
        { "in.pdf": bytes, "outlines.json": new TextEncoder().encode(text) });
    if (run.status !== 0 && run.status !== 3)
        throw fail("corrupt", file);
    return run.module;
}

// A value that follows the page in a destination (how the page is shown), from qpdf's
// JSON to PDF's syntax; undefined for one not written this way.
function destinationValue(value) {
    if (value === null)
        return "null";
    if (typeof value === "boolean")
        return String(value);
    if (typeof value === "number" && Number.isFinite(value) && Math.abs(value) < 1e15) {
        const text = Number.isInteger(value) ? String(value) : value.toFixed(6).replace(/\.?0+$/, "");
        return text === "-0" ? "0" : text;
    }
    if (typeof value === "string" && /^\/[A-Za-z]+$/.test(value))
        return value;
    return undefined;
}

// Adds the bookmarks as objects (number → text) under `parent` (a number), numbered
// from `next()`, each leading to its page among `pageRefs`.
function addObjects(items, parent, pageRefs, objects, next) {
    const numbers = items.map(() => next());
    items.forEach((item, i) => {
        const dest = item.dest.map(destinationValue);
        if (dest.includes(undefined))
            throw new Unfollowed("a destination this writer does not write");
        let text = `<< /Title ${textString(item.title)} /Parent ${parent} 0 R /Dest [ ${pageRefs[item.page]} ${dest.join(" ")} ]`;
        if (i > 0)
            text += ` /Prev ${numbers[i - 1]} 0 R`;
        if (i + 1 < numbers.length)
            text += ` /Next ${numbers[i + 1]} 0 R`;
        if (item.kids.length > 0) {
            const kids = addObjects(item.kids, numbers[i], pageRefs, objects, next);
            text += ` /First ${kids.first} 0 R /Last ${kids.last} 0 R /Count ${item.open ? shown(item.kids) : -shown(item.kids)}`;
        }
        objects.set(numbers[i], `${text} >>`);
    });
    return { first: numbers[0], last: numbers[numbers.length - 1] };
}

// A name's bytes as a PDF name: characters other than plain ones written as #xx.
function nameText(key) {
    return `/${key.replace(/[^!-~]|[#%()/<>[\]{}]/g, (c) => `#${c.charCodeAt(0).toString(16).padStart(2, "0")}`)}`;
}

// A name's bytes as a PDF string, in hexadecimal.
function hexString(key) {
    let hex = "<";
    for (let i = 0; i < key.length; ++i)
        hex += key.charCodeAt(i).toString(16).padStart(2, "0");
    return `${hex}>`;
}

// `source` (bytes or a blob of a file qpdf just wrote) with the outline `items`
// (pages from 0 of this file; null: its own kept) in place of its own, and with the
// named destinations `places` (null: none; see namedPlaces, pages from 0 of this file)
// as its own, written as an update at its end: qpdf would read the whole file and
// write it again. Bytes or a blob as `source` was; null where the file is not one this
// can read (see pdfupdate.js), and writeOutlines then does it.
export async function appendOutlines(source, items, places = null) {
    try {
        const pdf = await WrittenPdf.open(source);
        const { catalog, kids } = await pdf.pageRefs();
        let last = pdf.objectCount - 1;
        const next = () => ++last;
        const objects = new Map();
        const update = new Map(catalog);
        const placed = items ? mapOutlines(items, (page) => (page < kids.length ? page : -1)) : [];
        if (placed.length > 0) {
            const outlines = next();
            const top = addObjects(placed, outlines, kids, objects, next);
            objects.set(outlines, `<< /Type /Outlines /First ${top.first} 0 R /Last ${top.last} 0 R /Count ${shown(placed)} >>`);
            update.set("/Outlines", `${outlines} 0 R`);
        } else if (items) {
            update.delete("/Outlines");
        }
        const onPages = (list) => list.filter(([, page]) => page < kids.length);
        const destination = (page, view) => `[ ${kids[page]} ${view} ]`;
        const names = places ? onPages(places.names) : [];
        if (names.length > 0) {
            const dests = next();
            objects.set(dests, `<< ${names.map(([key, page, view]) => `${nameText(key)} ${destination(page, view)}`).join(" ")} >>`);
            update.set("/Dests", `${dests} 0 R`);
        }
        // A tree of one node: its names in the order of their bytes, as readers look
        // them up.
        const strings = places ? onPages(places.strings).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)) : [];
        if (strings.length > 0) {
            const tree = next();
            objects.set(tree, `<< /Names [ ${strings.map(([key, page, view]) => `${hexString(key)} ${destination(page, view)}`).join(" ")} ] >>`);
            const held = catalog.get("/Names");
            const ref = referenceOf(held ?? "");
            const entries = held === undefined ? new Map() : readDict(ref ? await pdf.object(ref.number) : held, 0).entries;
            entries.set("/Dests", `${tree} 0 R`);
            update.set("/Names", dictText(entries));
        }
        return pdf.update(objects, update);
    } catch (error) {
        if (error instanceof Unfollowed)
            return null;
        throw error;
    }
}
