// The Decoder view (a stand-in until it is built).
import type { ViewDef } from '../view';
import { Coming } from '../coming';

export const decoderView: ViewDef = {
  id: 'decoder',
  title: 'Decoder',
  hint: 'Measure a key with a caliper and read its bitting',
  needsProject: false,
  component: () => <Coming title="Decoder" what="Measure a key with a caliper and read its bitting." />,
};
