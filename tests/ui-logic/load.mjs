// Loads one of the page's TypeScript modules for a test without a window: esbuild (the bundler the
// page is built with) bundles it with what it imports into one ES module in memory. Each load is a
// fresh copy, so module state (stores, counters) never leaks from one test file into another.
import { build } from 'esbuild';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

let loads = 0;
const src = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'ui', 'src');

/** The module at `path` under ui/src ("state/project.ts"). */
export async function load(path) {
  return bundle({ entryPoints: [join(src, path)] });
}

/** The exports of every module at `paths`, sharing one copy of what they import (one project
 *  store for the held design and the test that opens projects). */
export async function loadTogether(...paths) {
  const contents = paths.map((p) => `export * from ${JSON.stringify(`./${p}`)};`).join('\n');
  return bundle({ stdin: { contents, resolveDir: src, sourcefile: 'together.ts', loader: 'ts' } });
}

async function bundle(entry) {
  const out = await build({
    ...entry, bundle: true, format: 'esm', platform: 'neutral', target: 'node18',
    write: false, logLevel: 'warning', jsx: 'automatic', jsxImportSource: 'preact',
    loader: { '.css': 'empty' },  // style sheets mean nothing without a window
  });
  // The same text twice would be one cached module: a numbered first line makes each load its own.
  const code = `// load ${++loads}\n${out.outputFiles[0].text}`;
  return import(`data:text/javascript;base64,${Buffer.from(code).toString('base64')}`);
}
