// The page's picture workers (worker.js), made with the page and kept for its life, so
// that no run waits for them to start. Work goes to the worker with the fewest jobs.
import { fail } from "./io.js";

const count = Math.max(1, Math.min(4, navigator.hardwareConcurrency || 2));
let nextId = 1;
const waiting = new Map(); // job id → { resolve, reject, worker }

function makeWorker() {
    const entry = { worker: new Worker("worker.js"), jobs: 0 };
    entry.worker.onmessage = (event) => {
        const { id, ok, value, error } = event.data;
        const job = waiting.get(id);
        if (!job)
            return;
        waiting.delete(id);
        entry.jobs -= 1;
        if (ok)
            job.resolve(value);
        else
            job.reject(fail(error));
    };
    // A worker that cannot start or breaks fails what it holds; it is not used again.
    entry.worker.onerror = () => {
        for (const [id, job] of waiting) {
            if (job.entry === entry) {
                waiting.delete(id);
                job.reject(fail("engine"));
            }
        }
        pool[pool.indexOf(entry)] = makeWorker();
        entry.worker.terminate();
    };
    return entry;
}

// Runs `op` of worker.js with `args`, handing over the buffers in `transfer`.
export function inWorker(op, args, transfer = []) {
    return run(pool.reduce((least, candidate) => (candidate.jobs < least.jobs ? candidate : least)), op, args, transfer);
}

function run(entry, op, args, transfer) {
    const id = nextId++;
    entry.jobs += 1;
    return new Promise((resolve, reject) => {
        waiting.set(id, { resolve, reject, entry });
        entry.worker.postMessage({ id, op, args }, transfer);
    });
}

// Runs `op` of worker.js in every worker, with `args`.
export function inEveryWorker(op, args) {
    return Promise.all(pool.map((entry) => run(entry, op, args, [])));
}

const pool = Array.from({ length: count }, makeWorker);

export const workerCount = count;
