// The guide's pictures, drawn as small SVG diagrams in the page's own colours (currentColor and
// the theme's accent), so they read in light and dark mode alike.

/** The key hierarchy: the top master opens everything, each master its group, each change key one door. */
export function HierarchyDiagram() {
  const masters = [60, 200, 340];
  return (
    <svg class="diagram" viewBox="0 0 470 172" role="img" aria-label="Key hierarchy: the top master key above three masters, each master above its change keys">
      <g transform="translate(66 0)">
      <g class="lines">
        {masters.map((x) => <line key={x} x1="200" y1="38" x2={x} y2="74" />)}
        {masters.map((x) => [-38, 0, 38].map((d) => <line key={`${x}${d}`} x1={x} y1="98" x2={x + d} y2="130" />))}
      </g>
      <rect class="box strong" x="160" y="10" width="80" height="28" rx="5" />
      <text class="on-strong" x="200" y="29">TMK</text>
      {masters.map((x, i) => (
        <g key={x}>
          <rect class="box soft" x={x - 34} y="74" width="68" height="24" rx="5" />
          <text x={x} y="90">{`M2-${i + 1}`}</text>
          {[-38, 0, 38].map((d, j) => (
            <g key={d}>
              <rect class="box" x={x + d - 17} y="130" width="34" height="20" rx="4" />
              <text class="small" x={x + d} y="144">{`CK ${i * 3 + j + 1}`}</text>
            </g>
          ))}
        </g>
      ))}
      </g>
      <text class="caption start" x="4" y="29">level 1</text>
      <text class="caption start" x="4" y="90">level 2</text>
      <text class="caption start" x="4" y="144">level 3</text>
      <text class="caption start" x="4" y="168">change keys: one door each</text>
    </svg>
  );
}

/** Chambers of a five-pin key: constant ones keep the top master's depth, a progressed one steps
 *  through its depths at its level. */
export function ChamberDiagram() {
  const tmk = [2, 4, 1, 3, 0];
  const options: Array<number[] | null> = [[2, 4, 6, 8], null, null, [3, 5, 7, 9], null];
  return (
    <svg class="diagram" viewBox="0 0 400 178" role="img"
      aria-label="Five chambers: chambers 1 and 4 progress through depths 2, 4, 6, 8 and 3, 5, 7, 9; chambers 2, 3 and 5 stay at the top master's depth">
      {tmk.map((d, i) => {
        const x = 40 + i * 72;
        const opts = options[i];
        return (
          <g key={i}>
            <text class="caption" x={x + 20} y="14">{`chamber ${i + 1}`}</text>
            <rect class="box strong" x={x} y="22" width="40" height="24" rx="4" />
            <text class="on-strong" x={x + 20} y="39">{d}</text>
            {opts
              ? opts.map((o, j) => (
                <g key={o}>
                  <rect class={o === d ? 'box strong' : 'box soft'} x={x} y={58 + j * 26} width="40" height="22" rx="4" />
                  <text class={o === d ? 'on-strong' : ''} x={x + 20} y={74 + j * 26}>{o}</text>
                </g>
              ))
              : <text class="caption" x={x + 20} y="76">constant</text>}
          </g>
        );
      })}
      <text class="caption start" x="4" y="39">TMK</text>
      <text class="caption start" x="4" y="172">Each progressed chamber gives one more key per depth at its level.</text>
    </svg>
  );
}

/** A master-pinned chamber: bottom pin, master wafer, and the shear line each key lifts to. */
export function PinStackDiagram() {
  return (
    <svg class="diagram narrow" viewBox="0 0 200 170" role="img"
      aria-label="One chamber of a cylinder: the bottom pin, a master wafer above it, the top pin and spring; the shear line where the plug turns">
      <rect class="box" x="70" y="8" width="60" height="154" rx="4" />
      <path class="line" d="M 84 16 l 32 6 l -32 6 l 32 6 l -32 6 l 32 6" />
      <rect class="box soft" x="82" y="54" width="36" height="34" rx="3" />
      <text class="small" x="100" y="75">top pin</text>
      <rect class="box strong" x="82" y="90" width="36" height="10" rx="2" />
      <rect class="box" x="82" y="102" width="36" height="40" rx="3" />
      <text class="small" x="100" y="125">bottom</text>
      <path class="box" d="M 82 142 L 100 156 L 118 142 Z" />
      <line class="shear" x1="40" y1="101" x2="160" y2="101" />
      <text class="caption start" x="164" y="104">shear</text>
      <text class="caption end" x="66" y="98">wafer</text>
    </svg>
  );
}

/** A blade seen from the side with its cuts, numbered from the shoulder, and a caliper reading. */
export function BladeDiagram() {
  const depths = [2, 4, 1, 3, 0];
  const top = 30;
  const root = (d: number) => top + 12 + d * 7;
  const xs = depths.map((_, i) => 96 + i * 52);
  let outline = `M 20 ${top} L 70 ${top}`;
  xs.forEach((x, i) => { outline += ` L ${x - 14} ${top} L ${x - 4} ${root(depths[i])} L ${x + 4} ${root(depths[i])} L ${x + 14} ${top}`; });
  outline += ` L 350 ${top} L 380 ${top + 24} L 380 110 L 70 110 L 70 124 L 20 124 Z`;
  return (
    <svg class="diagram" viewBox="0 0 400 136" role="img"
      aria-label="A key blade from the side: the shoulder at the bow end, five cuts numbered from the shoulder, the blade remaining measured under each cut">
      <path class="blade" d={outline} />
      <line class="shear" x1="70" y1="18" x2="70" y2="124" />
      <text class="caption" x="70" y="14">shoulder</text>
      {xs.map((x, i) => (
        <g key={x}>
          <text class="small accent" x={x} y="24">{i + 1}</text>
          <text class="small" x={x} y="126">{depths[i]}</text>
        </g>
      ))}
      <line class="measure" x1={xs[2]} y1={root(depths[2])} x2={xs[2]} y2="110" />
      <text class="caption start" x={xs[2] + 6} y="96">blade remaining</text>
      <text class="caption start" x="356" y="126">depths</text>
      <text class="caption start" x="356" y="24">cuts</text>
    </svg>
  );
}
