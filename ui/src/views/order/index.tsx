// Order: the key cutting order of the open project. The order record, the quantity of each key of
// the system, the existing keys of other systems, and a preview of the order lines made by the
// back end's own order-line builder, with the three order exports.
import { useMemo } from 'preact/hooks';
import type { ViewDef } from '../../components/view';
import { useStore } from '../../components/use_store';
import { projectStore } from '../../state/project';
import { heldDesignStore } from '../../state/held_design';
import { leftOff } from '../../state/held_order';
import { appStore } from '../../state/app';
import { openExport } from '../../components/export_dialog';
import { OrderFields } from './order_fields';
import { SystemKeys } from './system_keys';
import { ExistingKeys } from './existing_keys';
import { OrderPreviewCard } from './order_preview';
import { usePreview } from './use_preview';
import './order.css';

function OrderView() {
  const { project } = useStore(projectStore);
  const { summary, error: designError } = useStore(heldDesignStore);
  const { keyways } = useStore(appStore);
  const { order, of, error, again } = usePreview(project);

  // The system's keys left off the order, by the back end's reading of their quantities: valid
  // while the order was made from the same system and labels as the project on screen.
  const off = useMemo(() => (order ? leftOff(order.unordered) : null), [order]);
  if (!project) return null;
  const marksValid = !!of && of.labels === project.labels && of.system === project.system
    && of.qty_defaults === project.qty_defaults;
  const exports = (
    <div class="order-exports" role="group" aria-label="Export the order">
      <button type="button" id="export-order_xlsx" onClick={() => { void openExport('order_xlsx'); }}>Order workbook…</button>
      <button type="button" id="export-order_html" onClick={() => { void openExport('order_html'); }}>Order print sheet…</button>
      <button type="button" id="export-order_csv" onClick={() => { void openExport('order_csv'); }}>Cutting machine list…</button>
    </div>
  );
  return (
    <>
      <OrderFields project={project} exports={exports} />
      <SystemKeys project={project} summary={summary} designError={designError} leftOff={marksValid ? off : null} />
      <ExistingKeys project={project} keyways={keyways} />
      <OrderPreviewCard order={order} current={of === project && !error} error={error} gone={again} />
    </>
  );
}

export const orderView: ViewDef = {
  id: 'order',
  title: 'Order',
  hint: 'The key cutting order: what to cut, for whom, by when',
  needsProject: true,
  component: OrderView,
};
