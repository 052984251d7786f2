// The interim front end: it opens the last project (the sample on a fresh data folder), shows its
// design through the bridge's build operation, and answers the menu bar's commands.
// Api is the bridge object the window provides; every call returns a Promise of a JSON value.
'use strict';

(function () {
  const state = { project: null, design: null };

  const $ = (id) => document.getElementById(id);

  function el(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined && text !== null) node.textContent = String(text);
    if (className) node.className = className;
    return node;
  }

  function clear(node) {
    while (node.firstChild) node.removeChild(node.firstChild);
  }

  function status(text, kind) {
    const node = $('status');
    node.textContent = text || '';
    node.className = 'status' + (kind ? ' ' + kind : '');
  }

  // A short panel above the design: a title and one paragraph per line.
  function notice(title, lines) {
    $('notice-title').textContent = title;
    const body = $('notice-body');
    clear(body);
    for (const line of lines) body.appendChild(el('p', line));
    $('notice').hidden = false;
  }

  // What a bridge answer means for the user: true when it holds what was asked for.
  function answered(result, what) {
    if (result && result.error) {
      status(what + ' failed: ' + result.error, 'bad');
      return false;
    }
    if (result && result.cancelled) {
      status(what + ': cancelled.');
      return false;
    }
    return true;
  }

  async function guarded(what, work) {
    try {
      await work();
    } catch (e) {
      status(what + ' failed: ' + e.message, 'bad');
    }
  }

  function show_project() {
    const p = state.project;
    $('project-name').textContent = p ? (p.name || 'Untitled project') : 'Tolvik';
    $('project-file').textContent = p && p.file ? p.file : 'No project open';
    $('notes').textContent = p && p.notes ? p.notes : '';
  }

  function show_design() {
    const d = state.design;
    const list = $('summary-list');
    const warnings = $('warnings');
    const keys = $('keys').tBodies[0];
    const chambers = $('chambers').tBodies[0];
    [list, warnings, keys, chambers].forEach(clear);
    $('summary-empty').hidden = !!d;
    $('summary-empty').textContent = 'No design to show.';
    if (!d) return;

    const facts = [
      ['Keyway', d.spec ? (d.spec.label || d.spec.name || '') : ''],
      ['Levels', d.levels],
      ['TMK bitting', d.tmk_bitting],
      ['Keys per level', Object.keys(d.counts || {}).map((level) => level + ': ' + d.counts[level]).join(', ')],
      ['Cylinders', (d.pinning || []).length + ' rooms, ' + (d.doors || []).length + ' entry doors'],
    ];
    for (const [name, value] of facts) {
      list.appendChild(el('dt', name));
      list.appendChild(el('dd', value));
    }
    for (const w of d.warnings || []) warnings.appendChild(el('li', w));

    const labels = (state.project && state.project.labels) || {};
    for (const key of d.nodes || []) {
      const row = keys.insertRow();
      row.className = 'level-' + Math.min(key.level, 4);
      const door = labels[key.id] && labels[key.id].door;
      for (const value of [key.id, key.kind, key.bitting, key.code, key.macs, door || '']) {
        row.insertCell().textContent = value === undefined ? '' : String(value);
      }
      if (key.macs && key.macs !== 'ok') row.cells[4].className = 'bad';
    }

    const settings = (state.project && state.project.system && state.project.system.chambers) || [];
    (d.setup || []).forEach((check, i) => {
      const setting = settings[i] || {};
      const role = Number(setting.role || 1);
      const row = chambers.insertRow();
      row.insertCell().textContent = check.chamber;
      row.insertCell().textContent = role > 1 ? 'level ' + role : 'constant';
      row.insertCell().textContent = role > 1 ? (setting.opts || []).join(' ') : '';
      const verdict = row.insertCell();
      verdict.textContent = check.msg;
      if (!check.ok) verdict.className = 'bad';
      row.insertCell().textContent = ((d.options || [])[i] || []).join(' ');
    });
  }

  async function design() {
    state.design = null;
    if (state.project && state.project.system) {
      const result = await Api.build(state.project.system);
      if (answered(result, 'Designing the system')) state.design = result;
    }
    show_project();
    show_design();
  }

  async function open_last() {
    const result = await Api.open_last();
    if (!answered(result, 'Opening the last project')) return;
    state.project = result.project;
    if (!state.project) status('No project yet.');
    await design();
  }

  function need_project(what) {
    if (state.project) return true;
    status(what + ': open a project first.', 'bad');
    return false;
  }

  const commands = {
    async open() {
      const result = await Api.import_project();
      if (!answered(result, 'Opening a project')) return;
      state.project = result.project;
      status('Opened ' + result.path);
      await design();
    },
    async save() {
      if (!need_project('Saving')) return;
      const result = await Api.save_project(state.project);
      if (!answered(result, 'Saving')) return;
      state.project.file = result.file;
      state.project.modified = result.modified;
      show_project();
      status('Saved ' + result.file);
    },
    async savecopy() {
      if (!need_project('Saving a copy')) return;
      const result = await Api.save_project_copy(state.project);
      if (answered(result, 'Saving a copy')) status('Saved a copy as ' + result.path);
    },
    async backup() {
      const result = await Api.backup();
      if (answered(result, 'Backing up')) status('Backed up ' + result.projects + ' projects to ' + result.path);
    },
    async restore() {
      const result = await Api.restore();
      if (answered(result, 'Restoring')) {
        status('Restored ' + result.projects + ' projects.');
        await open_last();
      }
    },
    async folder() {
      const result = await Api.reveal();
      if (answered(result, 'Opening the data folder')) status('Opened the data folder.');
    },
    async guide() {
      notice('How this works', [
        'This page shows the last project you worked on: its system, every key with its bitting and ' +
          'stamp code, and the check of each chamber.',
        'File opens, saves and backs up projects; Print and export writes the pinning chart, key ' +
          'schedule and key order of the open project.',
      ]);
    },
    async about() {
      const result = await Api.get_settings();
      const name = (result && result.app) || 'Tolvik';
      const version = (result && result.version) || '';
      notice('About', [
        name + (version ? ' ' + version : ''),
        'Designs and records master-key systems: keys, bittings, stamp codes, cylinder pinning and key orders.',
        result && result.data_dir ? 'Data folder: ' + result.data_dir : '',
      ].filter(Boolean));
    },
  };

  // Called by the menu bar with one command string.
  async function menu(cmd) {
    document.documentElement.dataset.lastMenu = cmd;
    const command = String(cmd);
    await guarded(command, async () => {
      if (command.startsWith('x:')) {
        if (!need_project('Exporting')) return;
        const result = await Api.export(state.project, command.slice(2));
        if (answered(result, 'Exporting')) status('Wrote ' + result.path);
      } else if (Object.prototype.hasOwnProperty.call(commands, command)) {
        await commands[command]();
      } else {
        status('"' + command + '" comes with the full front end.');
      }
    });
  }

  async function start() {
    $('notice-close').addEventListener('click', () => { $('notice').hidden = true; });
    await guarded('Starting', open_last);
    document.documentElement.dataset.state = 'ready';
    // Menu commands chosen before now were held by the window; they arrive now. Nothing here is
    // left unsaved, so the window may close whenever it is asked.
    App.attach({ menu: menu, close: () => window.close() });
  }

  document.addEventListener('DOMContentLoaded', start);

  return { menu: menu };
})();
