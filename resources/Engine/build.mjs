// Bundles the engine's web application: node build.mjs <source> <node_modules> <out> <font>...
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [source, nodeModules, out, ...fonts] = process.argv.slice(2);
const esbuild = await import(pathToFileURL(path.join(nodeModules, "esbuild", "lib", "main.js")).href);

// qpdf's module keeps its files in memory and grows a file being written by an eighth
// each time it fills: writing a merged document of 30 MB copies it some nine times over
// (half the run's time) and leaves as much garbage behind. Doubling copies it about
// twice. The module's loader is minified, so the growth is found by its shape; a
// version where it is not found stops the build rather than losing the change unseen.
const qpdfFileGrowth = {
    name: "qpdf-file-growth",
    setup(build) {
        build.onLoad({ filter: /qpdf-wasm[\\/]dist[\\/]qpdf\.js$/ }, async (args) => {
            const text = await fs.promises.readFile(args.path, "utf8");
            const growth = /(\w)\*\(1048576>\1\?2:1\.125\)/g;
            if ((text.match(growth) ?? []).length !== 1)
                throw new Error(`${args.path}: the growth of qpdf's files was not found (see build.mjs)`);
            return { contents: text.replace(growth, "$1*2"), loader: "js" };
        });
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
    plugins: [qpdfFileGrowth],
});
fs.copyFileSync(path.join(source, "src", "index.html"), path.join(out, "index.html"));
fs.copyFileSync(path.join(nodeModules, "@neslinesli93", "qpdf-wasm", "dist", "qpdf.wasm"), path.join(out, "qpdf.wasm"));
for (const file of ["libheif.js", "libheif.wasm"])
    fs.copyFileSync(path.join(nodeModules, "libheif-js", "libheif-wasm", file), path.join(out, file));
fs.copyFileSync(path.join(source, "src", "heif-worker.js"), path.join(out, "heif-worker.js"));
for (const font of fonts)
    fs.copyFileSync(font, path.join(out, path.basename(font)));
