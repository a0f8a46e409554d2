// Drives the executable with the official MCP TypeScript SDK client over its stdio transport.
// The SDK validates every result against the protocol's schemas; any failure exits non-zero.
import assert from 'node:assert/strict';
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
assert.ok(Array.isArray(tools) && tools.length > 0);
for (const tool of tools) {
  assert.equal(typeof tool.description, 'string');
  assert.equal(tool.inputSchema.type, 'object');
}

// The calls in the order an AI app makes them; tools not named here are called with no arguments.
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
  ['mouse_mode', { turn: 'read' }],
  ['move_mouse', { x: 10, y: 20 }],
  ['nudge_mouse', { dx: 25, dy: -10, gap_ms: 0 }],
  ['click_mouse', { count: 2 }],
  ['drag_mouse', { path: [[40, 0], [0, 30]], gap_ms: 0, press_ms: 0, dwell_ms: 0 }],
  ['scroll_mouse', { dy: -30, gap_ms: 0 }],
  ['release_window', {}],
];
const called = new Set();
for (const [name, args] of plan) {
  if (!tools.some((t) => t.name === name)) continue;
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, false, `${name}: ${JSON.stringify(result.content)}`);
  assert.equal(result.content[0].type, 'text');
  called.add(name);
}
for (const tool of tools) {
  if (called.has(tool.name)) continue;
  const result = await client.callTool({ name: tool.name, arguments: {} });
  assert.ok(Array.isArray(result.content), tool.name);
}
for (const name of ['list_windows', 'select_window', 'release_window', 'type_text', 'press_keys', 'hold_key',
                    'launch_ios_app', 'release_modifiers', 'mouse_mode', 'move_mouse', 'nudge_mouse',
                    'click_mouse', 'drag_mouse', 'scroll_mouse']) {
  assert.ok(called.has(name), `${name} is missing from the catalogue`);
}

// A refused call is a tool result the SDK accepts, not a protocol error.
const refused = await client.callTool({ name: 'select_window', arguments: { window_id: 'w99' } });
assert.equal(refused.isError, true);
assert.match(refused.content[0].text, /^No window id 'w99' has been issued/);

await client.close();
console.log(`conformance: ok (${tools.length} tools, each called on a simulated desktop)`);
