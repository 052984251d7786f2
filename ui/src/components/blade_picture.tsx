// A blade drawing from the back end's `blade` operation, shown at the drawing's own size (320 user
// units per inch of blade, so every blade is drawn to the same scale). This is the one place where
// the page takes markup from outside, and it takes it as a drawing only: the text is parsed as SVG
// in a separate document, and only an <svg> root made of drawing elements is brought into the page
// (no script, foreign content, event handlers or links). Anything else shows nothing. Its
// accessible name is set as an attribute, never spliced into the markup.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { api, isCancelled, isError } from '../api/api';

const SVG_NS = 'http://www.w3.org/2000/svg';
const DRAWING = new Set(['svg', 'g', 'path', 'line', 'polyline', 'polygon', 'rect', 'circle', 'ellipse', 'text', 'tspan', 'title', 'desc']);

/** The drawing the text holds, or null when it is anything but a plain SVG drawing. */
export function parseDrawing(text: string): SVGSVGElement | null {
  const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
  const root = doc.documentElement;
  if (root.namespaceURI !== SVG_NS || root.localName !== 'svg') return null;
  for (const el of [root, ...Array.from(root.querySelectorAll('*'))]) {
    if (el.namespaceURI !== SVG_NS || !DRAWING.has(el.localName)) return null;
    for (const attr of Array.from(el.attributes)) {
      if (/^on/i.test(attr.name) || /href$/i.test(attr.name)) return null;
    }
  }
  return root as unknown as SVGSVGElement;
}

export function BladePicture({ svg, label, id, class: cls }: { svg: string; label: string; id?: string; class?: string }) {
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const host = box.current;
    if (!host) return;
    const drawing = parseDrawing(svg);
    if (drawing) drawing.setAttribute('aria-label', label);
    host.replaceChildren(...(drawing ? [document.importNode(drawing, true)] : []));
  }, [svg, label]);
  return <div ref={box} id={id} class={cls ?? 'blade-picture'} />;
}

/** The back end's drawing of a blade (`svg` empty when the key has fewer cuts than the keyway, or
 *  `error` set), asked again when the keyway, the cuts or `basis` (the table it is drawn from)
 *  change; null while it is drawn or when `cuts` is null. An answer for an older ask is dropped. */
export function useBlade(keyway: string, cuts: number[] | null, basis?: unknown): { svg: string; error: string } | null {
  const wanted = cuts ? `${keyway}|${cuts.join(',')}` : null;
  const [got, setGot] = useState<{ wanted: string; basis: unknown; svg: string; error: string } | null>(null);
  useEffect(() => {
    if (wanted === null || !cuts) return undefined;
    let live = true;
    void api.blade(keyway, cuts).then((r) => {
      if (!live || isCancelled(r)) return;
      setGot(isError(r) ? { wanted, basis, svg: '', error: r.error } : { wanted, basis, svg: r.svg, error: '' });
    });
    return () => { live = false; };
  }, [wanted, basis]);
  return got && got.wanted === wanted && got.basis === basis ? got : null;
}
