// Exact decimal numbers for the decoder: a value is n / 10^s with a whole n. Chart numbers and
// caliper readings are decimals, and 25.4 mm is exactly one inch, so every sum, difference and
// comparison the decoder makes is exact; binary floating point would put readings that sit on a
// boundary on either side of it by chance.
export interface Dec { n: bigint; s: number }

const TEN = 10n;

/** Reads a decimal text ("0.26", "-1,5", "6.6e-2"); a comma is taken as the decimal point.
 *  Null for anything else (empty text, two points, letters). */
export function parseDec(text: string): Dec | null {
  const t = text.trim().replace(',', '.');
  const m = /^([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/.exec(t);
  if (!m || (m[2] === '' && (m[3] ?? '') === '')) return null;
  const frac = m[3] ?? '';
  let n = BigInt((m[2] || '0') + frac);
  let s = frac.length - (m[4] ? Number(m[4]) : 0);
  if (s < 0) { n *= TEN ** BigInt(-s); s = 0; }
  return { n: m[1] === '-' ? -n : n, s };
}

/** A chart number from the bridge: its shortest decimal text is the value the file holds. */
export function decOf(x: number): Dec {
  const d = parseDec(String(x));
  if (!d) throw new Error(`not a finite number: ${x}`);
  return d;
}

function align(a: Dec, b: Dec): [bigint, bigint, number] {
  const s = Math.max(a.s, b.s);
  return [a.n * TEN ** BigInt(s - a.s), b.n * TEN ** BigInt(s - b.s), s];
}
export function sub(a: Dec, b: Dec): Dec { const [x, y, s] = align(a, b); return { n: x - y, s }; }
export function mul(a: Dec, b: Dec): Dec { return { n: a.n * b.n, s: a.s + b.s }; }
export function whole(k: number): Dec { return { n: BigInt(k), s: 0 }; }

/** The value written with `places` decimals, rounded half away from zero ("-0.0012"). */
export function fixed(a: Dec, places: number): string {
  let n = a.n;
  if (a.s > places) {
    const div = TEN ** BigInt(a.s - places);
    const q = n / div;
    const r = n % div;
    const twice = (r < 0n ? -r : r) * 2n;
    n = twice >= div ? q + (n < 0n ? -1n : 1n) : q;
  } else {
    n *= TEN ** BigInt(places - a.s);
  }
  const neg = n < 0n;
  const digits = (neg ? -n : n).toString().padStart(places + 1, '0');
  const body = places > 0 ? `${digits.slice(0, -places)}.${digits.slice(-places)}` : digits;
  return (neg ? '-' : '') + body;
}

/** Plain decimal text of the exact value, trailing zeros dropped ("0.26", "6.604"). */
export function plain(a: Dec): string {
  let text = fixed(a, Math.max(a.s, 0));
  if (text.includes('.')) text = text.replace(/0+$/, '').replace(/\.$/, '');
  return text === '-0' ? '0' : text;
}
