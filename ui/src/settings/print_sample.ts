// The print palettes' colours that the theme catalogue does not carry (it gives accent, head and
// master only), for the sample rows of Settings > Print colours. They are the print-outs' own
// colours: a UI test compares the sample with the style sheet of a real export. A palette not
// listed here (a newer one) shows its sample with the brass palette's neutrals.
export interface SampleColours { line: string; ink: string; bad: string; bad_soft: string }

const SAMPLE: Record<string, SampleColours> = {
  brass: { line: '#D7DAD3', ink: '#1B1F23', bad: '#B23A3A', bad_soft: '#F7E0E0' },
  steel: { line: '#D3DDE4', ink: '#16212A', bad: '#B23A3A', bad_soft: '#F7E0E0' },
  forge: { line: '#E0D2CB', ink: '#241A15', bad: '#9E2B2B', bad_soft: '#F7DEDE' },
  pine: { line: '#CFDDD5', ink: '#16211B', bad: '#B23A3A', bad_soft: '#F7E0E0' },
  plum: { line: '#DCD2E2', ink: '#1F1725', bad: '#B23A3A', bad_soft: '#F7E0E0' },
  graphite: { line: '#D5D8DB', ink: '#1B1F23', bad: '#8E3030', bad_soft: '#F1E2E2' },
  plain: { line: '#BFBFBF', ink: '#000000', bad: '#000000', bad_soft: '#DDDDDD' },
};

export function sampleColours(id: string): SampleColours { return SAMPLE[id] ?? SAMPLE.brass; }
