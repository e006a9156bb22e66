// A real MCP client (the official TypeScript SDK, Streamable HTTP transport with a bearer
// header) against the Vastel endpoint: connect, initialize, list the three tools and call
// each of them over the seeded history. Exits non-zero on the first failed expectation.
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const [url, token] = process.argv.slice(2);

function connectWith(bearer) {
  const transport = new StreamableHTTPClientTransport(new URL(url), {
    requestInit: { headers: { Authorization: `Bearer ${bearer}` } },
  });
  const client = new Client({ name: 'vastel-e2e', version: '1.0.0' });
  return { client, connected: client.connect(transport) };
}

function payload(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return result.content[0].text;
}

const { client, connected } = connectWith(token);
await connected;
assert.deepEqual(client.getServerVersion(), { name: 'vastel', version: '1.0' });
assert.deepEqual(client.getServerCapabilities(), { tools: {} });
console.log('initialized');

const { tools } = await client.listTools();
assert.deepEqual(tools.map((t) => t.name), ['list_clips', 'search_clips', 'get_clip']);
assert.deepEqual(tools[1].inputSchema.required, ['query']);
console.log('listed tools');

const listed = await client.callTool({ name: 'list_clips', arguments: { limit: 4 } });
assert.equal(listed.isError, false);
const clips = JSON.parse(payload(listed));
assert.equal(clips.length, 4);
assert.equal(clips[0].type, 'Markdown');
assert.equal(clips[0].title, 'Release notes');
assert.equal(clips[2].truncated, true);
assert.equal(clips[2].length, 250);
assert.equal(clips[2].text.length, 201);
assert.equal(clips[3].note, 'Image content is not shared over MCP.');
const times = clips.map((c) => Date.parse(c.copiedAt));
assert.deepEqual([...times].sort((a, b) => b - a), times, 'newest first');
console.log('list_clips ok');

const files = JSON.parse(payload(await client.callTool({ name: 'list_clips', arguments: { type: 'FILE' } })));
assert.equal(files.length, 1);
assert.equal(files[0].fileCount, 2);

const found = await client.callTool({ name: 'search_clips', arguments: { query: '  NEEDLE ' } });
assert.equal(found.isError, false);
const hits = JSON.parse(payload(found));
assert.equal(hits.length, 1);
assert.equal(hits[0].id, clips[0].id);
const missing = await client.callTool({ name: 'search_clips', arguments: { query: '   ' } });
assert.equal(missing.isError, true);
assert.equal(payload(missing), 'query is required');
console.log('search_clips ok');

const full = await client.callTool({ name: 'get_clip', arguments: { id: clips[2].id.toLowerCase() } });
assert.equal(full.isError, false);
const clip = JSON.parse(payload(full));
assert.equal(clip.id, clips[2].id);
assert.equal(clip.text, 'L'.repeat(250));
assert.equal(clip.truncated, undefined);
const withFiles = JSON.parse(payload(await client.callTool({ name: 'get_clip', arguments: { id: files[0].id } })));
assert.deepEqual(withFiles.files, ['/home/user/report.pdf', '/home/user/data.csv']);
const unknown = await client.callTool({ name: 'get_clip', arguments: { id: 'not-an-id' } });
assert.equal(unknown.isError, true);
assert.equal(payload(unknown), 'No clipboard item with that id');
console.log('get_clip ok');

await client.ping();
await client.close();

// A token that no client holds is refused before anything else happens.
const intruder = connectWith('not-a-registered-token');
await assert.rejects(intruder.connected);
console.log('wrong token refused');
console.log('all MCP SDK checks passed');
