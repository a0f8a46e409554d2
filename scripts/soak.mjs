// A soak run: tens of thousands of random, valid tool calls against a simulated desktop whose
// apps and windows keep changing (a timeline of launches, quits, closes, hangs and focus
// thefts). Checks that every request gets exactly one answer, in order; that no call claiming
// success leaves a key or modifier down in the journal; and reports the server's memory at the
// start and the end.
//
//   node scripts/soak.mjs [binary] [calls] [seed]
import { spawn } from 'node:child_process';
import { mkdtempSync, openSync, readSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

const binary = process.argv[2] ?? 'build/corvane-mcp';
const total = Number(process.argv[3] ?? 30000);
let seed = Number(process.argv[4] ?? 1);

// A small deterministic generator, so a failing run can be repeated with its seed.
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
const pick = (items) => items[Math.floor(random() * items.length)];
const int = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));

// ---- The desktop ----
const APPS = [
  { pid: 4101, name: 'Corvane', bundleId: 'com.example.corvane', mirror: true, frontmost: true,
    windows: [{ id: 'phone', title: 'Soak iPhone', frame: [40, 40, 390, 844] },
              { id: 'settings', title: 'Corvane', frame: [500, 60, 480, 360], mirror: false }] },
  { pid: 4102, name: 'Scratch Pad', bundleId: 'com.example.scratchpad',
    windows: [{ id: 'pad', title: 'Notes', frame: [600, 500, 640, 400], document: '' }] },
  { pid: 4103, name: 'Slowpoke', bundleId: 'com.example.slowpoke', focus: { afterMs: 300 },
    windows: [{ id: 'slow', title: 'Waiting', frame: [0, 0, 300, 200] }] },
];
const timeline = [];
const FOCUS = ['immediate', 'never', 'hung', { afterMs: 200 }, 'immediate', 'immediate'];
for (let i = 1; i <= 400; i++) {
  const afterEvents = i * 500;
  const pid = pick([4101, 4102, 4103]);
  switch (i % 8) {
    case 0: timeline.push({ afterEvents, action: 'focus', pid, focus: pick(FOCUS) }); break;
    case 1: timeline.push({ afterEvents, action: 'activate', pid }); break;
    case 2: timeline.push({ afterEvents, action: 'open', pid: 4102,
                            window: { id: `extra${i}`, title: `Extra ${i}`, frame: [10, 10, 300, 300], document: '' } }); break;
    case 3: timeline.push({ afterEvents, action: 'close', pid: 4102, window: `extra${i - 1}` }); break;
    case 4: timeline.push({ afterEvents, action: 'retitle', pid: 4101, window: 'phone', title: `Soak iPhone ${i}` }); break;
    case 5: timeline.push({ afterEvents, action: 'launch',
                            app: { pid: 5000 + i, name: `Visitor ${i}`, bundleId: `com.example.visitor${i}`,
                                   windows: [{ title: 'Hello', frame: [0, 0, 200, 200] }] } }); break;
    case 6: timeline.push({ afterEvents, action: 'quit', pid: 5000 + i - 1 }); break;
    case 7: timeline.push({ afterEvents, action: 'minimize', pid: 4102, window: 'pad' }); break;
  }
}
const scratch = mkdtempSync(join(tmpdir(), 'corvane-soak-'));
const scenarioPath = join(scratch, 'scenario.json');
const journalPath = join(scratch, 'journal.jsonl');
writeFileSync(scenarioPath, JSON.stringify({ apps: APPS, timeline, messagingTimeoutMs: 250 }));
writeFileSync(journalPath, '');

// ---- The calls ----
const TEXT = 'abcXYZ 123!?\n\té€😀';
const KEYS = ['a', 'B', 'cmd+a', 'shift+tab', 'ctrl+option+x', 'return', 'escape', 'f5', '+', 'ctrl++',
              'pageup', 'cmd+shift+4', 'fn+left', 'space'];
function randomCall() {
  switch (int(0, 10)) {
    case 0: return ['list_windows', random() < 0.5 ? {} : { app: pick(['Corvane', 'Scratch', 'visitor', '']) }];
    case 1: return ['select_window', random() < 0.6 ? { window_id: `w${int(1, 12)}` }
                                                    : { app: pick(['Corvane', 'Scratch Pad', 'Slowpoke']) }];
    case 2: { let text = ''; for (let n = int(0, 30); n > 0; n--) text += pick([...TEXT]);
              return ['type_text', { text, per_key_delay_ms: int(0, 20) }]; }
    case 3: { const keys = []; for (let n = int(1, 6); n > 0; n--) keys.push(pick(KEYS));
              return ['press_keys', { keys, repeat: int(1, 3), delay_ms: int(0, 10) }]; }
    case 4: return ['hold_key', { key: pick(['a', 'space', 'left', 'x']), duration_ms: int(1, 2000),
                                  modifiers: pick([[], ['shift'], ['cmd', 'option']]) }];
    case 5: return ['release_modifiers', {}];
    case 6: return ['launch_ios_app', { app_name: pick(['Maps', 'Notes', 'Wetter ☀']), settle_ms: int(0, 1000) }];
    case 7: return ['check_access', {}];
    case 8: return random() < 0.3 ? ['release_window', {}] : ['select_window', { window_id: `w${int(1, 6)}` }];
    case 9: return ['press_keys', { keys: pick(KEYS) }];
    default: return ['type_text', { text: pick(['hi', 'Hello, World!', '']) }];
  }
}
const SENDING = new Set(['type_text', 'press_keys', 'hold_key', 'launch_ios_app', 'release_modifiers']);

