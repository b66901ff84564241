// Bookmarks (the outline) of documents whose pages qpdf picked, ordered or joined.
// qpdf's page selection keeps the whole outline of the file it starts from, bookmarks
// of pages it left out included, and none of the other files'; splitting keeps none.
// Where that is not what the result should hold, the outline is read from the inputs
// with qpdf's JSON and written into the result again, each bookmark leading to where
// its page went.
import { fail } from "./io.js";
import { mentions, runQpdf } from "./qpdf.js";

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

// The number of pages of `bytes` and its outline.
export async function readOutlines(bytes, file) {
    const run = await runQpdf(["--json=2", "--json-key=outlines", "--json-key=pages", "/in.pdf"], { "in.pdf": bytes });
    const json = parseJson(run, file);
    return { pages: (json.pages ?? []).length, outlines: (json.outlines ?? []).map(outlineItem) };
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
