// Checks that the page's sources keep their floors: each file imports only files of its own floor
// and of the floors below it, and no files import each other round in a circle. Run by
// `npm run check`; exits 1 and names each offending import.
//
// The floors, lowest first (a path names a folder under ui/src, or one file):
//   0  api/, styles/      the bridge calls and their types; the style sheets every page has
//   1  state/             stores and pure rules over documents; no markup
//   2  components/        parts any view may show (tables, dialogs, the filter box, ...)
//   3  actions/           the project's life (save, open, restore, lock, undo ...) and navigation
//   4  views/<name>/, settings/
//                         each view's folder, and the settings dialogs: each imports its own folder
//                         and the floors below, never another view
//   5  frame/, help/, app.tsx
//                         the window's frame, the view list, the menu, the guide, and the entry
//
// Usage: node ui/check_floors.mjs [source folder]   (ui/src by default)
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const FLOORS = [
  ['api', 'styles'],
  ['state'],
  ['components'],
  ['actions'],
  ['views/*', 'settings'],
  ['frame', 'help', 'app.tsx'],
];

const root = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), 'src'));

/** Every source file under `dir`, as a path relative to the source root with '/' separators. */
function sources(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const full = join(dir, name);
    if (statSync(full).isDirectory()) out.push(...sources(full));
    else if (/\.(tsx?|css)$/.test(name) && !name.endsWith('.d.ts')) out.push(relative(root, full).split(sep).join('/'));
  }
  return out;
}

/** The floor of a file and the unit it may import freely within (its floor, or its view's folder). */
function placeOf(file) {
  for (let floor = 0; floor < FLOORS.length; floor++) {
    for (const spot of FLOORS[floor]) {
      if (spot.endsWith('/*')) {
        const base = spot.slice(0, -1);
        if (file.startsWith(base) && file.slice(base.length).includes('/')) {
          return { floor, unit: base + file.slice(base.length).split('/')[0] };
        }
      } else if (file === spot || file.startsWith(spot + '/')) {
        return { floor, unit: `floor ${floor}` };
      }
    }
  }
  return null;
}

const IMPORT = /(?:^|[\s;])(?:import|export)\s(?:[^'";]*?\sfrom\s)?['"]([^'"]+)['"]|import\(\s*['"]([^'"]+)['"]\s*\)/g;

/** The files of the source tree that `file` imports (packages are not followed). */
function importsOf(file) {
  const text = readFileSync(join(root, file), 'utf8').replace(/\/\*[\s\S]*?\*\/|\/\/[^\n]*/g, '');
  const found = [];
  for (const m of text.matchAll(IMPORT)) {
    const spec = m[1] ?? m[2];
    if (!spec.startsWith('.')) continue;
    const base = relative(root, resolve(root, dirname(file), spec)).split(sep).join('/');
    const target = [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`]
      .find((f) => existsSync(join(root, f)) && statSync(join(root, f)).isFile());
    found.push({ spec, target: target ?? null });
  }
  return found;
}

const files = sources(root).sort();
const graph = new Map(files.map((f) => [f, []]));
const faults = [];
for (const file of files) {
  const from = placeOf(file);
  if (!from) faults.push(`${file}: on no floor (add its folder to the floors in ui/check_floors.mjs)`);
  for (const { spec, target } of importsOf(file)) {
    if (!target) { faults.push(`${file}: imports "${spec}", which is not a file of the page`); continue; }
    graph.get(file).push(target);
    const to = placeOf(target);
    if (!from || !to) continue; // a file on no floor is reported as such
    if (to.floor > from.floor) faults.push(`${file}: imports ${target} from a higher floor (${to.floor} above ${from.floor})`);
    else if (to.floor === from.floor && to.unit !== from.unit) faults.push(`${file}: imports ${target}, another view's folder`);
  }
}

// Circles: a depth-first walk; meeting a file still on the walk's path closes a circle.
const state = new Map(); // file -> 'open' while on the path, 'done' after
function walk(file, path) {
  state.set(file, 'open');
  path.push(file);
  for (const next of graph.get(file) ?? []) {
    if (state.get(next) === 'open') faults.push(`circle: ${[...path.slice(path.indexOf(next)), next].join(' -> ')}`);
    else if (!state.has(next)) walk(next, path);
  }
  path.pop();
  state.set(file, 'done');
}
for (const file of files) if (!state.has(file)) walk(file, []);

if (faults.length) {
  console.error(`The page's floors are broken:\n  ${faults.join('\n  ')}`);
  process.exit(1);
}
