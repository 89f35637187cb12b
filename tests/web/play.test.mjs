// Plays the browser build in headless Chromium: the title screen, the way into stage 1 with clicks
// and keys, touches, the canvas following the window, and a setting that survives a reload.
// Screenshots and the page's timings go to <build>/web-report/.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import {
  BUILD_DIR, clickDesign, gameState, launchBrowser, openPage, pixelShares, serve, tapDesign, waitForState,
  waitFrames,
} from './support.mjs';

const REPORT_DIR = join(BUILD_DIR, 'web-report');
// Design points of what the tests press (origin bottom left, 800 x 480).
const PLAY_GAME = { x: 410, y: 212 };  // "Play Game" on the title, once its slide has ended
const PLAY_NOW = { x: 400, y: 144 };   // "Play Now" on the stage selection
// The title's slide and the fade into the battle, in frames, with some margin.
const MENU_SETTLED_FRAMES = 150;
const FADE_FRAMES = 150;
// A wide window: the design area keeps its shape with bars left and right, so every point below
// goes through the bars.
const WIDE = { width: 1000, height: 500 };

let server;
let browser;
const report = {};

before(async () => {
  await mkdir(REPORT_DIR, { recursive: true });
  server = await serve(BUILD_DIR);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  await writeFile(join(REPORT_DIR, 'timings.json'), JSON.stringify(report, null, 2) + '\n');
});

async function openTitle(context) {
  const page = await openPage(context);
  const started = Date.now();
  await page.goto(server.url);
  const menu = await waitForState(page, (s) => s.scene === 'MainMenuScene', 'the title screen');
  const toMenuMs = Date.now() - started;
  await waitFrames(page, MENU_SETTLED_FRAMES);
  return { page, toMenuMs, menuFrame: menu.frame };
}

async function enterStageOne(page) {
  await clickDesign(page, PLAY_GAME.x, PLAY_GAME.y);
  await waitForState(page, (s) => s.scene === 'LevelScene', 'the stage selection');
  await clickDesign(page, PLAY_NOW.x, PLAY_NOW.y);
  const battle = await waitForState(page, (s) => s.scene === 'GameScene' && s.battle && s.battle.player,
                                    'the battle of stage 1');
  await waitFrames(page, FADE_FRAMES);
  return battle;
}

test('the title screen comes up with the logo drawn', async () => {
  const context = await browser.newContext({ viewport: WIDE });
  const { page, toMenuMs } = await openTitle(context);
  report.timeToMenuMs = toMenuMs;
  report.runtimeReadyMs = Math.round(await page.evaluate(() => Module.fortvaleStartedAt));
  const state = await gameState(page);
  assert.equal(state.game.level, 1);
  const shot = await page.screenshot({ path: join(REPORT_DIR, 'menu.png') });
  // The logo's gold and the black background; a blank or unscaled canvas has neither share.
  const [gold, black] = await pixelShares(page, shot, ['r > 200 && g > 150 && b < 90', 'r + g + b < 30']);
  assert.ok(gold > 0.004, `gold share ${gold}`);
  assert.ok(black > 0.5, `black share ${black}`);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height, ratio: devicePixelRatio };
  });
  assert.deepEqual([canvas.width, canvas.height], [WIDE.width * canvas.ratio, WIDE.height * canvas.ratio]);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('clicks and keys play from the title into stage 1', async () => {
  const context = await browser.newContext({ viewport: WIDE });
  const { page } = await openTitle(context);
  const battle = await enterStageOne(page);
  assert.equal(battle.battle.stage, 1);
  assert.equal(battle.game.level, 1);

  // Arrow up holds the pad up: the tank turns north and drives.
  const before = (await gameState(page)).battle.player;
  await page.keyboard.down('ArrowUp');
  await waitFrames(page, 45);
  await page.keyboard.up('ArrowUp');
  const moved = (await gameState(page)).battle.player;
  assert.equal(moved.rotation, 0);
  assert.ok(moved.y > before.y, `player y ${before.y} -> ${moved.y}`);

  // Space fires: a bullet of the player's flies.
  await page.keyboard.press('Space');
  await waitForState(page, (s) => s.battle.bullets.some((bullet) => bullet.player), "the player's bullet");

  const shot = await page.screenshot({ path: join(REPORT_DIR, 'battle.png') });
  const [black] = await pixelShares(page, shot, ['r + g + b < 30']);
  assert.ok(black < 0.9, `the battlefield is drawn (black share ${black})`);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a tap on the canvas is a touch, and the canvas follows the window', async () => {
  const context = await browser.newContext({ viewport: WIDE, hasTouch: true });
  const { page } = await openTitle(context);
  await tapDesign(page, PLAY_GAME.x, PLAY_GAME.y);
  await waitForState(page, (s) => s.scene === 'LevelScene', 'the stage selection after a tap');

  // A tall window: the drawing buffer follows and the design area sits between bars above and below.
  await page.setViewportSize({ width: 480, height: 640 });
  await page.waitForFunction(() => document.getElementById('canvas').width === 480 * devicePixelRatio);
  await waitFrames(page, 5);
  await tapDesign(page, PLAY_NOW.x, PLAY_NOW.y);
  await waitForState(page, (s) => s.scene === 'GameScene', 'the battle after a tap in the resized window');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the sound switch survives a reload', async () => {
  const context = await browser.newContext({ viewport: WIDE });
  const { page } = await openTitle(context);
  assert.equal((await gameState(page)).defaults.sound, undefined, 'a fresh browser has no stored settings');
  await enterStageOne(page);

  await page.keyboard.press('m');
  const off = await waitForState(page, (s) => s.defaults.sound === false, 'the sound switched off');
  assert.equal(off.battle.soundOn, false);
  // The copy into IndexedDB is asynchronous: wait for it, as a player's browser would finish it.
  await page.waitForFunction(() => {
    const storage = Module.fortvaleStorage;
    return storage && storage.syncs > 0 && !storage.running && !storage.again;
  });
  assert.equal(await page.evaluate(() => Module.fortvaleStorage.errors), 0);

  // What IndexedDB holds, read without the game: the settings file with the switch off.
  const stored = await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/persistent');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const files = {};
      const cursor = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onerror = () => reject(cursor.error);
      cursor.onsuccess = () => {
        const entry = cursor.result;
        if (!entry) return resolve(files);
        if (entry.value.contents) files[entry.key] = new TextDecoder().decode(entry.value.contents);
        entry.continue();
      };
    };
  }));
  const settings = Object.entries(stored).filter(([, text]) => text.includes('sound'));
  assert.equal(settings.length, 1, `stored files: ${Object.keys(stored).join(', ')}`);
  assert.match(settings[0][1], /sound[\s\S]*false/);

  await page.reload();
  const reloaded = await waitForState(page, (s) => s.scene === 'MainMenuScene', 'the title after the reload');
  assert.equal(reloaded.defaults.sound, false);
  assert.deepEqual(page.errors, []);
  await context.close();
});
