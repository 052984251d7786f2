// The Schedule view (a stand-in until it is built).
import type { ViewDef } from '../view';
import { Coming } from '../coming';

export const scheduleView: ViewDef = {
  id: 'schedule',
  title: 'Schedule',
  hint: 'Every key: bitting, stamp code, MACS check, door and holder',
  needsProject: true,
  component: () => <Coming title="Schedule" what="Every key: bitting, stamp code, MACS check, door and holder." />,
};
