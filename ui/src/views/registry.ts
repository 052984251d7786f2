// The views of the sidebar, in order. Adding a view is one import and one entry here; each view
// lives in its own folder under views/ and exports one ViewDef from its index.tsx.
import type { ViewDef } from './view';
import { projectsView } from './projects';
import { designView } from './design';
import { scheduleView } from './schedule';
import { pinningView } from './pinning';
import { lockChartView } from './lockchart';
import { auditView } from './audit';
import { orderView } from './order';
import { keywaysView } from './keyways';
import { decoderView } from './decoder';

export const VIEWS: ViewDef[] = [projectsView, designView, scheduleView, pinningView, lockChartView, auditView, orderView, keywaysView, decoderView];

export function findView(id: string): ViewDef | undefined { return VIEWS.find((v) => v.id === id); }
