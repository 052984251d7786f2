// Default quantities per level: how many of each key to order when the key has no quantity of its
// own (for example 2 of each change key, 1 of each master). A text that is not a whole number is
// refused beside its field and kept there for the user to correct; it never reaches the project.
import { useState } from 'preact/hooks';
import type { Project } from '../../api/api';
import { textOf } from '../../state/system';
import { qtyProblem } from '../../state/labels';
import { qtyDefaultsOf, setQtyDefault } from './edits';
import { change } from './change';

/** The field's name for a level: "TMK", "Masters, level 2", …, "Change keys". */
export function levelTitle(level: number, levels: number): string {
  if (level === 1) return 'TMK';
  return level === levels ? 'Change keys' : `Masters, level ${level}`;
}

export function LevelDefaults({ project, levels }: { project: Project; levels: number }) {
  // Texts refused, by level, shown until the user corrects or clears them.
  const [refused, setRefused] = useState<Record<number, string>>({});
  const stored = qtyDefaultsOf(project);
  const locked = !!project.locked;
  const onInput = (level: number, text: string) => {
    const rest = { ...refused };
    delete rest[level];
    if (qtyProblem(text)) { setRefused({ ...rest, [level]: text }); return; }
    setRefused(rest);
    const what = level === 1 ? 'the TMK' : levelTitle(level, levels).toLowerCase();
    change(`Set the default quantity of ${what}`, (p) => setQtyDefault(p, level, text));
  };
  return (
    <div class="level-defaults" role="group" aria-labelledby="level-defaults-title" aria-describedby="level-defaults-hint">
      <h3 id="level-defaults-title">Default quantity per level</h3>
      <div class="level-defaults-fields">
        {Array.from({ length: levels }, (_, i) => i + 1).map((level) => {
          const bad = level in refused;
          const id = `qty-default-${level}`;
          return (
            <span class="level-default" key={level}>
              <label for={id}>{levelTitle(level, levels)}</label>
              <input type="text" id={id} class={bad ? 'qty-input off' : 'qty-input'} inputMode="numeric" placeholder="1"
                value={bad ? refused[level] : textOf(stored[String(level)])} readOnly={locked}
                aria-invalid={bad ? 'true' : undefined} aria-describedby={bad ? `${id}-problem` : undefined}
                onInput={(e) => onInput(level, (e.target as HTMLInputElement).value)} />
              {bad && <span class="qty-mark" id={`${id}-problem`} role="alert">refused: a whole number of keys (0 leaves them off)</span>}
            </span>
          );
        })}
      </div>
      <p class="muted hint" id="level-defaults-hint">
        Applies to keys with no quantity of their own. Blank orders each such key once; 0 leaves them off the order.
      </p>
    </div>
  );
}