// ---- The journal, read as it grows ----
const journalFd = openSync(journalPath, 'r');
let journalOffset = 0;
let journalRest = '';
const keysDown = new Map();   // "pid key" -> count
const flagsOf = new Map();    // pid -> last modifier flags
function readJournal() {
  const buffer = Buffer.alloc(1 << 20);
  for (;;) {
    const n = readSync(journalFd, buffer, 0, buffer.length, journalOffset);
    if (n === 0) break;
    journalOffset += n;
    journalRest += buffer.subarray(0, n).toString('utf8');
  }
  const lines = journalRest.split('\n');
  journalRest = lines.pop();
  for (const line of lines) {
    const entry = JSON.parse(line);
    if (entry.op !== 'post') continue;
    const id = `${entry.to} ${entry.key}`;
    if (entry.type === 10) keysDown.set(id, (keysDown.get(id) ?? 0) + 1);
    if (entry.type === 11) keysDown.set(id, (keysDown.get(id) ?? 0) - 1);
    if (entry.type === 12) flagsOf.set(entry.to, entry.flags);
  }
}
function leftDown() {
  const held = [];
  for (const [id, n] of keysDown) if (n > 0) held.push(`key ${id}`);
  for (const [pid, flags] of flagsOf) if (flags !== 0) held.push(`flags ${flags} at ${pid}`);
  return held;
}

// ---- The server ----
const server = spawn(binary, [], {
  stdio: ['pipe', 'pipe', 'ignore'],
  env: { ...process.env, CORVANE_MCP_PLATFORM: 'sim', CORVANE_MCP_SIM: scenarioPath,
         CORVANE_MCP_SIM_JOURNAL: journalPath, KEYS_DEFAULT_APP: '' },
});
const lines = createInterface({ input: server.stdout })[Symbol.asyncIterator]();
async function request(id, method, params) {
  server.stdin.write(JSON.stringify({ jsonrpc: '2.0', id, method, params }) + '\n');
  const { value, done } = await lines.next();
  if (done) throw new Error(`no answer to request ${id} (${method}): the server ended`);
  const answer = JSON.parse(value);
  if (answer.id !== id) throw new Error(`request ${id} was answered as ${answer.id}`);
  return answer;
}
function residentKilobytes() {
  const status = readFileSync(`/proc/${server.pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

await request(0, 'initialize', { protocolVersion: '2025-06-18', capabilities: {},
                                 clientInfo: { name: 'soak', version: '1' } });
server.stdin.write(JSON.stringify({ jsonrpc: '2.0', method: 'notifications/initialized' }) + '\n');
const counts = {};
let errors = 0;
const refusals = new Map();
let startKb = 0;
const started = Date.now();
for (let id = 1; id <= total; id++) {
  const [name, args] = randomCall();
  const answer = await request(id, 'tools/call', { name, arguments: args });
  if (!answer.result) throw new Error(`request ${id} (${name}) got a protocol error: ${JSON.stringify(answer)}`);
  counts[name] = (counts[name] ?? 0) + 1;
  if (answer.result.isError) {
    errors++;
    // The kinds of refusal, with ids, names and numbers folded together.
    const kind = answer.result.content[0].text.replace(/'[^']*'/g, "'…'").replace(/\d+/g, 'N');
    refusals.set(kind, (refusals.get(kind) ?? 0) + 1);
  }
  if (SENDING.has(name) && !answer.result.isError) {
    readJournal();
    const held = leftDown();
    if (held.length) throw new Error(`${name} ${JSON.stringify(args)} succeeded but left ${held.join(', ')} down`);
  }
  if (id === 1000) startKb = residentKilobytes();
}
const endKb = residentKilobytes();
server.stdin.end();
await new Promise((resolve) => server.on('exit', resolve));
rmSync(scratch, { recursive: true, force: true });

console.log(`calls: ${total} (${errors} answered with a tool error), seed ${process.argv[4] ?? 1}`);
console.log(`per tool: ${JSON.stringify(counts)}`);
for (const [kind, n] of [...refusals].sort((a, b) => b[1] - a[1]).slice(0, 6)) {
  console.log(`  ${n} x ${kind.slice(0, 120)}`);
}
console.log(`resident memory after 1000 calls: ${startKb} KB, at the end: ${endKb} KB`);
console.log(`wall time: ${((Date.now() - started) / 1000).toFixed(1)} s`);
if (endKb > startKb + 8192) {
  console.error('memory grew by more than 8 MB');
  process.exit(1);
}
