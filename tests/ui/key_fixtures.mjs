// Projects the schedule, pinning and lock chart tests start from, written into a data folder
// before the program starts (a non-empty projects folder gets no start-up sample).
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const chamber = (role, opts = []) => ({ role, opts });

/** The start-up sample's system: 8 masters of 4 change keys, stamp codes 110..184. */
export function sampleSystem() {
  return {
    keyway: 'SC1', levels: 3, tmk: [2, 4, 1, 3, 0],
    chambers: [chamber(2, [4, 6]), chamber(2, [0, 2, 6, 8]), chamber(1), chamber(1), chamber(3, [2, 4, 6, 8])],
    coding: { enabled: true, building: '1', sep: '', tmk_code: '' },
  };
}

export function project(name, file, system, labels = {}) {
  return {
    name, system, labels, existing: [],
    order: { number: '', date: '', supplier: '', contact: '', needed_by: '', ship_to: '', notes: '' },
    notes: '', created: '2025-03-01 09:00', modified: '2025-03-01 09:00', file,
  };
}

export function sampleProject() {
  const labels = {};
  ['A', 'B', 'C', 'D'].forEach((r, i) => { labels[`CK ${i + 1}`] = { door: `Apt 1 - bedroom ${r}` }; });
  return project('Cedar Court Apartments', 'Cedar_Court_Apartments.json', sampleSystem(), labels);
}

/** The sample with chamber 1 on depths 0 and 4: M2-4 (08130) and its four change keys break MACS. */
export function macsProject() {
  const system = sampleSystem();
  system.chambers[0] = chamber(2, [0, 4]);
  return project('MACS break', 'macs_break.json', system);
}

/** 5,111 keys: 10 masters of 10 sub-masters of 50 change keys, more than the page may walk. */
export function largeSystem() {
  const all = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9];
  return {
    keyway: 'SC1', levels: 4, tmk: [2, 4, 1, 3, 0],
    chambers: [chamber(2, all), chamber(3, all), chamber(4, [0, 1, 2, 3, 4]), chamber(4, all), chamber(1)],
    coding: { enabled: true, building: '1', sep: '', tmk_code: '' },
  };
}

/** A 100,000-key system: 10 masters, 1,000 sub-masters, 100,000 change keys. */
export function systemB() {
  const all = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9];
  return {
    keyway: 'SC1', levels: 4, tmk: [2, 4, 1, 3, 0],
    chambers: [chamber(2, all), chamber(3, all), chamber(3, all), chamber(4, all), chamber(4, all)],
    coding: { enabled: true, building: '1', sep: '', tmk_code: '' },
  };
}

export function writeProjects(data, ...projects) {
  const dir = join(data, 'projects');
  mkdirSync(dir, { recursive: true });
  for (const p of projects) writeFileSync(join(dir, p.file), JSON.stringify(p, null, 2));
}
