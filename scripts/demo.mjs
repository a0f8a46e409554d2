// A short live session with the server through the official MCP client: list the windows,
// select the text editor, type a line, press a chord, release the window. Prints every request
// as it crosses the pipe and every result as the client received it.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport, getDefaultEnvironment } from '@modelcontextprotocol/sdk/client/stdio.js';

const binary = process.argv[2] ?? 'build/corvane-mcp';
// The client hands the server only a few safe variables; the desktop choice and settings go too.
const env = getDefaultEnvironment();
for (const [name, value] of Object.entries(process.env)) {
  if (name.startsWith('CORVANE_MCP_') || name.startsWith('KEYS_')) env[name] = value;
}
// On the simulated desktop, its journal shows afterwards what the editor received.
const scratch = mkdtempSync(join(tmpdir(), 'corvane-demo-'));
if (env.CORVANE_MCP_PLATFORM === 'sim' && !env.CORVANE_MCP_SIM_JOURNAL) {
  env.CORVANE_MCP_SIM_JOURNAL = join(scratch, 'journal.jsonl');
}
const transport = new StdioClientTransport({ command: binary, args: [], env, stderr: 'inherit' });

const send = transport.send.bind(transport);
transport.send = async (message) => {
  console.log(`\n-> ${JSON.stringify(message)}`);
  return send(message);
};
const client = new Client({ name: 'corvane-demo', version: '1.0.0' });
await client.connect(transport);
console.log(`<- connected to ${client.getServerVersion().name} ${client.getServerVersion().version}`);

// Calls a tool and prints its result; a tool error ends the demo.
async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args });
  const text = result.content.map((item) => item.text).join('\n');
  console.log(`<- ${result.isError ? 'error: ' : ''}${text.replaceAll('\n', '\n   ')}`);
  if (result.isError) throw new Error(`${name} failed`);
  return text;
}

try {
  const windows = JSON.parse(await call('list_windows'));
  const editor = windows.find((w) => w.app === 'Text Editor') ?? windows[0];
  if (!editor) throw new Error('no window to drive');
  await call('select_window', { window_id: editor.id });
  await call('type_text', { text: 'Hello from corvane-mcp' });
  await call('press_keys', { keys: 'shift+1' });
  await call('release_window');
} finally {
  await client.close();
}

const journal = env.CORVANE_MCP_SIM_JOURNAL;
if (journal) {
  const documents = readFileSync(journal, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line))
    .filter((line) => line.op === 'document');
  if (documents.length > 0) {
    console.log(`\nThe simulated editor now holds: ${JSON.stringify(documents.at(-1).text)}`);
  }
}
rmSync(scratch, { recursive: true, force: true });
