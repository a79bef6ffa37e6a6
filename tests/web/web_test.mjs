// The browser build in headless chromium: the page's screen against the native program's, real
// pointer clicks and touch taps, the settings kept across a reload, the idle cost, the runtime's
// generator against the desktop's numbers, the scale at common window sizes, installing and
// playing offline, a new build replacing the cached one, the ended game, a failed load, a
// hidden page's silence, and online play against the native program, the page as guest and as host.
// Usage: node web_test.mjs [SITE_FOLDER]   (default: build-web/site); prints the measured figures.
// GLISSARA_WEB_SHOTS=DIR keeps a screenshot of the page at each window size in DIR;
// GLISSARA_WEB_ONLY=PATTERN runs only the checks whose names match it.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const site = path.resolve(process.argv[2] || path.join(repo, 'build-web/site'));
const expectedDir = path.join(repo, 'tests/regress/screens/expected');

// ---- the site, served on a loopback port ---------------------------------------------------------

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json' };
const fetched = [];  // every address any page asked for
// Serves root on a loopback port; the names in missing answer 404, those in extra are files from
// elsewhere. server.paths lists what was asked.
function serve(root = site, { missing = [], extra = {} } = {}) {
  const server = http.createServer((req, res) => {
    server.paths.push(req.url);
    const url = new URL(req.url, 'http://localhost');
    const file = extra[url.pathname] || path.join(root, url.pathname === '/' ? 'index.html' : path.normalize(url.pathname));
    if (extra[url.pathname]) return res.writeHead(200).end(fs.readFileSync(file));
    if (!file.startsWith(root)) return res.writeHead(403).end();
    if (missing.includes(path.basename(file))) return res.writeHead(404).end();
    fs.readFile(file, (err, data) => {
      if (err) return res.writeHead(404).end();
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' }).end(data);
    });
  });
  server.paths = [];
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
const own = [];  // the addresses of the site's servers (and its folder on disk)
const address = (server) => {
  const at = `http://127.0.0.1:${server.address().port}/`;
  if (!own.includes(at)) own.push(at);
  return at;
};

function findChromium() {
  if (process.env.GLISSARA_CHROMIUM) return process.env.GLISSARA_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (set GLISSARA_CHROMIUM)');
}

async function launch(profile) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir: profile });
}

// ---- screens -------------------------------------------------------------------------------------

function expected(name) {
  const png = PNG.sync.read(fs.readFileSync(path.join(expectedDir, name)));
  assert.equal(png.width, 240);
  assert.equal(png.height, 320);
  return png.data;
}

async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 240, 320).data;
    let s = '';
    for (let i = 0; i < data.length; i += 8192) s += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    return btoa(s);
  });
  return Buffer.from(base64, 'base64');
}

// The pixels (index y * 240 + x) where two RGBA screens differ.
function differing(a, b) {
  const out = [];
  for (let i = 0; i < 240 * 320; i++) {
    const o = i * 4;
    if (a[o] !== b[o] || a[o + 1] !== b[o + 1] || a[o + 2] !== b[o + 2]) out.push(i);
  }
  return out;
}

// Polls the canvas until it equals the expected screen outside the mask; returns the time taken.
async function waitForScreen(page, want, { timeout = 15000, mask = new Set(), label = '' } = {}) {
  const start = Date.now();
  let last = [];
  while (Date.now() - start < timeout) {
    last = differing(await canvasPixels(page), want).filter((i) => !mask.has(i));
    if (last.length === 0) return Date.now() - start;
    await sleep(50);
  }
  const where = last.slice(0, 5).map((i) => `(${i % 240},${Math.floor(i / 240)})`).join(' ');
  throw new Error(`${label}: the canvas never showed the expected screen: ${last.length} pixels differ, ${where}`);
}

// The canvas keeps changing (an animation runs) or not, over the given time.
async function changesWithin(page, from, ms) {
  const start = Date.now();
  while (Date.now() - start < ms) {
    if (differing(await canvasPixels(page), from).length > 0) return true;
    await sleep(100);
  }
  return false;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- input on the scaled canvas ------------------------------------------------------------------

async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + ((x + 0.5) * r.width) / 240, y: r.top + ((y + 0.5) * r.height) / 320 };
}

async function click(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await sleep(100);
  await page.mouse.up();
}

async function tap(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
}


// The page's message line, and the wait for it to read something matching pattern.
const messageText = (page) => page.evaluate(() => document.getElementById('message')?.textContent || '');
async function waitForMessage(page, pattern, timeout = 15000) {
  const start = Date.now();
  let text = '';
  while (Date.now() - start < timeout) {
    text = await messageText(page);
    if (pattern.test(text)) return text;
    await sleep(100);
  }
  throw new Error(`the page's message never matched ${pattern}: it reads "${text}"`);
}

// The page's offline copy is in place: its worker controls it and has cached one build.
async function waitForOfflineCopy(page, timeout = 20000) {
  const start = Date.now();
  for (;;) {
    const state = await page.evaluate(async () => ({
      controlled: !!navigator.serviceWorker?.controller,
      caches: (await caches.keys()).filter((n) => n.startsWith('glissara-')),
    }));
    if (state.controlled && state.caches.length === 1) return state.caches[0];
    if (Date.now() - start > timeout) throw new Error(`no offline copy: ${JSON.stringify(state)}`);
    await sleep(200);
  }
}

// What a page asked a server for: the browser's own check for a new worker (sw.js) goes past the
// network emulation, and is no file of the page.
const pageRequests = (paths) => paths.filter((p) => p !== '/sw.js');

