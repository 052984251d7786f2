// The views of the sidebar, in order. Adding a view is one import and one entry here; each view
// lives in its own folder under views/ and exports one ViewDef from its index.tsx.
import type { ViewDef } from '../components/view';
import { projectsView } from '../views/projects';
import { designView } from '../views/design';
import { scheduleView } from '../views/schedule';
import { pinningView } from '../views/pinning';
import { lockChartView } from '../views/lockchart';
import { auditView } from '../views/audit';
import { surveyView } from '../views/survey';
import { orderView } from '../views/order';
import { keywaysView } from '../views/keyways';
import { decoderView } from '../views/decoder';

export const VIEWS: ViewDef[] = [projectsView, designView, scheduleView, pinningView, lockChartView, auditView, surveyView, orderView, keywaysView, decoderView];

export function findView(id: string): ViewDef | undefined { return VIEWS.find((v) => v.id === id); }
