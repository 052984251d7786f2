// A few keys' stamp codes as the coding makes them: the top master, the first master, the first
// and the last change key, as the design's summary gives them.
import type { DesignSummary } from '../../api/api';

export function CodeSamples({ summary }: { summary: DesignSummary }) {
  const shown = summary.samples;
  if (shown.length === 0) return null;
  return (
    <dl class="code-preview" aria-label="Stamp code preview">
      {shown.map((k) => <div key={k.id}><dt>{k.id}</dt><dd class="mono">{k.code || '(none)'}</dd></div>)}
    </dl>
  );
}