// The network cut for the page and for the site's worker (CDP network emulation).
async function goOffline(browser, page) {
  const conditions = { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 };
  const sessions = [await page.createCDPSession()];
  for (const target of browser.targets().filter((t) => t.type() === 'service_worker')) sessions.push(await target.createCDPSession());
  for (const cdp of sessions) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', conditions);
  }
}

// How the page lays itself out: the screen's scale in device pixels, where the hint, the message
// and the full-screen button are, and whether anything leaves the window.
const layoutOf = (page) => page.evaluate(() => {
  const box = (id) => {
    const e = document.getElementById(id);
    if (!e || e.hidden || getComputedStyle(e).display === 'none') return null;
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  return {
    ratio: devicePixelRatio, width: innerWidth, height: innerHeight,
    screen: box('screen'), hint: box('controls'), button: box('fullscreen'),
    hintText: document.getElementById('controls').textContent,
    scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth,
  };
});
// A screenshot of the page in GLISSARA_WEB_SHOTS, when it is set, to be looked at.
async function keepShot(page, name) {
  const shots = process.env.GLISSARA_WEB_SHOTS;
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}
const overlaps = (a, b) => a && b && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// ---- the run -------------------------------------------------------------------------------------

const results = [];
// GLISSARA_WEB_ONLY=PATTERN runs only the checks whose names match it.
const only = process.env.GLISSARA_WEB_ONLY ? new RegExp(process.env.GLISSARA_WEB_ONLY) : null;
async function check(name, body) {
  if (only && !only.test(name)) return;
  try {
    await body();
    results.push([name, true]);
    console.log(`ok    ${name}`);
  } catch (err) {
    results.push([name, false]);
    console.log(`FAIL  ${name}\n      ${err.stack || err}`);
  }
}

// Opens the page in a fresh tab of the browser, listening for console errors and exceptions.
async function open(browser, url, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') page.problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => page.problems.push(`exception: ${e.message}`));
  page.on('requestfailed', (r) => page.problems.push(`request failed: ${r.url()}`));
  page.on('request', (r) => fetched.push(r.url()));
  const started = Date.now();
  await page.goto(url);
  page.started = started;
  return page;
}

const titleMenu = expected('title-menu.png');
const server = await serve();
const url = address(server);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'glissara-chromium-'));
const browser = await launch(profile);
const figures = {};
// A phone-sized window: the page scales the screen by a whole number that is not 1.
const phone = { width: 412, height: 860, deviceScaleFactor: 2, hasTouch: true, isMobile: false };

