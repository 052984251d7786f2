// Bundles the page's TypeScript into one classic script, ui/js/app.js, and its style sheets into
// ui/style.css, inside the output folder (CMake passes the build tree's ui folder), and copies the
// page's static files there. The window's engine is Chromium 102: nothing newer is emitted.
// Usage: node ui/build.mjs <output ui folder>
import { build } from 'esbuild';
import { copyFileSync, mkdirSync, renameSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
  console.error('usage: node ui/build.mjs <output ui folder>');
  process.exit(2);
}
mkdirSync(join(out, 'js'), { recursive: true });
await build({
  entryPoints: [join(here, 'src', 'app.tsx')],
  bundle: true,
  format: 'iife',
  target: 'chrome102',
  outfile: join(out, 'js', 'app.js'),
  jsx: 'automatic',
  jsxImportSource: 'preact',
  minify: true,
  legalComments: 'none',
  logLevel: 'warning',
  charset: 'utf8',
});
// The style sheets imported by the sources come out beside app.js; the page links ui/style.css.
renameSync(join(out, 'js', 'app.css'), join(out, 'style.css'));
for (const f of ['index.html', 'icon.png']) copyFileSync(join(here, f), join(out, f));
