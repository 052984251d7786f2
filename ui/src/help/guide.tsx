// Help > How this works: a short illustrated how-to, one topic at a time, with the keyboard
// shortcuts. Opened from the menu (command "guide").
import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';
import { showDialog } from '../components/dialogs';
import { VIEWS } from '../frame/views';
import { BladeDiagram, ChamberDiagram, HierarchyDiagram, PinStackDiagram } from './diagrams';
import './help.css';

interface Topic { id: string; title: string; body: () => ComponentChildren }

/** Made when shown: the views are listed by a module that loads after this one. */
const shortcuts = (): Array<[string, string]> => [
  ['Ctrl+N', 'New project'],
  ['Ctrl+O', 'Open a project from a file'],
  ['Ctrl+S', 'Save the project'],
  ['Ctrl+Z', 'Undo the last change to the project'],
  ['Ctrl+Y', 'Redo'],
  [`Alt+1 … Alt+${Math.min(VIEWS.length, 9)}`, 'Go to a view, in the order of the sidebar'],
  ['Enter', 'Save in a settings dialog'],
  ['Escape', 'Close a dialog without saving'],
];

const TOPICS: Topic[] = [
  {
    id: 'design', title: 'Designing a system', body: () => (
      <>
        <p>A project is one building's master-key system. Start one in <strong>Projects</strong> (New project, Ctrl+N), then
          in <strong>Design</strong> choose the keyway, the cuts of the top master key (TMK) and how many levels the system has.</p>
        <HierarchyDiagram />
        <p>Level 1 is the TMK, which opens every lock. The levels between hold masters, each opening its group;
          the last level holds the change keys, one per door. For each chamber say whether it stays at the TMK's depth
          (constant) or progresses at a level, and through which depths.</p>
        <ChamberDiagram />
        <p>Every change works out all keys again at once: bittings, stamp codes and the MACS check (the largest
          step allowed between neighbouring cuts). <strong>Schedule</strong> lists every key; keys that break a rule are marked.</p>
      </>
    ),
  },
  {
    id: 'plan', title: 'Planning', body: () => (
      <>
        <p>Not sure which chambers to progress? In <strong>Design</strong>, <strong>Plan it for me</strong> asks how many masters you
          want and how many keys under each, and proposes the chambers and their depths.</p>
        <p>The proposal is shown with its key counts and notes first: apply it (one step, undone with Ctrl+Z) or
          discard it. Plan with room to spare: a system is hard to extend once keys are cut.</p>
        <p><strong>Pinning</strong> shows how every cylinder is pinned: a bottom pin and, where a master must also turn the
          lock, master wafers; entry doors shared by a group; and the pin kit the job needs.</p>
        <PinStackDiagram />
      </>
    ),
  },
  {
    id: 'labels', title: 'Labels', body: () => (
      <>
        <p>In <strong>Schedule</strong>, pick a key to see its blade and the locks it opens, and fill in its label: the door,
          who it is issued to, the date, notes and the quantity. Labels belong to the key and print on the key schedule
          and on orders.</p>
        <p>The filter box above the list narrows it to the keys you want. <strong>Lock chart</strong> shows the same system as a matrix of keys
          against locks, following the Schedule's filter.</p>
        <p>Once keys are cut, <strong>Lock</strong> the project (in the header): it stays read-only, and its print-outs say
          LOCKED with the date, until you unlock it.</p>
      </>
    ),
  },
  {
    id: 'orders', title: 'Orders', body: () => (
      <>
        <p><strong>Order</strong> holds the key cutting order of the open project: its number, supplier, contact, the date
          needed and where to ship, and the keys to cut with their quantities, including existing keys measured with
          the decoder.</p>
        <p>From <strong>Print and export</strong>, write the order as an Excel workbook, a print sheet, or a CSV list for the
          key cutting machine's software. Order lines whose key breaks the MACS rule are highlighted.</p>
      </>
    ),
  },
  {
    id: 'decoder', title: 'The decoder', body: () => (
      <>
        <p>To read an existing key, measure with a caliper the blade remaining under each cut, from the shoulder
          outward, in inches or millimetres. <strong>Decoder</strong> reads each measure back as the nearest depth of the
          keyway, shows how far off it was, and flags a reading that lies between two depths.</p>
        <BladeDiagram />
        <p>The decoded bitting is looked up among the open system's keys. Decoded keys can be kept in the decoder
          log (a CSV file in the data folder) and added to the order as existing keys.</p>
      </>
    ),
  },
  {
    id: 'print', title: 'Printing', body: () => (
      <>
        <p><strong>Print and export</strong> writes the pinning chart, the key schedule, everything in one record, or the key
          order. Each one first asks what the print-out holds (sections, hidden bittings, entry doors) and whether
          to open it when written. A print sheet is a web page that opens in your browser: print it from there. An
          Excel workbook opens in your spreadsheet program.</p>
        <p>Your business name and contact line head every print-out: set them in <strong>Settings › Business details</strong>,
          with the name of whoever prepares them. <strong>Settings › Print colours</strong> picks the print-outs' palette,
          black and white included.</p>
        <p>Files are written where you choose; projects, the keyway table and the settings stay in the data folder
          (Help › About shows where). <strong>File › Back up all projects</strong> puts every project into one zip file.</p>
      </>
    ),
  },
  {
    id: 'keys', title: 'Keyboard', body: () => (
      <table class="grid shortcuts">
        <thead><tr><th scope="col">Keys</th><th scope="col">Does</th></tr></thead>
        <tbody>{shortcuts().map(([k, what]) => <tr key={k}><td><kbd>{k}</kbd></td><td>{what}</td></tr>)}</tbody>
      </table>
    ),
  },
];

function Guide() {
  const [shown, setShown] = useState(TOPICS[0].id);
  const topic = TOPICS.find((t) => t.id === shown) ?? TOPICS[0];
  return (
    <div class="guide">
      <nav class="guide-topics" aria-label="Topics">
        {TOPICS.map((t) => (
          <button type="button" key={t.id} id={`guide-${t.id}`} class={t.id === shown ? 'current' : ''}
            aria-current={t.id === shown ? 'true' : undefined} onClick={() => setShown(t.id)}>{t.title}</button>
        ))}
      </nav>
      <section class="guide-page" aria-labelledby="guide-page-title" tabindex={0}>
        <h3 id="guide-page-title">{topic.title}</h3>
        {topic.body()}
      </section>
    </div>
  );
}

export async function showGuide(): Promise<void> {
  await showDialog<void>({
    title: 'How this works', body: <Guide />, wide: true, cancel: undefined,
    choices: [{ label: 'Close', value: undefined, primary: true }],
  });
}
