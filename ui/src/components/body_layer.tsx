// An element of its own at the end of the page's body, its children drawn into it: for print
// copies that must stand outside the frame. Preact's own portal comes with its compatibility
// layer for React, which once in the bundle rewrites the props of every element the page draws;
// this needs only `render`.
import { render, type ComponentChildren } from 'preact';
import { useLayoutEffect, useState } from 'preact/hooks';

export function BodyLayer({ tag, class: cls, children }: { tag: string; class: string; children: ComponentChildren }) {
  const [layer] = useState(() => {
    const el = document.createElement(tag);
    el.className = cls;
    el.setAttribute('aria-hidden', 'true');
    return el;
  });
  useLayoutEffect(() => {
    document.body.appendChild(layer);
    return () => { render(null, layer); layer.remove(); };
  }, []);
  useLayoutEffect(() => { render(<>{children}</>, layer); });
  return null;
}
