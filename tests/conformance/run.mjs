// Drives the executable with the official MCP TypeScript SDK client over its stdio transport.
// The SDK validates every result against the protocol's schemas; any failure exits non-zero.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport, getDefaultEnvironment } from '@modelcontextprotocol/sdk/client/stdio.js';

const binary = process.argv[2];
if (!binary) {
  console.error('usage: node run.mjs <path to corvane-mcp>');
  process.exit(2);
}

async function connect(env) {
  const transport = new StdioClientTransport({ command: binary, args: [], env, stderr: 'pipe' });
  const client = new Client({ name: 'conformance', version: '1.0.0' });
  await client.connect(transport);
  return client;
}

// The handshake, on whatever desktop the environment gives.
{
  const client = await connect(undefined);
  const info = client.getServerVersion();
  assert.equal(info.name, 'corvane-mcp');
  assert.equal(info.version, '2.1.5');
  assert.match(client.getInstructions(), /^Sends keystrokes and mouse input/);
  assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
  assert.deepEqual(await client.ping(), {});
  await client.close();
}

// Every tool, called on a simulated desktop from a scenario file.
const scenario = fileURLToPath(new URL('../fixtures/desktop.json', import.meta.url));
const env = { ...getDefaultEnvironment(), CORVANE_MCP_PLATFORM: 'sim', CORVANE_MCP_SIM: scenario };
const client = await connect(env);
const { tools } = await client.listTools();
// The catalogue in its order, written once for every client-side check.
const catalogue = JSON.parse(readFileSync(new URL('../fixtures/catalogue.json', import.meta.url), 'utf8'));
assert.deepEqual(tools.map((t) => t.name), catalogue);
for (const tool of tools) {
  assert.equal(typeof tool.description, 'string');
  assert.equal(tool.inputSchema.type, 'object');
}

// The calls in the order an AI app makes them, each expected to succeed. A tool missing here is
// still called, with no arguments, by the loop after it.
const plan = [
  ['check_access', {}],
  ['list_windows', {}],
  ['list_windows', { app_filter: 'corvane' }],
  ['select_window', { window_id: 'w1' }],
  ['type_text', { text: 'Hi!\n café', per_key_delay_ms: 0 }],
  ['press_keys', { keys: ['cmd+a', 'delete'], repeat: 2 }],
  ['hold_key', { key: 'a', duration_ms: 50, modifiers: ['shift'] }],
  ['release_modifiers', {}],
  ['select_window', { app: 'corvane', title_contains: 'iphone' }],
  ['launch_ios_app', { app_name: 'Maps', settle_ms: 0 }],
  ['mouse_mode', { turn: 'on' }],
  ['capture_window', {}],
  ['capture_window', { region: [10, 20, 100, 50] }],
  ['nudge_mouse', { dx: 40, dy: -25, gap_ms: 0 }],
  ['click_mouse', {}],
  ['drag_mouse', { path: [[30, 0], [0, 30]], gap_ms: 0, press_ms: 0, dwell_ms: 0 }],
  ['scroll_mouse', { dy: -120, gap_ms: 0 }],
  ['move_mouse', { x: 10, y: 10 }],
  ['mouse_mode', { turn: 'read' }],
  ['release_window', {}],
];
for (const [name, args] of plan) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, false, `${name}: ${JSON.stringify(result.content)}`);
  assert.equal(result.content[0].type, 'text');
  if (name === 'capture_window') {
    // The image item the SDK accepted carries a whole PNG in standard Base64.
    assert.equal(result.content.length, 2);
    const [text, image] = result.content;
    assert.match(text.text, /^Captured \d+x\d+ points at \(\d+, \d+\)/);
    assert.equal(image.type, 'image');
    assert.equal(image.mimeType, 'image/png');
    assert.match(image.data, /^[A-Za-z0-9+/]+={0,2}$/);
    const png = Buffer.from(image.data, 'base64');
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.equal(png.toString('base64'), image.data);
  }
}
// Called with no arguments, every tool answers with a result the SDK accepts (often a refusal).
for (const tool of tools) {
  const result = await client.callTool({ name: tool.name, arguments: {} });
  assert.ok(Array.isArray(result.content), tool.name);
}

// A refused call is a tool result the SDK accepts, not a protocol error.
const refused = await client.callTool({ name: 'select_window', arguments: { window_id: 'w99' } });
assert.equal(refused.isError, true);
assert.match(refused.content[0].text, /^No window id 'w99' has been issued/);

await client.close();
console.log(`conformance: ok (${tools.length} tools, each called on a simulated desktop)`);
