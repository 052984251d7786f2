// The blade preview of the selected keyway: the back end draws a key whose cuts step from the
// shallowest depth to the deepest, against the saved table; entries with unsaved changes say so
// instead of showing a drawing of numbers that are not theirs yet.
import type { KeywayTable } from '../../api/api';
import { BladePicture, useBlade } from '../../components/blade_picture';
import { rootText, type Chart } from '../../state/decode';
import type { DraftEntry } from './draft';

/** Cuts that run from dmin to dmax across the blade, so the drawing shows the whole depth range. */
export function rampCuts(pins: number, dmin: number, dmax: number): number[] {
  if (pins <= 1) return [dmin];
  return Array.from({ length: pins }, (_, i) => Math.round(dmin + ((dmax - dmin) * i) / (pins - 1)));
}

function same(a: Record<string, unknown>, b: Record<string, unknown> | undefined): boolean {
  return !!b && JSON.stringify(a) === JSON.stringify(b);
}

export function EntryPreview({ entry, base }: { entry: DraftEntry; base: KeywayTable | null }) {
  const saved = base ? base[entry.id] : undefined;
  const upToDate = !entry.fresh && same(entry.record, saved as Record<string, unknown> | undefined);
  const svg = useBlade(entry.id, upToDate && saved ? rampCuts(saved.pins, saved.dmin, saved.dmax) : null, saved);

  const chart = saved as unknown as Chart | undefined;
  const depths = chart && chart.dmax - chart.dmin < 16
    ? Array.from({ length: chart.dmax - chart.dmin + 1 }, (_, i) => chart.dmin + i) : [];
  return (
    <section class="kw-preview" aria-labelledby="kw-preview-title">
      <h4 id="kw-preview-title">Blade preview</h4>
      {!upToDate && <p class="muted">{entry.fresh ? 'Save the table to draw this new keyway.' : 'This entry has unsaved changes: save the table to draw them.'}</p>}
      {upToDate && svg && svg.error && <p class="bad-text">Drawing the blade failed. {svg.error}</p>}
      {upToDate && svg && svg.svg && chart && (
        <>
          <BladePicture id="keyways-blade" svg={svg.svg}
            label={`Blade of keyway ${entry.id} with cuts ${rampCuts(chart.pins, chart.dmin, chart.dmax).join(' ')}`} />
          <p class="muted small">Drawn to scale, cuts stepping from depth {chart.dmin} to {chart.dmax}: first cut {chart.first} in
            from the shoulder, then every {chart.space} in.</p>
        </>
      )}
      {upToDate && depths.length > 0 && chart && (
        <table class="grid kw-depths" aria-label={`Blade left under each depth of ${entry.id}`}>
          <thead><tr><th scope="row">Depth</th>{depths.map((d) => <th key={d} scope="col" class="align-right">{d}</th>)}</tr></thead>
          <tbody>
            <tr><th scope="row">in</th>{depths.map((d) => <td key={d} class="align-right num">{rootText(chart, d, 'in')}</td>)}</tr>
            <tr><th scope="row">mm</th>{depths.map((d) => <td key={d} class="align-right num">{rootText(chart, d, 'mm')}</td>)}</tr>
          </tbody>
        </table>
      )}
    </section>
  );
}
