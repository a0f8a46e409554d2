// What both demos share: the official MCP client connected to the server over stdio, echoing
// every request as it crosses the pipe, and a tool call that prints its result.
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
