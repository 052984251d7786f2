// Survey: an existing system as found on site (keys, locks, pin stacks), edited key by key and lock
// by lock, with room for new keys worked out from it.
import type { ViewDef } from '../../components/view';
import { SurveyView } from './survey_view';

export const surveyView: ViewDef = {
  id: 'survey',
  title: 'Survey',
  hint: 'An existing system as found: its keys, locks and pin stacks, and keys added to it safely',
  needsProject: true,
  component: SurveyView,
};
