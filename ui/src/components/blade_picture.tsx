// A blade drawing from the back end's `blade` operation, shown at the drawing's own size (320 user
// units per inch of blade, so every blade is drawn to the same scale). The SVG is the back end's
// markup; its accessible name is set as an attribute, never spliced into the markup.
import { useLayoutEffect, useRef } from 'preact/hooks';

export function BladePicture({ svg, label, id }: { svg: string; label: string; id?: string }) {
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const el = box.current?.querySelector('svg');
    if (el) el.setAttribute('aria-label', label);
  }, [svg, label]);
  return <div ref={box} id={id} class="blade-picture" dangerouslySetInnerHTML={{ __html: svg }} />;
}
