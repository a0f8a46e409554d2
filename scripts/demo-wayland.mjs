// A live session with the server on a real Wayland compositor through the official MCP client (the
// session is demo-client.mjs's driveTerminal), printing every request and every result.
import { connect, driveTerminal, serverEnvironment } from './demo-client.mjs';

const binary = process.argv[2] ?? 'build/corvane-mcp';
const client = await connect(binary, serverEnvironment(['WAYLAND_DISPLAY', 'XDG_RUNTIME_DIR', 'SWAYSOCK']), 'corvane-demo-wayland');
const path = await driveTerminal(client, 'foot', 'wayland-foot.png');
await client.close();
console.log(`\nSaved the capture: ${path}`);
