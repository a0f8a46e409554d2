// A live session with the server on a real Wayland compositor through the official MCP client:
// list the windows, select the terminal, type lines, press return and a chord, click, scroll
// both ways, and capture the window, saving the PNG. Prints every request and every result. The
// terminal runs `cat`, not a shell: what is typed is shown back, never run.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { callTool, connect, serverEnvironment } from './demo-client.mjs';

const binary = process.argv[2] ?? 'build/corvane-mcp';
const env = serverEnvironment(['WAYLAND_DISPLAY', 'XDG_RUNTIME_DIR', 'SWAYSOCK']);
const client = await connect(binary, env, 'corvane-demo-wayland');
const call = (name, args) => callTool(client, name, args);

await call('check_access');
await call('list_windows');
await call('select_window', { app: 'foot' });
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
const path = join(shots, 'wayland-foot.png');
writeFileSync(path, Buffer.from(image.data, 'base64'));
await call('release_window');
await client.close();
console.log(`\nSaved the capture: ${path}`);
