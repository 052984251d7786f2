// Design: the open project's system: keyway, top master, levels, chambers, coding, and what they make.
import type { ViewDef } from '../../components/view';
import { DesignView } from './design_view';

export const designView: ViewDef = {
  id: 'design',
  title: 'Design',
  hint: 'Keyway, top master, levels and chambers of the open project',
  needsProject: true,
  component: DesignView,
};
