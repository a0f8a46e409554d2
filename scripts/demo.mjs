// A short live session with the server through the official MCP client; prints the exchange.
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport, getDefaultEnvironment } from '@modelcontextprotocol/sdk/client/stdio.js';

const binary = process.argv[2] ?? 'build/corvane-mcp';
// The client hands the server only a few safe variables; the desktop choice and settings go too.
const env = getDefaultEnvironment();
for (const [name, value] of Object.entries(process.env)) {
  if (name.startsWith('CORVANE_MCP_') || name.startsWith('KEYS_')) env[name] = value;
}
const transport = new StdioClientTransport({ command: binary, args: [], env, stderr: 'inherit' });

// Show every message in both directions as it crosses the pipe.
const show = (arrow, message) => console.log(`${arrow} ${JSON.stringify(message)}`);
const send = transport.send.bind(transport);
transport.send = async (message) => {
  show('->', message);
  return send(message);
};
const client = new Client({ name: 'corvane-demo', version: '1.0.0' });
const connect = client.connect(transport);
const deliver = transport.onmessage;
transport.onmessage = (message) => {
  show('<-', message);
  deliver?.(message);
};
await connect;

await client.ping();
const { tools } = await client.listTools();
console.log(`\n${tools.length} tools: ${tools.map((t) => t.name).join(', ') || '(none yet)'}`);
await client.close();
