// The most master wafers a chamber may hold: one named, undoable edit of the project. A value that
// is not a whole number of 1 or more is refused beside the field and leaves the project as it was.
import { useEffect, useState } from 'preact/hooks';
import type { Project } from '../../api/api';
import { maxWafersFault, maxWafersOf, setMaxWafers } from '../../state/wafers';
import { change, valueOf } from './edit';

export function MaxWafersField({ project }: { project: Project }) {
  const most = maxWafersOf(project);
  // The refused text stays in the field until the user mends it or the value changes (undo, say).
  const [refused, setRefused] = useState<{ text: string; why: string } | null>(null);
  useEffect(() => setRefused(null), [most]);
  const onInput = (text: string) => {
    const why = maxWafersFault(text);
    if (why) { setRefused({ text, why }); return; }
    setRefused(null);
    change('Change the most master wafers in a chamber', (p) => setMaxWafers(p, Number(text.trim())));
  };
  return (
    <div class="max-wafers">
      <label class="field"><span>Most master wafers in a chamber</span>
        <input type="number" id="max-wafers" min={1} step={1} value={refused ? refused.text : String(most)}
          aria-invalid={refused ? 'true' : undefined} aria-describedby={refused ? 'max-wafers-error' : undefined}
          onInput={(e) => onInput(valueOf(e))} />
      </label>
      {refused && <p id="max-wafers-error" class="bad-text small" role="alert">{refused.why}</p>}
    </div>
  );
}
