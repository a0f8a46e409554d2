// A short live session with the server through the official MCP client: list the windows,
// select the text editor, type a line, press a chord, release the window; then select the
// mirrored phone and aim its relative pointer at an app icon the way an AI app does it (nudge,
// capture, look, correct) and tap it. Prints every request as it crosses the pipe and every
// result as the client received it, and saves each capture as a PNG.
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import pngjs from 'pngjs';
import { callTool, connect, serverEnvironment } from './demo-client.mjs';

const binary = process.argv[2] ?? 'build/corvane-mcp';
const env = serverEnvironment();
// On the simulated desktop, its journal shows afterwards what the editor received.
const scratch = mkdtempSync(join(tmpdir(), 'corvane-demo-'));
if (env.CORVANE_MCP_PLATFORM === 'sim' && !env.CORVANE_MCP_SIM_JOURNAL) {
  env.CORVANE_MCP_SIM_JOURNAL = join(scratch, 'journal.jsonl');
}
const client = await connect(binary, env, 'corvane-demo');

const call = async (name, args) => (await callTool(client, name, args)).text;

// Captures the selected window, saves the PNG and returns its pixels and the capture scale.
const shots = resolve('demo-shots');
const saved = [];
async function capture(label) {
  const { text, image } = await callTool(client, 'capture_window');
  const bytes = Buffer.from(image.data, 'base64');
  const path = join(shots, `phone-${String(saved.length + 1).padStart(2, '0')}-${label}.png`);
  writeFileSync(path, bytes);
  saved.push(path);
  const scale = Number(/Capture scale is ([0-9.]+)/.exec(text)[1]);
  return { png: pngjs.PNG.sync.read(bytes), scale };
}

// The centre of the pixels of one colour, in window points; null when there are none.
function centreOf({ png, scale }, [r, g, b]) {
  let x = 0, y = 0, n = 0;
  for (let py = 0; py < png.height; py++) {
    for (let px = 0; px < png.width; px++) {
      const i = (py * png.width + px) * 4;
      if (png.data[i] === r && png.data[i + 1] === g && png.data[i + 2] === b) {
        x += px + 0.5;
        y += py + 0.5;
        n++;
      }
    }
  }
  return n === 0 ? null : { x: x / n / scale, y: y / n / scale };
}

// The simulated phone's colours (docs/simulated-desktop.md, "Phone screen").
const POINTER = [60, 60, 60];
const NOTES_ICON = [247, 200, 40];

try {
  const windows = JSON.parse(await call('list_windows'));
  const editor = windows.find((w) => w.app === 'Text Editor') ?? windows[0];
  if (!editor) throw new Error('no window to drive');
  await call('select_window', { window_id: editor.id });
  await call('type_text', { text: 'Hello from corvane-mcp' });
  await call('press_keys', { keys: 'shift+1' });
  await call('release_window');

  // The mirrored phone: its pointer is relative, so it is aimed in a loop of nudge, capture,
  // correct, with the gain the last nudge showed.
  mkdirSync(shots, { recursive: true });
  for (const name of readdirSync(shots)) if (name.startsWith('phone-')) rmSync(join(shots, name));
  await call('select_window', { app: 'Corvane', title_contains: 'iPhone' });
  await call('mouse_mode', { turn: 'read' });
  const target = centreOf(await capture('home-screen'), NOTES_ICON);
  console.log(`\n   (the Notes icon is at ${target.x.toFixed(0)}, ${target.y.toFixed(0)} in the window)`);
  await call('nudge_mouse', { dx: 10, dy: 0 });  // shows the pointer, which hides when idle
  let pointer = centreOf(await capture('pointer-shown'), POINTER);
  // Points per unit: guessed on the high side, so the first nudge falls short of the icon rather
  // than into an edge; what that nudge travels is the measurement for the next one.
  let gain = 3;
  for (let round = 1; round <= 6; round++) {
    const distance = Math.hypot(target.x - pointer.x, target.y - pointer.y);
    console.log(`   (pointer at ${pointer.x.toFixed(0)}, ${pointer.y.toFixed(0)}: ${distance.toFixed(1)} points to go)`);
    if (distance <= 4) break;
    const dx = Math.round((target.x - pointer.x) / gain);
    const dy = Math.round((target.y - pointer.y) / gain);
    await call('nudge_mouse', { dx, dy });
    const moved = centreOf(await capture(`nudge-${round}`), POINTER);
    gain = Math.hypot(moved.x - pointer.x, moved.y - pointer.y) / Math.hypot(dx, dy);
    pointer = moved;
  }
  await call('click_mouse');
  await capture('notes-open');
  await call('release_window');
} finally {
  await client.close();
}

const journal = env.CORVANE_MCP_SIM_JOURNAL;
if (journal) {
  const lines = readFileSync(journal, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
  const documents = lines.filter((line) => line.op === 'document');
  if (documents.length > 0) {
    console.log(`\nThe simulated editor now holds: ${JSON.stringify(documents.at(-1).text)}`);
  }
  for (const line of lines.filter((l) => l.op === 'phoneApp')) {
    console.log(`The simulated phone opened ${line.app} (by ${line.why}).`);
  }
}
rmSync(scratch, { recursive: true, force: true });
if (saved.length > 0) {
  console.log('\nCaptures of the phone, in order:');
  for (const path of saved) console.log(`  ${path}`);
}
