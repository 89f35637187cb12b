// Helpers of the browser tests: the page's server (server.mjs), headless
// Chromium, the game's state through the page's debug hook, and design-point clicks and taps.
import { chromium } from 'playwright-core';

export { serve } from './server.mjs';

export const BUILD_DIR = process.env.WEB_BUILD_DIR || new URL('../../build-web', import.meta.url).pathname;
export const DESIGN = { width: 800, height: 480 };

/** Debian's Chromium, headless; its sandbox needs a user other than root. */
export function launchBrowser() {
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
}

/** Opens a page that fails the test on uncaught errors, with the game's console kept for reports. */
export async function openPage(context) {
  const page = await context.newPage();
  page.consoleLines = [];
  page.errors = [];
  page.on('console', (line) => page.consoleLines.push(`${line.type()}: ${line.text()}`));
  page.on('pageerror', (error) => page.errors.push(error.message));
  return page;
}

/** The game's state snapshot, or null before the program runs. */
export function gameState(page) {
  return page.evaluate(() => {
    try {
      return typeof Module !== 'undefined' && Module.calledRun ? Module.fortvaleState() : null;
    } catch {
      return null;
    }
  });
}

/** Polls the state until `accept(state)` holds; throws with the last state after `timeoutMs`. */
export async function waitForState(page, accept, what, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  let state = null;
  while (Date.now() < deadline) {
    state = await gameState(page);
    if (state && accept(state)) return state;
    await page.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(state)?.slice(0, 600)}` +
                  `\npage errors: ${page.errors.join('\n')}\nconsole:\n${page.consoleLines.slice(-20).join('\n')}`);
}

/** Waits until `frames` more engine frames have run. */
export async function waitFrames(page, frames) {
  const start = (await gameState(page)).frame;
  return waitForState(page, (s) => s.frame >= start + frames, `${frames} frames`);
}

/** Where the design area sits on the page: the canvas fills the page and the picture keeps its
 *  5:3 shape in it, scaled evenly and centred, with bars on the rest. */
export function designArea(page) {
  const { width, height } = page.viewportSize();
  const scale = Math.min(width / DESIGN.width, height / DESIGN.height);
  return { left: (width - DESIGN.width * scale) / 2, top: (height - DESIGN.height * scale) / 2, scale };
}

/** The page point of a design point (origin bottom left), through the bars. */
export function pagePoint(page, x, y) {
  const { left, top, scale } = designArea(page);
  return { x: left + x * scale, y: top + (DESIGN.height - y) * scale };
}

export async function clickDesign(page, x, y) {
  const point = pagePoint(page, x, y);
  await page.mouse.click(point.x, point.y);
}

export async function tapDesign(page, x, y) {
  const point = pagePoint(page, x, y);
  await page.touchscreen.tap(point.x, point.y);
}

/** Colour figures of a PNG, decoded by the browser: share of pixels matching each predicate. */
export function pixelShares(page, png, predicates) {
  return page.evaluate(async ({ base64, sources }) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const tests = sources.map((source) => new Function('r', 'g', 'b', `return ${source};`));
    const counts = tests.map(() => 0);
    for (let i = 0; i < pixels.length; i += 4)
      tests.forEach((test, k) => { if (test(pixels[i], pixels[i + 1], pixels[i + 2])) counts[k]++; });
    return counts.map((count) => count / (pixels.length / 4));
  }, { base64: png.toString('base64'), sources: predicates });
}
