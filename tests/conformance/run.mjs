// Drives the executable with the official MCP TypeScript SDK client over its stdio transport.
// The SDK validates every result against the protocol's schemas; any failure exits non-zero.
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const binary = process.argv[2];
if (!binary) {
  console.error('usage: node run.mjs <path to corvane-mcp>');
  process.exit(2);
}

const transport = new StdioClientTransport({ command: binary, args: [], stderr: 'pipe' });
const client = new Client({ name: 'conformance', version: '1.0.0' });
await client.connect(transport);

const info = client.getServerVersion();
assert.equal(info.name, 'corvane-mcp');
assert.equal(info.version, '2.1.5');
assert.match(client.getInstructions(), /^Sends keystrokes and mouse input/);
assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });

assert.deepEqual(await client.ping(), {});
const { tools } = await client.listTools();
assert.ok(Array.isArray(tools));

await client.close();
console.log(`conformance: ok (${tools.length} tools)`);
