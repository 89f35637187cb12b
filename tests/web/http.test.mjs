// The engine's HTTP client in the browser (fetch transport) against a real server on 127.0.0.1:
// bodies byte for byte, error statuses, the size limit, both time-outs, refused connections,
// schemes, addresses kept out of the log, and a client destroyed with requests in flight.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { BUILD_DIR, launchBrowser, openPage, serve } from './support.mjs';

let pageServer;
let api;
let apiUrl;
let refusedUrl;
let browser;
let page;
const openResponses = new Set();

before(async () => {
  pageServer = await serve(BUILD_DIR);
  // A server on another port: the page reaches it across origins, like the game's real servers.
  api = createServer((request, response) => {
    // nosniff: otherwise the browser holds a cross-origin response back until it has enough bytes
    // to guess its type, and a stalled body would look like a server that never answered.
    const headers = { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'text/plain',
                      'X-Content-Type-Options': 'nosniff' };
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    if (path === '/bytes') return void response.writeHead(200, headers).end(Buffer.from([104, 105, 0, 255, 10]));
    if (path === '/missing') return void response.writeHead(404, headers).end('not here');
    if (path === '/big') return void response.writeHead(200, headers).end(Buffer.alloc(5000, 65));
    if (path === '/moved') return void response.writeHead(302, { ...headers, Location: '/bytes' }).end();
    if (path === '/stall') {
      // Headers and a first part, then nothing until the client gives up.
      response.writeHead(200, headers);
      response.write('part');
      openResponses.add(response);
      return;
    }
    if (path === '/silent') return void openResponses.add(response);  // not even headers
    response.writeHead(500, headers).end();
  });
  await new Promise((resolve) => api.listen(0, '127.0.0.1', resolve));
  apiUrl = `http://127.0.0.1:${api.address().port}`;
  // A port that was free a moment ago: connections to it are refused.
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  refusedUrl = `http://127.0.0.1:${probe.address().port}/`;
  await new Promise((resolve) => probe.close(resolve));

  browser = await launchBrowser();
  page = await openPage(await browser.newContext());
  await page.goto(`${pageServer.url}tests/http-check.html`);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun);
});

after(async () => {
  for (const response of openResponses) response.destroy();
  await browser?.close();
  await new Promise((resolve) => api?.close(resolve));
  await pageServer?.close();
});

/** Sends one GET through the engine and resolves to its delivered response. */
async function get(url, { maxBody = 4 << 20, connect = 30, read = 60 } = {}) {
  const tag = `r${Math.random()}`;
  await page.evaluate(([u, t, m, c, r]) => Module.ccall('http_check_get', null,
    ['string', 'string', 'number', 'number', 'number'], [u, t, m, c, r]), [url, tag, maxBody, connect, read]);
  const handle = await page.waitForFunction((t) => (Module.httpResults || []).find((r) => r.tag === t), tag,
                                            { timeout: 15000 }).catch((error) => {
    throw new Error(`no response for ${url}: ${error.message}\n${page.consoleLines.slice(-25).join('\n')}`);
  });
  return handle.jsonValue();
}

test('a body arrives byte for byte, zero bytes included, also after a redirect', async () => {
  for (const path of ['/bytes', '/moved']) {
    const response = await get(apiUrl + path);
    assert.equal(response.succeeded, true, path);
    assert.equal(response.code, 200, path);
    assert.deepEqual(response.body, [104, 105, 0, 255, 10], path);
    assert.equal(response.error, '', path);
  }
});

test('failures say why, keep the status and the body, and never log the query', async () => {
  const missing = await get(`${apiUrl}/missing?token=s3cret`);
  assert.deepEqual([missing.succeeded, missing.code, missing.error], [false, 404, 'HTTP status 404']);
  assert.equal(Buffer.from(missing.body).toString(), 'not here');

  const cases = [
    { url: `${apiUrl}/big`, options: { maxBody: 1000 }, error: 'body larger than 1000 bytes', code: 200 },
    { url: `${apiUrl}/stall`, options: { read: 1 }, error: 'read time-out: no data for 1 s', code: 200 },
    { url: `${apiUrl}/silent`, options: { connect: 1 }, error: 'connect time-out after 1000 ms' },
    { url: refusedUrl, options: {}, error: 'network error: no response' },
    { url: 'ftp://127.0.0.1/file', options: {}, error: 'unsupported scheme (http and https only)' },
    { url: 'not an address', options: {}, error: 'malformed address' },
  ];
  for (const { url, options, error, code = -1 } of cases) {
    const response = await get(url, options);
    assert.equal(response.succeeded, false, url);
    assert.equal(response.error, error, url);
    assert.equal(response.code, code, url);
    assert.deepEqual(response.body, [], url);
  }
  const logged = page.consoleLines.filter((line) => line.includes('HTTP GET'));
  assert.ok(logged.some((line) => line.includes(`${apiUrl}/missing failed: HTTP status 404`)), logged.join('\n'));
  assert.ok(!page.consoleLines.some((line) => line.includes('s3cret')));
});

test('destroying the client drops what is in flight without a callback', async () => {
  const tag = 'in-flight';
  await page.evaluate(([u, t]) => {
    Module.ccall('http_check_get', null, ['string', 'string', 'number', 'number', 'number'], [u, t, 1 << 20, 30, 60]);
    Module.ccall('http_check_destroy', null, [], []);
  }, [`${apiUrl}/silent`, tag]);
  // The next request goes through a fresh client and is answered; the dropped one never is.
  const next = await get(`${apiUrl}/bytes`);
  assert.equal(next.succeeded, true, JSON.stringify(next));
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate((t) => (Module.httpResults || []).some((r) => r.tag === t), tag), false);
  assert.deepEqual(page.errors, []);
});
