// Importing an existing system's bitting list as a new project.
import { openDocument } from '../state/project';
import { projectFromSurvey } from '../state/survey';
import { say } from '../state/messages';
import { askSurveyImport } from '../components/survey_import_dialog';
import { projectName, settleUnsaved } from './project';
import { showView } from './navigation';

/** Asks for the keyway and the list; a sound list becomes a new project, opened unsaved and named
 *  after its file, shown in the Survey view. */
export async function importSurvey(): Promise<void> {
  const got = await askSurveyImport();
  if (!got || !got.answer.survey) return;
  if (!(await settleUnsaved('opening the imported system'))) return;
  const project = projectFromSurvey({ ...got.keyway, ...got.answer.survey }, got.answer.path, got.pins);
  openDocument(project, false);
  say(`Imported "${projectName(project)}" from ${got.answer.path}: save it to keep it.`, 'ok');
  showView('survey');
}
