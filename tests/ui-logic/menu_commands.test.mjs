// The menu's commands and shortcuts come from the back end's table: the page must know what every
// command it sends does, and its keys must find the command whose shortcut was pressed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { load } from './load.mjs';
import { bridge, runBridge, workFolder } from '../ui/harness.mjs';

// Some of the page's modules listen on the document as they load; there is no window here.
globalThis.document ??= { addEventListener() {} };
globalThis.window ??= globalThis;

const { knowsCommand } = await load('frame/menu.ts');
const { commandForKey, menuShortcuts } = await load('state/menu_bar.ts');

test('every command of the back end\'s menu bar is one the page knows', { skip: !existsSync(bridge) && `no ${bridge}` }, () => {
  const work = workFolder('menu-commands');
  try {
    const [bar] = runBridge(join(work, 'data'), [['menu']]);
    const commands = bar.flatMap((m) => m.items).map((i) => i.command).filter(Boolean);
    assert.ok(commands.includes('save') && commands.some((c) => c.startsWith('x:')), JSON.stringify(commands));
    assert.deepEqual(commands.filter((c) => !knowsCommand(c)), []);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  for (const unknown of ['', 'nope', 'constructor', 'Save']) assert.equal(knowsCommand(unknown), false, unknown);
});

test('a key press runs the command whose shortcut it is, and only that', () => {
  const bar = [
    { title: 'File', items: [
      { label: 'New project', command: 'new', shortcut: 'Ctrl+N' },
      { separator: true },
      { label: 'Save project', command: 'save', shortcut: 'Ctrl+S' },
      { label: 'Save a copy...', command: 'savecopy', shortcut: 'Ctrl+Shift+S' },
      { label: 'Exit', command: null, shortcut: 'Ctrl+Q' },
    ] },
    { title: 'Help', items: [{ label: 'About', command: 'about' }] },
  ];
  const shortcuts = menuShortcuts(bar);
  const press = (key, mods = '') => ({
    key, ctrlKey: mods.includes('c'), metaKey: mods.includes('m'), shiftKey: mods.includes('s'), altKey: mods.includes('a'),
  });
  const cases = [
    [press('s', 'c'), 'save'],
    [press('s', 'm'), 'save'],                 // the Command key of a Mac
    [press('S', 'c'), 'save'],                 // Caps Lock
    [press('S', 'cs'), 'savecopy'],
    [press('n', 'c'), 'new'],
    [press('s'), null],
    [press('s', 'ca'), null],                  // AltGr on some keyboards
    [press('q', 'c'), null],                   // Exit: the window closes itself, the page has no command
    [press('a', 'c'), null],
  ];
  for (const [e, want] of cases) assert.equal(commandForKey(shortcuts, e), want, JSON.stringify(e));
});