try {
  await check('the page loads without errors and shows the title as the native program does', async () => {
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    figures.loadToTitleMs = Date.now() - page.started;
    // Steady: still the same screen a second later.
    await sleep(1000);
    await waitForScreen(page, titleMenu, { timeout: 100, label: 'title a second later' });
    assert.deepEqual(page.problems, []);
    const css = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return { w: c.getBoundingClientRect().width, h: c.getBoundingClientRect().height, r: getComputedStyle(c).imageRendering,
        scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth };
    });
    // A whole number of device pixels per screen pixel: 3 at this window's width and ratio.
    assert.equal((css.w * phone.deviceScaleFactor) / 240, 3, `canvas ${css.w} CSS pixels wide`);
    assert.equal(css.h / 320, css.w / 240);
    assert.equal(css.r, 'pixelated');
    assert.equal(css.scrolls, false, 'the page does not scroll');
    await page.close();
  });

  await check('sound starts with the first touch and plays the mixer\'s blocks at 11025 Hz', async () => {
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    const before = await page.evaluate(() => [GlissaraPage.audioState(), GlissaraPage.samplesPlayed,
      document.getElementById('message')?.textContent || '']);
    assert.deepEqual(before, ['none', 0, ''], 'silent and with no message before any gesture');
    await tap(page, 5, 5);  // a touch on the title's sky, which does nothing in the game
    await sleep(500);
    const a = await page.evaluate(() => [GlissaraPage.audioState(), GlissaraPage.samplesPlayed, performance.now()]);
    assert.equal(a[0], 'running');
    await sleep(3000);
    const b = await page.evaluate(() => [GlissaraPage.samplesPlayed, performance.now()]);
    const rate = ((b[0] - a[1]) * 1000) / (b[1] - a[2]);
    figures.audioSamplesPerSecond = Math.round(rate);
    assert.ok(Math.abs(rate - 11025) < 11025 * 0.1, `${rate.toFixed(0)} samples a second reached the device`);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  await check('mouse clicks and touch taps on the scaled canvas drive the menus', async () => {
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    // TRAINING by mouse, the back button by touch.
    await click(page, 211, 97);
    await waitForScreen(page, expected('training_menu-menu.png'), { label: 'training menu' });
    await tap(page, 170, 272);
    await waitForScreen(page, titleMenu, { label: 'title after back' });
    // VERSUS CPU by touch opens its set-up.
    await tap(page, 205, 114);
    await waitForScreen(page, expected('versus_setup-dialog.png'), { label: 'versus set-up' });
    // More ends twice by touch, the Red team by mouse.
    await tap(page, 102, 87);
    await sleep(250);
    await tap(page, 102, 87);
    await sleep(250);
    await click(page, 210, 108);
    await waitForScreen(page, expected('versus_setup-nine-ends-red.png'), { label: 'nine ends, red' });
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  await check("a lesson starts and its demonstration takes over", async () => {
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    await tap(page, 211, 97);
    await waitForScreen(page, expected('training_menu-menu.png'), { label: 'training menu' });
    await click(page, 60, 110);
    const match = expected('training_lesson-match.png');
    await waitForScreen(page, match, { label: 'the lesson\'s shot panel' });
    assert.ok(await changesWithin(page, match, 15000), 'the demonstration moves on from the shot panel by itself');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  await check('the effects switch survives a reload (IndexedDB)', async () => {
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    const off = expected('switches-effects-off.png');
    await click(page, 100, 130);
    await waitForScreen(page, off, { label: 'effects off' });
    await sleep(500);
    await page.reload();
    await waitForScreen(page, off, { timeout: 20000, label: 'effects still off after the reload' });
    // And back on, which must be kept as well.
    await tap(page, 100, 130);
    await waitForScreen(page, titleMenu, { label: 'effects on' });
    await sleep(500);
    await page.reload();
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'effects on after the second reload' });
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  await check('the idle title costs at most 2% of a core, waking once a 51 ms tick', async () => {
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    await sleep(1000);
    // The program's yields are its only timers: each firing is the end of one of its waits.
    await page.evaluate(() => {
      window.glissaraWakes = [];
      const later = window.setTimeout;
      window.setTimeout = (f, ms) => later(() => { window.glissaraWakes.push(performance.now()); f(); }, ms);
    });
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable', { timeDomain: 'timeTicks' });
    const metric = (m, name) => m.metrics.find((x) => x.name === name).value;
    const a = await cdp.send('Performance.getMetrics');
    await sleep(10000);
    const b = await cdp.send('Performance.getMetrics');
    const wall = metric(b, 'Timestamp') - metric(a, 'Timestamp');
    const share = (name) => (metric(b, name) - metric(a, name)) / wall;
    figures.idleTaskPercent = +(share('TaskDuration') * 100).toFixed(2);
    figures.idleScriptPercent = +(share('ScriptDuration') * 100).toFixed(2);
    figures.idleThreadCpuPercent = +(share('ThreadTime') * 100).toFixed(2);
    const wakes = await page.evaluate(() => window.glissaraWakes);
    const gaps = wakes.slice(1).map((t, i) => t - wakes[i]).sort((x, y) => x - y);
    figures.idleWakesPerSecond = +(wakes.length / wall).toFixed(1);
    figures.tickGapMedianMs = +gaps[gaps.length >> 1].toFixed(1);
    figures.tickGapsWithin3MsOf51 = `${gaps.filter((g) => Math.abs(g - 51) <= 3).length}/${gaps.length}`;
    assert.ok(share('TaskDuration') <= 0.02, `idle title: ${figures.idleTaskPercent}% of wall time in tasks`);
    assert.ok(share('ScriptDuration') <= 0.02, `idle title: ${figures.idleScriptPercent}% of wall time in script`);
    assert.ok(Math.abs(figures.tickGapMedianMs - 51) <= 3, `the program wakes every ${figures.tickGapMedianMs} ms`);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  await check("the browser's generator gives the desktop's numbers", async () => {
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    // The desktop C library's (glibc's) values: the first four draws after srand(seed) and the 401st.
    const desktop = [
      [0, [1804289383, 846930886, 1681692777, 1714636915], 255789528],
      [1, [1804289383, 846930886, 1681692777, 1714636915], 255789528],
      [50000, [2071552491, 568002587, 800151943, 820522180], 947889332],
      [2147483647, [1065668062, 2142264300, 1066566375, 1064012770], 438288268],
      [2147483648, [1336741213, 1210407648, 1447044896, 337392383], 1889013214],
      [4294967295, [254925627, 1205188300, 366127624, 1401405153], 179817834],
    ];
    for (const [seed, first, draw401] of desktop) {
      const got = await page.evaluate((s) => GlissaraPage.randomDraws(s, 401), seed);
      assert.deepEqual(got.slice(0, 4), first, `seed ${seed}`);
      assert.equal(got[400], draw401, `seed ${seed}, the 401st draw`);
    }
    const digits = (await page.evaluate(() => GlissaraPage.randomDraws(50000, 6))).map((v) => v % 10);
    assert.deepEqual(digits, [1, 7, 3, 0, 2, 5], "seed 50000, % 10 (the browser's C library gives 0 0 7 8 4 6)");
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  // The computer's turn: the web build's chooser against the desktop's (glissara-sim choose) on the
  // same layouts and clocks, every value bit for bit, at every level.
  await check("the browser's computer chooses the desktop's shot for the same position and clock", async () => {
    const sim = process.env.GLISSARA_SIM || path.join(repo, 'build-test/glissara-sim');
    assert.ok(fs.existsSync(sim), `no native glissara-sim at ${sim} (build build-test first, or set GLISSARA_SIM)`);
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    const layouts = [
      { deliveryIndex: 0, humanTeam: 1, stones: [] },
      { deliveryIndex: 3, humanTeam: 0, stones: [{ slot: 0, team: 1, x: 119, y: 1742 }, { slot: 1, team: 0, x: 100.5, y: 1600 },
        { slot: 2, team: 1, x: 140, y: 1790 }] },
      { deliveryIndex: 14, humanTeam: 1, stones: [{ slot: 0, team: 0, x: 119, y: 1730 }, { slot: 1, team: 1, x: 104, y: 1752 },
        { slot: 2, team: 0, x: 130, y: 1610 }, { slot: 3, team: 1, x: 150, y: 1780 }, { slot: 5, team: 1, x: 90, y: 1700 },
        { slot: 8, team: 0, x: 119, y: 1800 }, { slot: 11, team: 1, x: 125, y: 1690 }] },
    ];
    const levels = ['EASY', 'NORMAL', 'HARD'];
    let compared = 0;
    for (const layout of layouts) {
      for (const clock of [60000, 123457, 2147480000]) {
        for (let level = 0; level < 3; level++) {
          if (level === 2 && clock !== 123457) continue;  // HARD searches: one clock a layout
          const input = { ...layout, clock, level: levels[level] };
          const native = JSON.parse(execFileSync(sim, ['choose'], { input: JSON.stringify(input) }).toString());
          const got = await page.evaluate((l, c, d, h, s) => GlissaraPage.computerChoice(l, c, d, h, s),
            level, clock, layout.deliveryIndex, layout.humanTeam, layout.stones);
          assert.ok(got, `the page refused ${JSON.stringify(input)}`);
          const want = [native.aimX, native.aimY, native.spin, native.power, native.sweepMode, native.sweeperOneOn,
            native.sweeperTwoOn, native.sweepStrength, native.sweepBoost, native.sweepDrift].map(Math.fround);
          assert.deepEqual(got, want, `${levels[level]} at clock ${clock}, delivery ${layout.deliveryIndex + 1}`);
          compared++;
        }
      }
    }
    figures.computerChoicesCompared = compared;
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  // The game's own draws: a match saved in the page noises every integer field with five digits
  // drawn after seeding with the clock, so its noise must be, float for float, the generator's for
  // one clock time of the run. The browser's C library's generator matches no seed at all.
  await check('a match saved in the page carries the noise the generator draws for a clock of the run', async () => {
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    await tap(page, 205, 114);
    await waitForScreen(page, expected('versus_setup-dialog.png'), { label: 'versus set-up' });
    await tap(page, 200, 152);  // OK: the first-team draw, then the match
    // Held Tab fast-forwards a first stone of the computer's (the clock runs four times as fast).
    await page.keyboard.down('Tab');
    const setUp = expected('versus_setup-match.png');
    const outsidePanel = new Set();
    for (let i = 0; i < 240 * 320; i++) if (i < 186 * 240 || i >= 256 * 240) outsidePanel.add(i);
    const findSave = () => page.evaluate(() => {
      const walk = (dir) => {
        for (const name of FS.readdir(dir)) {
          if (name === '.' || name === '..') continue;
          const at = `${dir === '/' ? '' : dir}/${name}`;
          if (name === 'save.csd') return at;
          if (FS.isDir(FS.stat(at).mode) && !at.startsWith('/proc') && !at.startsWith('/dev')) {
            const inside = walk(at);
            if (inside) return inside;
          }
        }
        return null;
      };
      const at = walk('/');
      return at && Array.from(FS.readFile(at));
    });
    let bytes = null;
    for (let attempt = 0; attempt < 5 && !bytes; attempt++) {
      // The player's set-up panel, then MENU and its SAVE item.
      await waitForScreen(page, setUp, { timeout: 90000, mask: outsidePanel, label: 'the set-up panel' });
      await tap(page, 200, 228);
      await sleep(500);
      await tap(page, 119, 191);
      for (let wait = 0; wait < 20 && !bytes; wait++) {
        await sleep(100);
        bytes = await findSave();
      }
    }
    await page.keyboard.up('Tab');
    assert.ok(bytes, 'no save.csd after five tries of MENU and SAVE');
    assert.equal(bytes.length, 440);
    // No clock time of the run passes four times the wall time since the page opened.
    const bound = 4 * (Date.now() - page.started) + 1000;
    const seeds = await page.evaluate((bytes, bound) => {
      const file = new DataView(new Uint8Array(bytes).buffer);
      // The noised fields in the writer's order: the date, the four counters, the in-play flags, the teams.
      const fields = [];
      for (let i = 0; i < 26; i++) fields.push(i);
      for (let i = 74; i < 90; i++) fields.push(i);
      const weights = [0.1, 0.01, 0.001, 0.0001, 0.00001].map(Math.fround);
      const largestBelow = (v) => {
        const f = new DataView(new ArrayBuffer(4));
        f.setFloat32(0, v);
        f.setUint32(0, f.getUint32(0) - 1);
        return f.getFloat32(0);
      };
      // The writer's float arithmetic, step by step in single precision.
      const noised = (value, draws, at) => {
        let fraction = 0;
        for (let k = 0; k < 5; k++) fraction = Math.fround(fraction + Math.fround((draws[at + k] % 10) * weights[k]));
        const n = Math.fround(value + fraction);
        return Math.trunc(n) === value ? n : largestBelow(value + 1);
      };
      const agrees = (draws, count) => {
        for (let j = 0; j < count; j++) {
          const stored = file.getFloat32(4 * fields[j], true);
          if (noised(Math.trunc(stored), draws, 5 * j) !== stored) return false;
        }
        return true;
      };
      const found = [];
      for (let seed = 0; seed <= bound; seed++) {
        if (agrees(GlissaraPage.randomDraws(seed, 5), 1) && agrees(GlissaraPage.randomDraws(seed, 5 * fields.length), fields.length))
          found.push(seed);
      }
      return found;
    }, bytes, bound);
    assert.ok(seeds.length > 0, `the saved noise is the generator's for no clock time from 0 to ${bound}`);
    figures.saveClockMs = seeds[seeds.length - 1];
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  // The scale at common window sizes: the largest whole scale, or the largest fractional one when
  // the whole one fills less than three quarters of the limiting side; the hint never costs a step.
  await check('the screen fills the window at common sizes', async () => {
    const keys = /Tab held: fast-forward/, touch = /^Touch the screen/;
    const sizes = [
      // window, device pixels, touch, the scale, the hint
      { name: 'laptop-1366x657', width: 1366, height: 657, ratio: 1, touch: false, scale: 2, hint: keys },
      { name: 'desktop-1280x800', width: 1280, height: 800, ratio: 1, touch: false, scale: 2, hint: keys },
      { name: 'phone-390x844', width: 390, height: 844, ratio: 3, touch: true, scale: 4, hint: touch },
      { name: 'phone-844x390', width: 844, height: 390, ratio: 3, touch: true, scale: 3, hint: touch },
      // The whole scale, 1, would fill 52% of the width: the fractional one fills it all.
      { name: 'small-460x620', width: 460, height: 620, ratio: 1, touch: false, scale: 460 / 240, hint: keys },
    ];
    const seen = [];
    for (const size of sizes) {
      const page = await open(browser, url, { width: size.width, height: size.height, deviceScaleFactor: size.ratio,
        hasTouch: size.touch, isMobile: size.touch });
      await waitForScreen(page, titleMenu, { timeout: 20000, label: `title at ${size.name}` });
      const layout = await layoutOf(page);
      await keepShot(page, size.name);
      await page.close();
      seen.push({ size, layout, scale: +((layout.screen.width * layout.ratio) / 240).toFixed(3) });
    }
    figures.scales = Object.fromEntries(seen.map((s) => [s.size.name, s.scale]));
    for (const { size, layout, scale } of seen) {
      const at = `at ${size.name}`;
      assert.ok(Math.abs(scale - size.scale) < 1 / 240, `${at}: scale ${scale}, not ${size.scale}`);
      assert.ok(Math.abs(layout.screen.height / layout.screen.width - 4 / 3) < 0.01, `${at}: the screen keeps its shape`);
      assert.ok(layout.screen.left >= 0 && layout.screen.top >= 0 && layout.screen.right <= size.width + 0.01 &&
        layout.screen.bottom <= size.height + 0.01, `${at}: the screen lies inside the window`);
      assert.ok(Math.abs(layout.screen.left + layout.screen.right - size.width) <= 1, `${at}: centred across`);
      assert.ok(Math.abs(layout.screen.top + layout.screen.bottom - size.height) <= 1, `${at}: centred down`);
      assert.equal(layout.scrolls, false, `${at}: the page does not scroll`);
      assert.match(layout.hintText, size.hint, `${at}: the hint`);
      assert.ok(!overlaps(layout.hint, layout.screen), `${at}: the hint covers the screen`);
      assert.ok(!overlaps(layout.button, layout.screen), `${at}: the full-screen button covers the screen`);
      assert.equal(!!layout.button, size.touch, `${at}: a full-screen button on touch screens only`);
    }
  });

  await check("on a phone the corner button enters full screen, and the game sees no touch of it", async () => {
    const page = await open(browser, url, { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    const { button } = await layoutOf(page);
    assert.ok(button, 'no full-screen button');
    await page.touchscreen.tap((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    const start = Date.now();
    while (!(await page.evaluate(() => !!document.fullscreenElement)) && Date.now() - start < 5000) await sleep(100);
    assert.ok(await page.evaluate(() => !!document.fullscreenElement), 'not in full screen');
    await sleep(300);
    assert.equal((await layoutOf(page)).button, null, 'the button stays in full screen');
    await waitForScreen(page, titleMenu, { timeout: 100, label: 'the title after the tap' });
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  await check('the site is installable, and once visited it starts with no network', async () => {
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    const cdp = await page.createCDPSession();
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, [], 'the manifest parses');
    const parsed = JSON.parse(manifest.data);
    assert.deepEqual(parsed.icons.map((i) => i.sizes).filter((s) => s === '192x192' || s === '512x512'), ['192x192', '512x512']);
    await waitForOfflineCopy(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], "chromium's installability check");
    const touchIcon = await page.evaluate(() => document.querySelector('link[rel="apple-touch-icon"]')?.href);
    assert.ok(touchIcon, 'an apple-touch-icon');
    await goOffline(browser, page);
    const served = server.paths.length;
    const started = Date.now();
    await page.reload();
    // The first frame the program draws (the logo), then the title after the logo's own time.
    while (!(await canvasPixels(page)).some((v, i) => i % 4 !== 3 && v !== 0) && Date.now() - started < 20000) await sleep(20);
    figures.offlineReloadToFirstFrameMs = Date.now() - started;
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title offline' });
    figures.offlineReloadToTitleMs = Date.now() - started;
    assert.deepEqual(pageRequests(server.paths.slice(served)), [], 'the offline reload reached the server');
    await page.close();
  });

  await check("a new build's files replace the cached ones, with nothing of the old build left", async () => {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'glissara-site-'));
    fs.cpSync(site, copy, { recursive: true });
    const updates = await serve(copy);
    const at = address(updates);
    const ownProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'glissara-chromium-'));
    const fresh = await launch(ownProfile);
    try {
      const page = await open(fresh, at, phone);
      await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title, first build' });
      const first = await waitForOfflineCopy(page);
      // The next build: another page, another program text, and its worker's new version.
      const mark = '<meta name="glissara-build" content="next">';
      fs.writeFileSync(path.join(copy, 'index.html'), fs.readFileSync(path.join(copy, 'index.html'), 'utf8').replace('<title>', `${mark}\n<title>`));
      fs.appendFileSync(path.join(copy, 'glissara.js'), '\n// the next build\n');
      const worker = fs.readFileSync(path.join(copy, 'sw.js'), 'utf8');
      const version = /const version = '([0-9a-f]+)'/.exec(worker)[1];
      fs.writeFileSync(path.join(copy, 'sw.js'), worker.replace(version, `${version}0next`));
      await page.reload();
      await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title, next build' });
      assert.ok(await page.$('meta[name="glissara-build"]'), 'the next visit shows the next build');
      const start = Date.now();
      let cached;
      do {
        await sleep(200);
        cached = await page.evaluate(async () => {
          const names = (await caches.keys()).filter((n) => n.startsWith('glissara-'));
          const files = {};
          for (const name of names) {
            const cache = await caches.open(name);
            for (const file of ['index.html', 'glissara.js']) files[`${name}/${file}`] = await (await cache.match(file))?.text();
          }
          return { names, files };
        });
      } while (cached.names.join() !== `glissara-${version}0next` && Date.now() - start < 20000);
      assert.notEqual(first, `glissara-${version}0next`);
      assert.deepEqual(cached.names, [`glissara-${version}0next`], 'only the next build is cached');
      for (const file of ['index.html', 'glissara.js'])
        assert.equal(cached.files[`glissara-${version}0next/${file}`], fs.readFileSync(path.join(copy, file), 'utf8'), `the cached ${file}`);
      // And offline, the next build is what starts.
      await goOffline(fresh, page);
      const served = updates.paths.length;
      await page.reload();
      await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title, next build offline' });
      assert.ok(await page.$('meta[name="glissara-build"]'), 'offline, the next build starts');
      assert.deepEqual(pageRequests(updates.paths.slice(served)), [], 'the offline reload reached the server');
      await page.close();
    } finally {
      await fresh.close();
      updates.close();
      fs.rmSync(ownProfile, { recursive: true, force: true });
      fs.rmSync(copy, { recursive: true, force: true });
    }
  });

  await check('QUIT says that the game has ended and closes the audio device', async () => {
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    await tap(page, 5, 5);  // the sky: sound starts, nothing else happens
    await sleep(500);
    assert.equal(await page.evaluate(() => GlissaraPage.audioState()), 'running');
    await tap(page, 16, 253);  // QUIT
    await waitForMessage(page, /^The game has ended\. Reload the page to play again\.$/);
    await keepShot(page, 'ended');
    assert.equal(await page.evaluate(() => GlissaraPage.audioState()), 'closed');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  // A site that cannot be played says which file failed and why, and how the site must be served.
  await check('a failed load names the file, the reason and that the files must be served over HTTP', async () => {
    const cases = [
      { missing: 'glissara.data', message: /glissara\.data: the server answered 404.*served over HTTP/ },
      { missing: 'glissara.wasm', message: /glissara\.wasm: the server answered 404.*served over HTTP/ },
      { missing: 'glissara.js', message: /glissara\.js could not be loaded.*served over HTTP/ },
      { file: true, message: /from a file on disk.*served over HTTP/ },
    ];
    for (const c of cases) {
      const broken = c.file ? null : await serve(site, { missing: [c.missing] });
      const at = c.file ? `file://${site}/index.html` : address(broken);
      if (c.file) own.push(`file://${site}/`);
      const page = await open(browser, at, phone);
      await waitForMessage(page, c.message, 10000).catch((e) => { throw new Error(`${c.missing || 'file://'}: ${e.message}`); });
      await keepShot(page, `failed-${c.missing || 'file'}`);
      await page.close();
      broken?.close();
    }
  });

  await check('a hidden page sends no samples to the audio device, and plays again when shown', async () => {
    const page = await open(browser, url, phone);
    await waitForScreen(page, titleMenu, { timeout: 20000, label: 'title' });
    await tap(page, 5, 5);
    await sleep(500);
    const samples = () => page.evaluate(() => [GlissaraPage.samplesPlayed, GlissaraPage.audioState(), document.visibilityState]);
    const playing = await samples();
    assert.deepEqual(playing.slice(1), ['running', 'visible']);
    const other = await browser.newPage();
    await other.bringToFront();
    await sleep(500);
    const hidden = await samples();
    await sleep(3000);
    const [afterHidden] = await samples();
    figures.hiddenSamplesPerSecond = Math.round((afterHidden - hidden[0]) / 3);
    assert.deepEqual(hidden.slice(1), ['suspended', 'hidden']);
    assert.equal(afterHidden, hidden[0], 'samples reached the device while the page was hidden');
    await page.bringToFront();
    await sleep(500);
    const shown = await samples();
    assert.deepEqual(shown.slice(1), ['running', 'visible']);
    await sleep(1000);
    const [afterShown] = await samples();
    assert.ok(afterShown - shown[0] > 5000, `only ${afterShown - shown[0]} samples in the second after the page came back`);
    await other.close();
    await page.close();
  });

  await check('a browser and the native program play online through the relay, the same stones after every delivery, and a reloaded tab takes its seat back; the page hosts with the ends chosen', async () => {
    const build = path.join(repo, 'build-test');
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'glissara-online-'));
    const children = [];
    // Every program started here ends with the check, whatever happens.
    const start = (program, args) => {
      const child = spawn(program, args, { detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
      child.seen = '';
      child.stdout.on('data', (d) => { child.seen += d; });
      child.stderr.on('data', () => {});
      children.push(child);
      return child;
    };
    const until = async (what, test, ms) => {
      for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) if (test()) return;
      throw new Error(`no ${what} within ${ms} ms`);
    };
    try {
      // The records both sides throw: a three-end match of two plain engines.
      const engine = `engine:python3 ${path.join(repo, 'tests/engines/faulty_engine.py')} plain web-online`;
      execFileSync(path.join(build, 'glissara-sim'), ['match', '--red', engine, '--blue', engine, '--ends', '3',
        '--seed', '5', '--match-log', path.join(work, 'script-{seed}.jsonl')]);
      const script = path.join(work, 'script-5.jsonl');
      const logged = (file) => fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split('\n').filter(Boolean)
        .map((l) => JSON.parse(l)).filter((l) => l.type === 'delivery').map((l) => `${l.end}/${l.delivery}/${l.team} ${l.digest}`) : [];
      const expected = logged(script);
      const relay = start(path.join(build, 'glissara-relay'), ['--port', '0', '--bind', '127.0.0.1', '--rate', '5000', '--burst', '5000']);
      await until('relay', () => /listening on 127\.0\.0\.1:\d+\n/.test(relay.seen), 10000);
      const relayUrl = `ws://127.0.0.1:${/:(\d+)\n/.exec(relay.seen)[1]}/ws`;
      own.push(relayUrl);
      fs.cpSync(path.join(build, 'gamedata'), path.join(work, 'host'), { recursive: true });
      const hostLog = path.join(work, 'host.jsonl');
      const host = start(path.join(build, 'Glissara'), ['--headless', '--virtual-clock', '--gamepath', path.join(work, 'host'),
        '--online', '--relay', relayUrl, '--online-shots', script, '--match-log', hostLog]);
      await until('room code', () => /--join (\S{11})/.test(host.seen), 30000);
      const code = /--join (\S{11})/.exec(host.seen)[1];
      const shotsServer = await serve(site, { extra: { '/script-5.jsonl': script } });
      const page = await open(browser, `${address(shotsServer)}?room=${code}&relay=${encodeURIComponent(relayUrl)}&shots=script-5.jsonl`,
        { width: 800, height: 700 });
      const deliveries = async (count) => {
        await page.mouse.click(400, 350);
        await page.keyboard.down('Tab');  // four times as fast
        await until(`${count} deliveries`, () => logged(hostLog).length >= count, 170000).catch(async (e) => {
          const said = await page.evaluate(() => [document.getElementById('online-status').textContent,
            document.getElementById('message').textContent]);
          throw new Error(`${e.message}: host said ${host.seen.slice(-600)}; the page said ${said.join(' / ')}; ${page.problems.join('; ')}`);
        });
        await page.keyboard.up('Tab');
      };
      // Two deliveries, then the tab is reloaded: the page takes its kept seat back from the
      // browser's storage, rebuilds the match from the room's history and plays on. Each delivery
      // is checked by both with the stones' digest: the native host would stop the match (and
      // write no more) at the first that differed.
      await deliveries(2);
      await page.reload();
      await deliveries(5);
      assert.deepEqual(logged(hostLog).slice(0, 5), expected.slice(0, 5));
      assert.match(host.seen, /waiting for the other player/);
      assert.ok(!/The match stops/.test(host.seen), host.seen);
      const line = await page.evaluate(() => document.getElementById('online-status').textContent);
      assert.match(line, /(other player|your turn).* \(you play Blue\)$/);
      assert.deepEqual(page.problems, []);
      await page.close();
      shotsServer.close();

      // Hosting from the page: Play a friend online opens the chooser of the ends beside or under
      // the screen, never over it. On a phone, by touch, Cancel closes it again.
      const chooserOf = (p) => p.evaluate(() => {
        const box = (id) => {
          const e = document.getElementById(id);
          if (e.hidden || e.closest('[hidden]')) return null;
          const r = e.getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        };
        return { chooser: box('online-chooser'), host: box('online-host'), screen: box('screen'), ends: document.getElementById('online-ends').value,
          focused: document.activeElement.id, width: innerWidth, height: innerHeight,
          scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth };
      });
      const centre = (b) => [(b.left + b.right) / 2, (b.top + b.bottom) / 2];
      const placed = (seen, at) => {
        assert.ok(seen.chooser, `${at}: no chooser`);
        assert.equal(seen.host, null, `${at}: the host button stays beside the chooser`);
        assert.ok(!overlaps(seen.chooser, seen.screen), `${at}: the chooser covers the screen`);
        assert.ok(seen.chooser.left >= 0 && seen.chooser.right <= seen.width && seen.chooser.bottom <= seen.height, `${at}: the chooser leaves the window`);
        assert.equal(seen.scrolls, false, `${at}: the page scrolls`);
        assert.equal(seen.ends, '7', `${at}: seven ends to begin with`);
      };
      const pageAt = `${url}?relay=${encodeURIComponent(relayUrl)}`;
      const onPhone = await open(browser, pageAt, { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
      await waitForScreen(onPhone, titleMenu, { timeout: 20000, label: 'title on a phone' });
      await onPhone.touchscreen.tap(...centre((await chooserOf(onPhone)).host));
      const phoneSeen = await chooserOf(onPhone);
      placed(phoneSeen, 'on a phone');
      const cancel = await onPhone.$eval('#online-cancel', (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; });
      assert.ok(cancel.bottom - cancel.top >= 36, `a finger's target, not ${cancel.bottom - cancel.top} px`);
      await keepShot(onPhone, 'online-chooser-phone');
      await onPhone.touchscreen.tap(...centre(cancel));
      const cancelled = await chooserOf(onPhone);
      assert.ok(cancelled.host && !cancelled.chooser, 'Cancel closes the chooser');
      assert.deepEqual(onPhone.problems, []);
      await onPhone.close();

      // On a desktop, by the mouse and then the keys, which the game does not see meanwhile:
      // Escape closes, the arrows choose 4 ends, Tab and Enter host.
      const onDesk = await open(browser, pageAt, { width: 1280, height: 800 });
      await waitForScreen(onDesk, titleMenu, { timeout: 20000, label: 'title on a desktop' });
      await onDesk.mouse.click(...centre((await chooserOf(onDesk)).host));
      placed(await chooserOf(onDesk), 'on a desktop');
      assert.equal((await chooserOf(onDesk)).focused, 'online-ends');
      // The keys the page queues for the game, as they are queued.
      await onDesk.evaluate(() => {
        window.gameKeys = [];
        GlissaraPage.events.push = function (...added) {
          window.gameKeys.push(...added.filter((e) => e[0] === 4).map((e) => e[1]));
          return Array.prototype.push.apply(this, added);
        };
      });
      const gameKeys = () => onDesk.evaluate(() => window.gameKeys.splice(0));
      await onDesk.keyboard.press('Escape');
      assert.ok(!(await chooserOf(onDesk)).chooser, 'Escape closes the chooser');
      await onDesk.keyboard.press('ArrowDown');
      assert.deepEqual(await gameKeys(), [0x28], 'the keys are the game\'s again once the chooser is closed');
      await onDesk.mouse.click(...centre((await chooserOf(onDesk)).host));
      for (let i = 0; i < 3; i++) await onDesk.keyboard.press('ArrowUp');
      assert.equal((await chooserOf(onDesk)).ends, '4');
      await keepShot(onDesk, 'online-chooser-desktop');
      await onDesk.keyboard.press('Tab');
      assert.equal((await chooserOf(onDesk)).focused, 'online-start');
      assert.deepEqual(await gameKeys(), [], 'the chooser\'s keys reached the game');
      await Promise.all([onDesk.waitForNavigation(), onDesk.keyboard.press('Enter')]);
      const hosted = new URL(onDesk.url()).searchParams;
      assert.deepEqual([hosted.get('online'), hosted.get('ends'), hosted.get('relay')], ['1', '4', relayUrl]);
      // The native program takes the other seat: the match it logs is the page's, of 4 ends.
      const linkOf = () => onDesk.evaluate(() => document.getElementById('online-link').textContent);
      let link = '';
      for (const end = Date.now() + 30000; !/\?room=/.test(link) && Date.now() < end; await sleep(100)) link = await linkOf();
      const room = /\?room=(\S{11})/.exec(link);
      assert.ok(room, `no room's link: ${link}`);
      // The friend's page goes to the host page's relay; the page speaks of the link, not of a
      // command, and says the colour the host plays.
      assert.equal(new URL(link).searchParams.get('relay'), relayUrl);
      const words = () => onDesk.evaluate(() => [document.getElementById('online-status').textContent,
        document.getElementById('message').textContent]);
      let said = await words();
      for (const end = Date.now() + 20000; !/Waiting for your friend/.test(said[0]) && Date.now() < end; await sleep(100)) said = await words();
      assert.equal(said[0], 'Waiting for your friend (you play Red): send them this link');
      assert.equal(said[1], `Online play: Room ${room[1]} is open: send your friend its link (you play Red)`);
      assert.ok(!said.some((w) => /--join|Glissara /.test(w)), said.join(' / '));
      // The host's page is the room's link now: reloaded, it would take its kept seat back.
      const hostPage = new URL(onDesk.url()).searchParams;
      assert.deepEqual([hostPage.get('room'), hostPage.get('online'), hostPage.get('ends'), hostPage.get('relay')], [room[1], null, null, relayUrl]);
      fs.cpSync(path.join(build, 'gamedata'), path.join(work, 'guest'), { recursive: true });
      const guestLog = path.join(work, 'guest.jsonl');
      const guest = start(path.join(build, 'Glissara'), ['--headless', '--virtual-clock', '--gamepath', path.join(work, 'guest'),
        '--join', room[1], '--relay', relayUrl, '--match-log', guestLog]);
      const setUp = () => fs.existsSync(guestLog) && fs.readFileSync(guestLog, 'utf8').split('\n').filter(Boolean)
        .map((l) => JSON.parse(l)).find((l) => l.type === 'setUp');
      await until('the joiner\'s match', () => setUp(), 30000).catch((e) => { throw new Error(`${e.message}: ${guest.seen}`); });
      assert.deepEqual([setUp().mode, setUp().ends], ['twoPlayer', 4]);
      // Reloaded, the host's page takes its seat back and shows the room's link and Copy again.
      await onDesk.reload();
      const linkAgain = async () => onDesk.evaluate(() => [document.getElementById('online-link').textContent,
        document.getElementById('online-copy').hidden]);
      let again = await linkAgain();
      for (const end = Date.now() + 30000; again[0] !== link && Date.now() < end; await sleep(100)) again = await linkAgain();
      assert.deepEqual(again, [link, false]);
      assert.deepEqual(onDesk.problems, []);
      await onDesk.close();
    } finally {
      for (const child of children) try { process.kill(-child.pid, 'SIGKILL'); } catch (e) {}
      fs.rmSync(work, { recursive: true, force: true });
    }
  });

  await check('the page fetches nothing but its own files', async () => {
    assert.ok(fetched.length > 0);
    assert.deepEqual(fetched.filter((u) => !own.some((at) => u.startsWith(at)) && !u.startsWith('data:')), []);
  });
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

console.log(`figures: ${JSON.stringify(figures)}`);
const failed = results.filter((r) => !r[1]).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
