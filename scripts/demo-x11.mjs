// A live session with the server on a real X11 desktop through the official MCP client: list
// the windows, select the xterm, type lines, press return and a chord, click, scroll both ways,
// and capture the window, saving the PNG. Prints every request and every result. The xterm runs
// `cat`, not a shell: what is typed is shown back, never run.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport, getDefaultEnvironment } from '@modelcontextprotocol/sdk/client/stdio.js';

const binary = process.argv[2] ?? 'build/corvane-mcp';
// The client hands the server only a few safe variables; the display and the settings go too.
const env = getDefaultEnvironment();
for (const [name, value] of Object.entries(process.env)) {
  if (name.startsWith('CORVANE_MCP_') || name.startsWith('KEYS_') || name === 'DISPLAY') env[name] = value;
}
const transport = new StdioClientTransport({ command: binary, args: [], env, stderr: 'inherit' });
const send = transport.send.bind(transport);
transport.send = async (message) => {
  console.log(`\n-> ${JSON.stringify(message)}`);
  return send(message);
};
const client = new Client({ name: 'corvane-demo-x11', version: '1.0.0' });
await client.connect(transport);
console.log(`<- connected to ${client.getServerVersion().name} ${client.getServerVersion().version}`);

async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args });
  const text = result.content.filter((item) => item.type === 'text').map((item) => item.text).join('\n');
  const image = result.content.find((item) => item.type === 'image');
  console.log(`<- ${result.isError ? 'error: ' : ''}${text.replaceAll('\n', '\n   ')}`);
  if (image) console.log(`<- [${image.mimeType}, ${Buffer.from(image.data, 'base64').length} bytes]`);
  if (result.isError) throw new Error(`${name} failed`);
  return { text, image };
}

await call('check_access');
await call('list_windows');
await call('select_window', { app: 'XTerm' });
await call('type_text', { text: 'typed by corvane-mcp: café €5', per_key_delay_ms: 5 });
await call('press_keys', { keys: ['return'] });
await call('press_keys', { keys: ['shift+a', 'shift+b', 'c'] });
await call('type_text', { text: ' and a second line\n', per_key_delay_ms: 5 });
await call('click_mouse', { x: 20, y: 20 });
await call('scroll_mouse', { dy: -60 });
await call('scroll_mouse', { dx: 30 });
const { image } = await call('capture_window');
const shots = resolve('demo-shots');
mkdirSync(shots, { recursive: true });
const path = join(shots, 'x11-xterm.png');
writeFileSync(path, Buffer.from(image.data, 'base64'));
await call('release_window');
await client.close();
console.log(`\nSaved the capture: ${path}`);
