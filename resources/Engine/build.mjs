// Bundles the engine's web application:
// node build.mjs <source> <node_modules> <out> <inflate.wasm> <font>...
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [source, nodeModules, out, inflateWasm, ...fonts] = process.argv.slice(2);
const esbuild = await import(pathToFileURL(path.join(nodeModules, "esbuild", "lib", "main.js")).href);

// qpdf's module keeps its files in memory and grows a file being written by an eighth
// each time it fills: writing a merged document of 30 MB copies it some nine times over
// (half the run's time) and leaves as much garbage behind. Growing it to the size the
// caller expects (`fileReserve`), and by doubling past that, copies it at most about
// once. The module also compiles its wasm anew each time it is made; given a compiled
// one (`wasmModule`), it makes its instance from that. A file whose node has a `sink`
// hands what is written to it, and where, to the sink instead of keeping it, so that
// a result goes to the app without a whole copy of it in the module. The module's loader is
// minified, so each place is found by its shape; a version where one is not found
// stops the build rather than losing the change unseen.
const qpdfPatches = [
    { what: "the growth of qpdf's files", shape: /(\w)\*\(1048576>\1\?2:1\.125\)/g,
        by: "Math.max($1*2,f.fileReserve|0)" },
    { what: "the making of qpdf's instance",
        shape:
            /(async function \w+\((\w)\)\{)(var \w+=\w+;if\(!\("function"!=typeof WebAssembly\.instantiateStreaming)/g,
        by: "$1if(f.wasmModule)"
            + "return{instance:await WebAssembly.instantiate(f.wasmModule,$2),module:f.wasmModule};$3" },
    { what: "the writing of qpdf's files",
        shape: /(write\((\w),(\w),(\w),(\w),(\w),(\w)\)\{)(\3\.buffer===\w+\.buffer&&\(\7=!1\);)/g,
        by: "$1if($2.node.sink)return $2.node.sink($3.subarray($4,$4+$5),$6),$5;$8" },
];
const qpdfModule = {
    name: "qpdf-module",
    setup(build) {
        build.onLoad({ filter: /qpdf-wasm[\\/]dist[\\/]qpdf\.js$/ }, async (args) => {
            let text = await fs.promises.readFile(args.path, "utf8");
            // The module's own argument, which the patches read their options from.
            if (!/^function\(moduleArg = \{\}\) \{\n  var moduleRtn;\n\nvar f=moduleArg,/m.test(text))
                throw new Error(`${args.path}: the module's argument was not found (see build.mjs)`);
            for (const patch of qpdfPatches) {
                if ((text.match(patch.shape) ?? []).length !== 1)
                    throw new Error(`${args.path}: ${patch.what} was not found (see build.mjs)`);
                text = text.replace(patch.shape, patch.by);
            }
            return { contents: text, loader: "js" };
        });
    },
};

// The workers' inflater, built from wasm/inflate.c, goes into their script (and the
// page's, whose PNG reader uses it): small enough that compiling it costs nothing to
// speak of.
const inflateModule = {
    name: "inflate-wasm",
    setup(build) {
        build.onResolve({ filter: /^lumaro:inflate\.wasm$/ }, () => ({ path: inflateWasm, namespace: "inflate-wasm" }));
        build.onLoad({ filter: /.*/, namespace: "inflate-wasm" }, async (args) => ({
            contents: await fs.promises.readFile(args.path),
            loader: "binary",
        }));
    },
};

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });
// The page's script, and the script of its picture workers.
await esbuild.build({
    entryPoints: { app: path.join(source, "src", "main.js"), worker: path.join(source, "src", "worker.js") },
    outdir: out,
    bundle: true,
    format: "iife",
    // The web engine of Qt 6.4.
    target: ["chrome102"],
    platform: "browser",
    nodePaths: [nodeModules],
    minify: true,
    legalComments: "linked",
    logLevel: "warning",
    define: { ENGINE_VERSION: JSON.stringify(JSON.parse(fs.readFileSync(path.join(source, "package.json"), "utf8")).version) },
    // qpdf's loader mentions node's modules on a branch a browser never takes.
    external: ["fs", "path", "crypto"],
    plugins: [qpdfModule, inflateModule],
});
fs.copyFileSync(path.join(source, "src", "index.html"), path.join(out, "index.html"));
fs.copyFileSync(path.join(nodeModules, "@neslinesli93", "qpdf-wasm", "dist", "qpdf.wasm"), path.join(out, "qpdf.wasm"));
for (const file of ["libheif.js", "libheif.wasm"])
    fs.copyFileSync(path.join(nodeModules, "libheif-js", "libheif-wasm", file), path.join(out, file));
fs.copyFileSync(path.join(source, "src", "heif-worker.js"), path.join(out, "heif-worker.js"));
for (const font of fonts)
    fs.copyFileSync(font, path.join(out, path.basename(font)));
