// A few keys' stamp codes as the coding makes them: the top master, the first master, the first
// and the last change key. Read one row each from the design the back end holds.
import type { DesignSummary } from '../../api/api';
import { useRowWindows } from '../../components/use_rows';
import { keyWindows, showHeld } from '../../state/design_windows';

/** The node numbers of the sample keys, in the system's order (keys are listed level by level). */
export function sampleIndices(summary: DesignSummary): number[] {
  const { levels, counts, keys } = summary;
  const firstOf = (level: number): number | null => {
    let start = 0;
    for (let l = 1; l < level; l += 1) start += counts[String(l)] ?? 0;
    return (counts[String(level)] ?? 0) > 0 ? start : null;
  };
  const out = [firstOf(1), levels > 2 ? firstOf(2) : null, levels > 1 ? firstOf(levels) : null, levels > 1 && firstOf(levels) !== null ? keys - 1 : null];
  return [...new Set(out.filter((i): i is number => i !== null))];
}

export function CodeSamples({ summary }: { summary: DesignSummary }) {
  const rows = useRowWindows(() => keyWindows({ pageSize: 1, pagesHeld: 4 }));
  showHeld(rows, {});
  const shown = sampleIndices(summary).map((i) => rows.row(i)).filter((r) => r !== undefined);
  if (shown.length === 0) return null;
  return (
    <dl class="code-preview" aria-label="Stamp code preview">
      {shown.map((k) => <div key={k.id}><dt>{k.id}</dt><dd class="mono">{k.code || '(none)'}</dd></div>)}
    </dl>
  );
}
