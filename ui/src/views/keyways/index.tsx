// The Keyways view (a stand-in until it is built).
import type { ViewDef } from '../view';
import { Coming } from '../coming';

export const keywaysView: ViewDef = {
  id: 'keyways',
  title: 'Keyways',
  hint: 'The keyway table: depths, spacing and MACS of every keyway',
  needsProject: false,
  component: () => <Coming title="Keyways" what="The keyway table: depths, spacing and MACS of every keyway." />,
};
