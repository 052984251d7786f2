// The system as a tree: TMK → masters → change keys, with counts, each branch opened on demand.
// Every key of a level has the same number of children, so a key's children are found by
// arithmetic on the node list instead of by building a tree of 100,000 keys.
import { useState } from 'preact/hooks';
import type { DesignResult } from '../../api/api';

const SHOW = 60;

interface Shape { start: number[]; count: number[]; per: number[]; levels: number }

function shapeOf(design: DesignResult): Shape {
  const levels = design.levels;
  const start: number[] = [0, 0];
  const count: number[] = [0];
  for (let l = 1; l <= levels; l += 1) {
    count[l] = design.counts[String(l)] ?? 0;
    if (l > 1) start[l] = start[l - 1] + count[l - 1];
  }
  const per = count.map((c, l) => (l >= 2 && count[l - 1] > 0 ? c / count[l - 1] : 0));
  return { start, count, per, levels };
}

function Branch({ design, shape, level, index }: { design: DesignResult; shape: Shape; level: number; index: number }) {
  const node = design.nodes[shape.start[level] + index];
  const childLevel = level + 1;
  const children = childLevel <= shape.levels ? shape.per[childLevel] : 0;
  const [open, setOpen] = useState(level === 1);
  const [more, setMore] = useState(SHOW);
  if (!node) return null;
  const under = node.opens.length;
  const label = (
    <>
      <span class="tree-id">{node.id}</span>
      {node.code && <span class="tree-code mono">{node.code}</span>}
      <span class="tree-bitting mono">{node.bitting}</span>
      {node.macs !== 'ok' && <span class="badge warn">{node.macs}</span>}
      {children > 0 && <span class="tree-count muted">{children} {childLevel === shape.levels ? 'key' : 'master'}{children === 1 ? '' : 's'}{level < shape.levels - 1 ? `, ${under} change key${under === 1 ? '' : 's'}` : ''}</span>}
    </>
  );
  return (
    <li class={`tree-node level-${Math.min(level, 4)}`}>
      {children > 0
        ? <button type="button" class="tree-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
            <span class="caret" aria-hidden="true">{open ? '▾' : '▸'}</span>{label}
          </button>
        : <div class="tree-leaf">{label}</div>}
      {open && children > 0 && (
        <ul>
          {Array.from({ length: Math.min(children, more) }, (_, k) => (
            <Branch key={k} design={design} shape={shape} level={childLevel} index={index * children + k} />
          ))}
          {children > more && (
            <li><button type="button" class="plain" onClick={() => setMore(more + SHOW * 4)}>Show more ({children - more} left)</button></li>
          )}
        </ul>
      )}
    </li>
  );
}

export function Hierarchy({ design }: { design: DesignResult }) {
  const shape = shapeOf(design);
  return (
    <div class="hierarchy">
      <ul class="tree" aria-label="Keys of the system">
        <Branch design={design} shape={shape} level={1} index={0} />
      </ul>
    </div>
  );
}
