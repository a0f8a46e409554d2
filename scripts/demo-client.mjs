// What both demos share: the official MCP client connected to the server over stdio, echoing
// every request as it crosses the pipe, and a tool call that prints its result.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport, getDefaultEnvironment } from '@modelcontextprotocol/sdk/client/stdio.js';

// The client hands the server only a few safe variables; the desktop choice and the settings go
// too, and whatever else `keep` names (DISPLAY for X11).
export function serverEnvironment(keep = []) {
  const env = getDefaultEnvironment();
  for (const [name, value] of Object.entries(process.env)) {
    if (name.startsWith('CORVANE_MCP_') || name.startsWith('KEYS_') || keep.includes(name)) env[name] = value;
  }
  return env;
}

export async function connect(binary, env, clientName) {
  const transport = new StdioClientTransport({ command: binary, args: [], env, stderr: 'inherit' });
  const send = transport.send.bind(transport);
  transport.send = async (message) => {
    console.log(`\n-> ${JSON.stringify(message)}`);
    return send(message);
  };
  const client = new Client({ name: clientName, version: '1.0.0' });
  await client.connect(transport);
  console.log(`<- connected to ${client.getServerVersion().name} ${client.getServerVersion().version}`);
  return client;
}

// Calls a tool and prints its result; a tool error ends the demo. Returns the result's text and
// its image, if any.
export async function callTool(client, name, args = {}) {
  const result = await client.callTool({ name, arguments: args });
  const text = result.content.filter((item) => item.type === 'text').map((item) => item.text).join('\n');
  const image = result.content.find((item) => item.type === 'image');
  console.log(`<- ${result.isError ? 'error: ' : ''}${text.replaceAll('\n', '\n   ')}`);
  if (image) console.log(`<- [${image.mimeType}, ${Buffer.from(image.data, 'base64').length} bytes]`);
  if (result.isError) throw new Error(`${name} failed`);
  return { text, image };
}

// The session both real desktops get: list the windows, select the terminal (`app`), type lines
// with characters beyond the keymap, press return and a chord, click, scroll both ways, capture
// the window into demo-shots/<shot> and release it. The terminal runs `cat`, not a shell: what is
// typed is shown back, never run. Returns the capture's path.
export async function driveTerminal(client, app, shot) {
  const call = (name, args) => callTool(client, name, args);
  await call('check_access');
  await call('list_windows');
  await call('select_window', { app });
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
  const path = join(shots, shot);
  writeFileSync(path, Buffer.from(image.data, 'base64'));
  await call('release_window');
  return path;
}
