// A real MCP client (the official TypeScript SDK, Streamable HTTP transport) set up from
// nothing but a configuration text as an agent tool is given it: {"mcpServers":
// {"vastel": {"url", "headers"}}}, read from the file named on the command line and used
// as it stands. Connects, lists the three tools and calls list_clips; prints the number
// of clips. Exits non-zero on the first failed expectation.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const configuration = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const server = configuration.mcpServers.vastel;
const transport = new StreamableHTTPClientTransport(new URL(server.url), { requestInit: { headers: server.headers } });
const client = new Client({ name: 'vastel-e2e-config', version: '1.0.0' });
await client.connect(transport);
assert.deepEqual(client.getServerVersion(), { name: 'vastel', version: '1.0' });
const { tools } = await client.listTools();
assert.deepEqual(tools.map((t) => t.name), ['list_clips', 'search_clips', 'get_clip']);
const listed = await client.callTool({ name: 'list_clips', arguments: { limit: 10 } });
assert.equal(listed.isError, false);
const clips = JSON.parse(listed.content[0].text);
console.log(`clips ${clips.length}`);
await client.close();
