// A live session with the server on a real X11 desktop through the official MCP client (the
// session is demo-client.mjs's driveTerminal), printing every request and every result.
import { connect, driveTerminal, serverEnvironment } from './demo-client.mjs';

const binary = process.argv[2] ?? 'build/corvane-mcp';
const client = await connect(binary, serverEnvironment(['DISPLAY']), 'corvane-demo-x11');
const path = await driveTerminal(client, 'XTerm', 'x11-xterm.png');
await client.close();
console.log(`\nSaved the capture: ${path}`);
