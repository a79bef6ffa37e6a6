// The browser build in headless chromium: the page's screen against the native program's, real
// pointer clicks and touch taps, the settings kept across a reload, the idle cost, and the
// runtime's generator against the desktop's numbers.
// Usage: node web_test.mjs [SITE_FOLDER]   (default: build-web/site); prints the measured figures.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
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

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };
const fetched = [];  // every address any page asked for
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const file = path.join(site, url.pathname === '/' ? 'index.html' : path.normalize(url.pathname));
    if (!file.startsWith(site)) return res.writeHead(403).end();
    fs.readFile(file, (err, data) => {
      if (err) return res.writeHead(404).end();
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' }).end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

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

// ---- the run -------------------------------------------------------------------------------------

const results = [];
async function check(name, body) {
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
const url = `http://127.0.0.1:${server.address().port}/`;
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

  await check('the page fetches nothing but its own files', async () => {
    assert.ok(fetched.length > 0);
    assert.deepEqual(fetched.filter((u) => !u.startsWith(url) && !u.startsWith('data:')), []);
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
