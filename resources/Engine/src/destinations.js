// Links that lead to a place of their document by its name (a named destination, as
// LaTeX's hyperref writes every link) lead nowhere, or into another file, once qpdf
// has copied their pages elsewhere: a merge keeps the names of the first file alone,
// a split into parts keeps none. For a merge, before qpdf reads a later file, each
// link and GoTo action of its pages that leads to a name is made to lead to the name's
// page and view directly, written as an update at the file's end; qpdf then carries it
// to the page's copy. A split gives each part the names that lead to its own pages
// (namedPlaces), and its links keep theirs; a link to a page of another part then
// leads nowhere.
import { Unfollowed, WrittenPdf, arrayItems, dictText, readDict, referenceOf } from "./pdfupdate.js";
import { mentions, runQpdf } from "./qpdfrun.js";

function unfollowed() {
    return new Unfollowed("a file whose links this reader does not follow");
}

// How deep a page tree or a tree of names may nest, and how many references in a row
// lead to one value.
const mostDepth = 64;
const mostHops = 16;

const escapes = new Map([["n", "\n"], ["r", "\r"], ["t", "\t"], ["b", "\b"], ["f", "\f"]]);

// The bytes that a string or a name as written (`(…)`, `<…>`, `/…`) stands for, one
// character a byte; null for another value. Names are looked up by these bytes, as
// PDF compares them.
export function keyOf(value) {
    if (value.startsWith("/"))
        return value.slice(1).replace(/#([0-9A-Fa-f]{2})/g, (_, hex) => String.fromCharCode(Number.parseInt(hex, 16)));
    if (value.startsWith("<") && !value.startsWith("<<")) {
        const digits = value.slice(1, value.indexOf(">")).replace(/\s+/g, "");
        if (/[^0-9A-Fa-f]/.test(digits))
            return null;
        const even = digits.length % 2 === 0 ? digits : `${digits}0`;
        let key = "";
        for (let i = 0; i < even.length; i += 2)
            key += String.fromCharCode(Number.parseInt(even.slice(i, i + 2), 16));
        return key;
    }
    if (!value.startsWith("("))
        return null;
    let key = "";
    // Inside the outer parentheses.
    for (let at = 1; at < value.length - 1; ++at) {
        const c = value[at];
        if (c === "\r") {
            // A line's end, however written, is a newline.
            key += "\n";
            if (value[at + 1] === "\n")
                ++at;
        } else if (c !== "\\") {
            key += c;
        } else {
            const next = value[++at];
            if (escapes.has(next)) {
                key += escapes.get(next);
            } else if (next >= "0" && next <= "7") {
                let octal = next;
                while (octal.length < 3 && value[at + 1] >= "0" && value[at + 1] <= "7")
                    octal += value[++at];
                key += String.fromCharCode(Number.parseInt(octal, 8) & 0xff);
            } else if (next === "\r") {
                // A backslash at a line's end joins the lines.
                if (value[at + 1] === "\n")
                    ++at;
            } else if (next !== "\n") {
                key += next;
            }
        }
    }
    return key;
}

// The file's named destinations: those of its catalogue's /Dests dictionary (by the
// names' bytes) and those of its /Names /Dests tree (by the strings' bytes), each
// as the text of its value.
async function namedDestinations(catalog, value) {
    const byName = new Map();
    const byString = new Map();
    const dests = catalog.get("/Dests");
    if (dests !== undefined) {
        const text = await value(dests);
        if (text.startsWith("<<")) {
            for (const [key, destination] of readDict(text, 0).entries)
                byName.set(keyOf(key), destination);
        }
    }
    const seen = new Set();
    const walk = async (node, depth) => {
        const ref = referenceOf(node);
        if (depth > mostDepth || (ref && seen.has(ref.number)))
            throw unfollowed();
        if (ref)
            seen.add(ref.number);
        const text = await value(node);
        if (!text.startsWith("<<"))
            return;
        const entries = readDict(text, 0).entries;
        if (entries.has("/Names")) {
            const pairs = arrayItems(await value(entries.get("/Names")));
            for (let i = 0; i + 1 < pairs.length; i += 2) {
                const key = keyOf(pairs[i]);
                if (key !== null && !byString.has(key))
                    byString.set(key, pairs[i + 1]);
            }
        }
        if (entries.has("/Kids")) {
            for (const kid of arrayItems(await value(entries.get("/Kids"))))
                await walk(kid, depth + 1);
        }
    };
    const names = catalog.get("/Names");
    if (names !== undefined) {
        const text = await value(names);
        const tree = text.startsWith("<<") ? readDict(text, 0).entries.get("/Dests") : undefined;
        if (tree !== undefined)
            await walk(tree, 0);
    }
    return { byName, byString };
}

// The file's pages in order, each with its object number and its entries.
async function pageObjects(catalog, value) {
    const pages = [];
    const seen = new Set();
    const walk = async (node, depth) => {
        const ref = referenceOf(node);
        // A page met twice or a tree that loops is left to qpdf, which mends them.
        if (!ref || depth > mostDepth || seen.has(ref.number))
            throw unfollowed();
        seen.add(ref.number);
        const entries = readDict(await value(node), 0).entries;
        const type = entries.get("/Type");
        if (type === "/Pages" || (type !== "/Page" && entries.has("/Kids"))) {
            for (const kid of arrayItems(await value(entries.get("/Kids") ?? "[]")))
                await walk(kid, depth + 1);
        } else {
            pages.push({ number: ref.number, entries });
        }
    };
    await walk(catalog.get("/Pages"), 0);
    return pages;
}

// The text of a value of `pdf`, the object it refers to read; a reference to no object
// is null.
function valueReader(pdf) {
    return async (text) => {
        let hops = 0;
        for (let ref = referenceOf(text); ref; ref = referenceOf(text)) {
            if (++hops > mostHops)
                throw unfollowed();
            if (!pdf.entry(ref.number))
                return "null";
            text = await pdf.object(ref.number);
        }
        return text;
    };
}

// The array that the value of a named destination, as written, leads to (its own, or
// its dictionary's /D); null for another value.
async function destinationArray(written, value) {
    let destination = await value(written);
    if (destination.startsWith("<<")) {
        const inner = readDict(destination, 0).entries.get("/D");
        destination = inner === undefined ? "null" : await value(inner);
    }
    return destination.startsWith("[") ? destination : null;
}

// The file `bytes` with its pages' links to names leading to their places directly;
// null when it has none, or throws Unfollowed.
async function madeDirect(bytes) {
    const pdf = await WrittenPdf.openAny(bytes);
    const value = valueReader(pdf);
    const catalog = readDict(await value(pdf.trailer.get("/Root")), 0).entries;
    const pages = await pageObjects(catalog, value);
    const pageNumbers = new Set(pages.map((page) => page.number));
    let named = null;

    // What a destination as written becomes: the text of the array that leads to its
    // page, for one given by name; null when it leads to no page of this file;
    // undefined for one that qpdf follows as it is (an array, naming its page).
    const destinationOf = async (written) => {
        const given = await value(written);
        const key = keyOf(given);
        if (key === null)
            return undefined;
        named ??= namedDestinations(catalog, value);
        const { byName, byString } = await named;
        const found = given.startsWith("/") ? byName.get(key) ?? byString.get(key)
            : byString.get(key) ?? byName.get(key);
        if (found === undefined)
            return null;
        const destination = await destinationArray(found, value);
        if (!destination)
            return null;
        const page = referenceOf(arrayItems(destination)[0] ?? "");
        return page && pageNumbers.has(page.number) ? destination : null;
    };

    // What an action as written becomes: its text with its destination made direct,
    // for a GoTo to a name; null when it leads nowhere; undefined when it stays.
    const actionOf = async (written) => {
        if (!written.startsWith("<<"))
            return undefined;
        const entries = readDict(written, 0).entries;
        if (entries.get("/S") !== "/GoTo" || !entries.has("/D"))
            return undefined;
        const destination = await destinationOf(entries.get("/D"));
        if (destination === undefined || destination === null)
            return destination;
        entries.set("/D", destination);
        return dictText(entries);
    };

    const rewritten = new Map();
    // Actions that are objects of their own, by number: what each becomes.
    const actions = new Map();
    // An annotation's text made to lead directly; undefined when it stays.
    const annotationOf = async (written) => {
        const entries = readDict(written, 0).entries;
        let changed = false;
        if (entries.has("/Dest")) {
            const destination = await destinationOf(entries.get("/Dest"));
            if (destination === null)
                entries.delete("/Dest");
            else if (destination !== undefined)
                entries.set("/Dest", destination);
            changed = destination !== undefined;
        }
        if (entries.has("/A")) {
            const written = entries.get("/A");
            const ref = referenceOf(written);
            let action;
            if (ref) {
                if (!actions.has(ref.number))
                    actions.set(ref.number, await actionOf(await value(written)));
                action = actions.get(ref.number);
                // Written again as the object it is, for each annotation that refers to it.
                if (typeof action === "string") {
                    rewritten.set(ref.number, action);
                    action = undefined;
                }
            } else {
                action = await actionOf(written);
            }
            if (action === null)
                entries.delete("/A");
            else if (action !== undefined)
                entries.set("/A", action);
            changed ||= action !== undefined;
        }
        return changed ? dictText(entries) : undefined;
    };

    const seen = new Set();
    for (const page of pages) {
        const annots = page.entries.get("/Annots");
        if (annots === undefined)
            continue;
        const list = await value(annots);
        if (!list.startsWith("["))
            continue;
        const items = arrayItems(list);
        let inline = false;
        for (let i = 0; i < items.length; ++i) {
            const ref = referenceOf(items[i]);
            if (ref) {
                if (seen.has(ref.number))
                    continue;
                seen.add(ref.number);
                const text = await value(items[i]);
                const changed = text.startsWith("<<") ? await annotationOf(text) : undefined;
                if (changed !== undefined)
                    rewritten.set(ref.number, changed);
            } else if (items[i].startsWith("<<")) {
                const changed = await annotationOf(items[i]);
                if (changed !== undefined) {
                    items[i] = changed;
                    inline = true;
                }
            }
        }
        // Annotations written inside their page's list are written again with it.
        if (inline) {
            const array = `[ ${items.join(" ")} ]`;
            const ref = referenceOf(annots);
            if (ref) {
                rewritten.set(ref.number, array);
            } else {
                page.entries.set("/Annots", array);
                rewritten.set(page.number, dictText(page.entries));
            }
        }
    }
    return rewritten.size > 0 ? pdf.update(rewritten) : null;
}

// The named destinations of `bytes` that lead to its pages, each as [the name's bytes,
// its page (from 0), what follows the page in its destination]: `names` those of its
// catalogue's /Dests, `strings` those of its /Names tree. Throws Unfollowed.
async function placesOf(bytes) {
    const pdf = await WrittenPdf.openAny(bytes);
    const value = valueReader(pdf);
    const catalog = readDict(await value(pdf.trailer.get("/Root")), 0).entries;
    const pages = await pageObjects(catalog, value);
    const pageOf = new Map(pages.map((page, i) => [page.number, i]));
    const { byName, byString } = await namedDestinations(catalog, value);
    const places = async (named) => {
        const found = [];
        for (const [key, written] of named) {
            const destination = await destinationArray(written, value);
            const items = destination ? arrayItems(destination) : [];
            const page = pageOf.get(referenceOf(items[0] ?? "")?.number);
            if (page === undefined)
                continue;
            // A view that refers to objects of this file is shown as the whole page.
            const view = items.slice(1);
            found.push([key, page, view.some((item) => referenceOf(item)) ? "/Fit" : view.join(" ")]);
        }
        return found;
    };
    return { names: await places(byName), strings: await places(byString) };
}

// The named destinations of the PDF `bytes` that lead to its pages (see placesOf); null
// when it has none, or when this reader does not follow it even as qpdf writes it again.
export async function namedPlaces(bytes) {
    if (!mayLeadToNames(bytes))
        return null;
    for (const attempt of [bytes, null]) {
        const read = attempt ?? await rewrittenByQpdf(bytes);
        if (!read)
            return null;
        try {
            return await placesOf(read);
        } catch (error) {
            if (!(error instanceof Unfollowed))
                throw error;
        }
    }
    return null;
}

// `bytes` as qpdf writes them again, which this reader follows; null when qpdf fails.
async function rewrittenByQpdf(bytes) {
    const run = await runQpdf(["/in.pdf", "/out.pdf"], { "in.pdf": bytes });
    if (run.status !== 0 && run.status !== 3)
        return null;
    try {
        return run.module.FS.readFile("/out.pdf");
    } catch (error) {
        return null;
    }
}

// False when the file surely has no link to a name: a link leads to one through /Dest
// or a GoTo action, and a file that writes neither, and packs nothing where they could
// hide, has none.
export function mayLeadToNames(bytes) {
    return mentions(bytes, "/Dest") || mentions(bytes, "/GoTo") || mentions(bytes, "/ObjStm");
}

// `bytes`, a PDF, with every link and GoTo action of its pages that leads to a named
// destination leading to the name's page directly, and those whose name leads to no
// page of the file leading nowhere; `bytes` themselves when it has none. A file this
// reader does not follow is read as qpdf writes it again; one that it still does not
// follow is given back as it is.
export async function directDestinations(bytes) {
    if (!mayLeadToNames(bytes))
        return bytes;
    try {
        return (await madeDirect(bytes)) ?? bytes;
    } catch (error) {
        if (!(error instanceof Unfollowed))
            throw error;
    }
    const written = await rewrittenByQpdf(bytes);
    if (!written)
        return bytes;
    try {
        return (await madeDirect(written)) ?? bytes;
    } catch (error) {
        if (error instanceof Unfollowed)
            return bytes;
        throw error;
    }
}
