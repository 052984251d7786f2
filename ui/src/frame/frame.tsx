// The frame: the sidebar of views, the header with the open project, the view, the message strip.
import { appStore } from '../state/app';
import { projectStore } from '../state/project';
import { heldDesignStore, type HeldDesignState } from '../state/held_design';
import { useStore } from '../components/use_store';
import { DialogHost } from '../components/dialogs';
import { Busy } from '../components/busy';
import { MessageArea } from '../components/message_area';
import { VIEWS, findView } from './views';
import { textOf } from '../state/system';
import { doRedo, doUndo, projectName, save, setLocked } from '../actions/project';
import { showView } from '../actions/navigation';

function Sidebar() {
  const { view } = useStore(appStore);
  return (
    <nav class="sidebar" aria-label="Views">
      <div class="brand"><img src="icon.png" alt="" /><span>Tolvik</span></div>
      <ul>
        {VIEWS.map((v, i) => (
          <li key={v.id}>
            <button type="button" id={`nav-${v.id}`} class={v.id === view ? 'nav current' : 'nav'}
              aria-current={v.id === view ? 'page' : undefined} title={`${v.hint} (Alt+${i + 1})`}
              onClick={() => showView(v.id)}>
              {v.title}
            </button>
          </li>
        ))}
      </ul>
    </nav>
  );
}

/** How many keys the open project's design has, from the held design's summary, once it is not
 *  being worked out; null until then. When the newest system could not be designed, the design
 *  shown before counts. */
function keysShown(held: HeldDesignState): number | null {
  if (held.building || !held.summary) return null;
  return held.summary.keys;
}

function Header() {
  const { project, dirty, undo, redo } = useStore(projectStore);
  const keys = keysShown(useStore(heldDesignStore));
  const file = project ? textOf(project.file) : '';
  document.title = project ? `${projectName(project)}${dirty ? ' *' : ''} - Tolvik` : 'Tolvik';
  return (
    <header class="header" data-keys={keys === null ? '' : String(keys)}>
      <div class="titles">
        <h1 id="project-name">{project ? projectName(project) : 'No project open'}</h1>
        <p id="project-file" class="muted">
          {project ? (file ? file : 'Not saved yet') : 'Open a project or start a new one in Projects.'}
          {project && dirty && <span id="unsaved" class="unsaved" title="This project has changes that are not saved"> · unsaved changes</span>}
        </p>
      </div>
      {project && project.locked && (
        <span id="locked" class="badge locked" title="Keys are cut to this system; unlock it to change it">
          LOCKED {textOf(project.locked_at)}
        </span>
      )}
      {project && (
        <div class="header-actions">
          <button type="button" class="plain" disabled={!undo.length || !!project.locked} onClick={doUndo}
            title={undo.length ? `Undo: ${undo[undo.length - 1].name} (Ctrl+Z)` : 'Nothing to undo'}>Undo</button>
          <button type="button" class="plain" disabled={!redo.length || !!project.locked} onClick={doRedo}
            title={redo.length ? `Redo: ${redo[redo.length - 1].name} (Ctrl+Y)` : 'Nothing to redo'}>Redo</button>
          {project.locked
            ? <button type="button" onClick={() => setLocked(false)}>Unlock…</button>
            : <button type="button" onClick={() => setLocked(true)}>Lock…</button>}
          <button type="button" class="primary" onClick={() => { void save(); }} title="Save the project (Ctrl+S)">Save</button>
        </div>
      )}
    </header>
  );
}

function NeedsProject() {
  return (
    <section class="card empty-view">
      <h2>No project open</h2>
      <p>Open a project from the list, or start a new one.</p>
      <button type="button" class="primary" onClick={() => showView('projects')}>Go to Projects</button>
    </section>
  );
}

/** Every view draws with the default keyway and the custom keyway's numbers, which the back end
 *  gives once at start: until then the view waits. */
function Waiting() {
  return <p class="muted" role="status">Reading the keyway defaults from the back end…</p>;
}

export function Frame() {
  const { view, keywayDefaults } = useStore(appStore);
  const { project } = useStore(projectStore);
  const def = findView(view) ?? VIEWS[0];
  const View = def.component;
  return (
    <div class="frame">
      <Sidebar />
      <div class="workspace">
        <Header />
        <main id="view" class={`view view-${def.id}`} aria-label={def.title}>
          {!keywayDefaults ? <Waiting /> : def.needsProject && !project ? <NeedsProject /> : <View />}
        </main>
        <footer class="statusbar">
          <MessageArea />
          <Busy />
        </footer>
      </div>
      <DialogHost />
    </div>
  );
}
