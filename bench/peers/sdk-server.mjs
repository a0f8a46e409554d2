// The reference peer: a minimal stdio MCP server written with the official TypeScript SDK.
import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StdioServerTransport } from '@modelcontextprotocol/sdk/server/stdio.js';

const server = new McpServer({ name: 'sdk-peer', version: '1.0.0' });
await server.connect(new StdioServerTransport());
