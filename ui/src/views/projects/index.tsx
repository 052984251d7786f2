// Projects: the projects of the data folder with a filter, the files that could not be read, and
// the commands that open, start, import, copy, back up, restore and delete projects.
import { useEffect, useMemo, useState } from 'preact/hooks';
import type { ViewDef } from '../../components/view';
import { useStore } from '../../components/use_store';
import { listStore, refreshList } from '../../state/projects_list';
import { projectStore } from '../../state/project';
import { appStore, keywayDefaults } from '../../state/app';
import { filterWords } from '../../state/key_filter';
import { textOf } from '../../state/system';
import type { ProjectEntry, SkippedEntry } from '../../api/api';
import {
  backup, createProject, deleteProject, importProject, openFile, restore, saveCopy,
} from '../../actions/project';
import { importSurvey } from '../../actions/survey';
import './projects.css';

function entryName(e: ProjectEntry): string { return textOf(e.name).trim() || e.file.replace(/\.json$/, ''); }

function skippedText(s: SkippedEntry): string {
  if (typeof s === 'string') return s;
  const name = textOf(s.file ?? s.name);
  const why = textOf(s.reason ?? s.error);
  return why ? `${name}: ${why}` : name;
}

function ProjectsView() {
  const { projects, skipped, error } = useStore(listStore);
  const { project } = useStore(projectStore);
  const { keyways } = useStore(appStore);
  const [filter, setFilter] = useState('');
  useEffect(() => { void refreshList(); }, []);

  const shown = useMemo(() => {
    const words = filterWords(filter);
    return (projects ?? []).filter((e) => {
      const hay = `${entryName(e)} ${e.file} ${textOf(e.keyway)} ${e.tmk} ${e.modified}`.toLowerCase();
      return words.every((w) => hay.includes(w));
    });
  }, [projects, filter]);

  const keywayLabel = (id: unknown) => {
    const k = typeof id === 'string' && keyways ? keyways[id] : undefined;
    return k ? k.name : textOf(id) || keywayDefaults().default;
  };
  const openFileName = project ? textOf(project.file) : '';

  return (
    <>
      <section class="card projects">
        <div class="card-head">
          <h2>Projects</h2>
          <span class="spacer" />
          <label class="filter">
            <span class="sr-only">Filter the projects</span>
            <input type="search" placeholder="Filter by name, keyway, TMK…" value={filter}
              aria-label="Filter the projects" onInput={(e) => setFilter((e.target as HTMLInputElement).value)} />
          </label>
          <button type="button" class="primary" onClick={() => { void createProject(); }}>New project</button>
        </div>
        {error && <p class="bad-text" role="alert">The project list could not be read. {error}</p>}
        <table class="grid projects-table" aria-label="Projects">
          <thead>
            <tr><th scope="col">Name</th><th scope="col">Keyway</th><th scope="col" class="align-right">Levels</th>
              <th scope="col">TMK</th><th scope="col">Modified</th><th scope="col"><span class="sr-only">Actions</span></th></tr>
          </thead>
          <tbody>
            {shown.map((e) => {
              const name = entryName(e);
              return (
                <tr key={e.file} class={e.file === openFileName ? 'current' : ''} data-file={e.file}>
                  <td>
                    <button type="button" class="link" onClick={() => { void openFile(e.file); }}
                      aria-label={`Open ${name}`}>{name}</button>
                    {e.file === openFileName && <span class="badge">open</span>}
                  </td>
                  <td>{keywayLabel(e.keyway)}</td>
                  <td class="align-right num">{textOf(e.levels)}</td>
                  <td class="mono">{e.tmk}</td>
                  <td class="num">{e.modified}</td>
                  <td class="row-actions">
                    <button type="button" class="plain danger" onClick={() => { void deleteProject(e.file, name); }}
                      aria-label={`Delete ${name}`}>Delete</button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
        {projects && projects.length === 0 && <p class="muted empty">No projects yet. Start one with New project.</p>}
        {projects && projects.length > 0 && shown.length === 0 && <p class="muted empty">No project matches "{filter}".</p>}
        {skipped.length > 0 && (
          <div class="skipped" role="note">
            <h3>Files that could not be read</h3>
            <ul>{skipped.map((s, i) => <li key={i} class="mono">{skippedText(s)}</li>)}</ul>
          </div>
        )}
      </section>
      <section class="card">
        <h2>Files and backups</h2>
        <div class="file-actions">
          <button type="button" onClick={() => { void importProject(); }}>Open project from a file…</button>
          <button type="button" id="projects-import-survey" onClick={() => { void importSurvey(); }}>Import bitting list…</button>
          <button type="button" onClick={() => { void saveCopy(); }} disabled={!project}>Save a copy…</button>
          <button type="button" onClick={() => { void backup(); }}>Back up all projects…</button>
          <button type="button" onClick={() => { void restore(); }}>Restore from a backup…</button>
        </div>
      </section>
    </>
  );
}

export const projectsView: ViewDef = {
  id: 'projects',
  title: 'Projects',
  hint: 'Open, start, copy, back up and restore projects',
  component: ProjectsView,
};
