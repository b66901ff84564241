// The engine page: offers LMEngine to the app and tells it when it is ready.
import { inflatedZlibStreams } from "./expand.js";
import { Cancelled, closeSink, fail, limits, rejection } from "./io.js";
import { fileTools } from "./files.js";
import { pageTools } from "./pages.js";
import { unzipTools } from "./unzip.js";
import { imagePdfTools, pdfTools } from "./pdf.js";
import { qpdfTools } from "./qpdf.js";
import { prepareQpdf } from "./qpdfrun.js";

const tools = { ...pdfTools, ...pageTools, ...imagePdfTools, ...qpdfTools, ...fileTools, ...unzipTools };

let current = null;

window.LMEngine = {
    tools: () => Object.keys(tools),
    // The tools here need neither the service nor the account.
    setAuth: () => {},
    run: async (job) => {
        const tool = tools[job.slug];
        if (!tool)
            throw rejection(fail("unsupported"), "");
        const run = { cancelled: false };
        current = run;
        const ctx = {
            isCancelled: () => run.cancelled,
            check: () => {
                if (run.cancelled)
                    throw new Cancelled();
            },
        };
        try {
            const results = await tool(job, ctx);
            ctx.check();
            return results;
        } catch (error) {
            if (run.cancelled || error instanceof Cancelled)
                throw "cancelled";
            throw rejection(error, job.slug);
        } finally {
            if (current === run)
                current = null;
            closeSink(job);
        }
    },
    cancel: () => {
        if (current)
            current.cancelled = true;
    },
    // The size of the pieces a streamed output is saved in; set by the app's tests.
    get pieceSize() {
        return limits.pieceSize;
    },
    set pieceSize(bytes) {
        if (Number.isSafeInteger(bytes) && bytes > 0)
            limits.pieceSize = bytes;
    },
    // The zlib streams the page has inflated; read by the app's tests.
    get inflates() {
        return inflatedZlibStreams();
    },
};

window.lm.postMessage({ kind: "ready", version: ENGINE_VERSION });
prepareQpdf();
