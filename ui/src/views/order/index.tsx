// The Order view (a stand-in until it is built).
import type { ViewDef } from '../view';
import { Coming } from '../coming';

export const orderView: ViewDef = {
  id: 'order',
  title: 'Order',
  hint: 'The key cutting order: what to cut, for whom, by when',
  needsProject: true,
  component: () => <Coming title="Order" what="The key cutting order: what to cut, for whom, by when." />,
};
