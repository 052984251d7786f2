// The Pinning view (a stand-in until it is built).
import type { ViewDef } from '../view';
import { Coming } from '../coming';

export const pinningView: ViewDef = {
  id: 'pinning',
  title: 'Pinning',
  hint: 'How every cylinder and entry door is pinned, and the pin kit',
  needsProject: true,
  component: () => <Coming title="Pinning" what="How every cylinder and entry door is pinned, and the pin kit." />,
};
