// A live session with the server on a real X11 desktop through the official MCP client: list
// the windows, select the xterm, type lines, press return and a chord, click, scroll both ways,
// and capture the window, saving the PNG. Prints every request and every result. The xterm runs
// `cat`, not a shell: what is typed is shown back, never run.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { callTool, connect, serverEnvironment } from './demo-client.mjs';

const binary = process.argv[2] ?? 'build/corvane-mcp';
const client = await connect(binary, serverEnvironment(['DISPLAY']), 'corvane-demo-x11');
const call = (name, args) => callTool(client, name, args);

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
