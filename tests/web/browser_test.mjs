// The web build in a real browser. Headless Chromium (WebGL 2 through SwiftShader) opens the
// game's page on a fresh profile, waits for the first frame, checks WebGL 2 is in use, plays
// through the menu to level 1 with the mouse as a player would (the splash, PLAY, the level
// button "1"), checks the canvas shows the site, skips the intro, taps GOT IT and walks with a
// finger on the stick as on a phone, then reloads the page and checks the level choice the
// game stored is still there, and leaves by EXIT. Prints the figures it measured.
//
//   node browser_test.mjs --url http://127.0.0.1:PORT/ [--chromium PATH] [--screenshot FILE]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { decodePng } from './png.mjs';

const options = { url: null, chromium: '/usr/bin/chromium', screenshot: null };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options) || process.argv[i + 1] === undefined) {
    console.error(`browser_test: unknown option or missing value: ${process.argv[i]}`);
    process.exit(2);
  }
  options[name] = process.argv[i + 1];
}
if (!options.url) {
  console.error('browser_test: --url is needed');
  process.exit(2);
}

// The window size the button places below are for (the layout follows the window's size).
const width = 1280, height = 720;
// Where to click each button, and a point of its face away from its text to tell it is there.
const playButton = { x: 640, y: 324, face: { x: 500, y: 300 } };  // PLAY, green
const levelOne = { x: 264, y: 300, face: { x: 215, y: 340 } };   // the level list's first button, "1", yellow
const skipIntro = { x: 1150, y: 660 };
const gotIt = { x: 640, y: 484, face: { x: 530, y: 500 } };          // the task message's GOT IT, green
const exitButton = { x: 640, y: 554 };
const exitYes = { x: 480, y: 430, face: { x: 380, y: 460 } };        // "Leave the construction site?" YES, red
const isRed = ([r, g, b]) => r > 170 && g < 110 && b < 100;
const walkStick = { x: 150, y: 570, face: { x: 150, y: 570 } };      // the left stick's knob, white
const isWhite = ([r, g, b]) => r > 230 && g > 230 && b > 230;
const isGreen = ([r, g, b]) => g > 150 && r < 120 && b < 130;
const isYellow = ([r, g, b]) => r > 200 && g > 150 && b < 100;

const figures = {};
let step = 'starting Chromium';
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'railsite-chromium-'));
const browser = await puppeteer.launch({
  executablePath: options.chromium,
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', `--window-size=${width},${height}`],
});
const pageErrors = [];

let lastPicture = null;  // kept for the report when a step fails
function fail(why) {
  throw new Error(`${step}: ${why}`);
}

async function picture(page) {
  lastPicture = Buffer.from(await page.screenshot({ type: 'png' }));
  return decodePng(lastPicture);
}

function pixel(shot, at) {
  const i = (at.y * shot.width + at.x) * 4;
  return [shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]];
}

// How varied a picture is: colours told apart at 4 bits a channel, and the spread of brightness.
function statistics(shot) {
  const colours = new Set();
  let sum = 0, sumSq = 0;
  const n = shot.width * shot.height;
  for (let i = 0; i < n; ++i) {
    const r = shot.rgba[i * 4], g = shot.rgba[i * 4 + 1], b = shot.rgba[i * 4 + 2];
    colours.add(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
    const y = 0.299 * r + 0.587 * g + 0.114 * b;
    sum += y;
    sumSq += y * y;
  }
  const mean = sum / n;
  return { colours: colours.size, brightnessSpread: Math.sqrt(Math.max(0, sumSq / n - mean * mean)) };
}

function difference(a, b) {
  let total = 0;
  for (let i = 0; i < a.rgba.length; i += 4)
    total += Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[i + 2]);
  return total / (a.rgba.length / 4) / 3;
}

async function waitForPixel(page, at, test, what, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const shot = await picture(page);
    if (test(pixel(shot, at.face))) return shot;
    if (Date.now() > until)
      fail(`${what} did not appear within ${seconds} s (pixel at ${at.face.x},${at.face.y} is ${pixel(shot, at.face)})`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function openGame(page) {
  await page.goto(options.url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.railsiteStats && window.railsiteStats.frames > 0, { timeout: 180000 });
  return page.evaluate(() => window.railsiteStats.firstFrameMs);
}

// The store's row for `key` with the value 1, as SQLite writes it (in the file or its log):
// a record header of three bytes (its size, a text of the key's length, the constant 1).
async function storeHoldsOne(page, key) {
  const files = await page.evaluate(() => {
    const out = {};
    for (const name of window.Module.FS.readdir('/saves'))
      if (name.startsWith('progress.db')) out[name] = Array.from(window.Module.FS.readFile('/saves/' + name));
    return out;
  });
  const row = Buffer.concat([Buffer.from([3, 13 + 2 * key.length, 9]), Buffer.from(key, 'ascii')]);
  return { files: Object.keys(files), found: Object.values(files).some((bytes) => Buffer.from(bytes).includes(row)) };
}

async function click(page, at) {
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await new Promise((r) => setTimeout(r, 100));
  await page.mouse.up();
}

try {
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch: true });
  page.on('pageerror', (e) => pageErrors.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') console.log(`  page: ${m.text()}`);
  });

  step = 'the first frame';
  figures.firstFrameMs = Math.round(await openGame(page));

  step = 'WebGL 2';
  const gl = await page.evaluate(() => {
    const ctx = document.getElementById('canvas').getContext('webgl2');
    if (!(ctx instanceof WebGL2RenderingContext)) return null;
    const info = ctx.getExtension('WEBGL_debug_renderer_info');
    return { version: ctx.getParameter(ctx.VERSION), renderer: info ? ctx.getParameter(info.UNMASKED_RENDERER_WEBGL) : '?' };
  });
  if (!gl) fail('the canvas has no WebGL 2 context');
  figures.webgl = gl;

  step = 'a fresh profile';
  if ((await storeHoldsOne(page, 'Level_No')).found) fail('the store already holds a level choice');

  step = 'the main menu';
  await waitForPixel(page, playButton, isGreen, 'the PLAY button', 60);
  figures.firstMenuFrameMs = Math.round(await page.evaluate(() => performance.now()));

  step = 'PLAY';
  await click(page, playButton);
  const list = await waitForPixel(page, levelOne, isYellow, 'the level list with level 1 open', 20);

  step = 'level 1';
  await click(page, levelOne);
  await new Promise((r) => setTimeout(r, 6000));
  const level = await picture(page);
  const stats = statistics(level);
  const changed = difference(level, list);
  figures.levelPicture = { ...stats, meanDifferenceFromTheList: Math.round(changed * 10) / 10 };
  if (stats.colours < 20 || stats.brightnessSpread < 8) fail(`the canvas is nearly one flat colour (${JSON.stringify(stats)})`);
  if (changed < 10) fail(`the picture hardly changed from the level list (mean difference ${changed.toFixed(1)} of 255)`);

  step = 'the level\'s controls';
  await click(page, skipIntro);
  await waitForPixel(page, gotIt, isGreen, 'the task message', 20);
  await page.touchscreen.tap(gotIt.x, gotIt.y);  // a finger, as on a phone
  await waitForPixel(page, walkStick, isWhite, 'the walking stick after a tap on GOT IT', 20);
  await new Promise((r) => setTimeout(r, 1000));
  if (options.screenshot) fs.writeFileSync(options.screenshot, Buffer.from(await page.screenshot({ type: 'png' })));

  step = 'walking with a finger on the stick';
  const standing = await picture(page);
  await page.touchscreen.touchStart(walkStick.x, walkStick.y);
  await page.touchscreen.touchMove(walkStick.x, walkStick.y - 90);
  await new Promise((r) => setTimeout(r, 1500));
  await page.touchscreen.touchEnd();
  const walked = difference(await picture(page), standing);
  figures.walkedPictureDifference = Math.round(walked * 10) / 10;
  if (walked < 3) fail(`the view hardly changed while the stick was held forward (mean difference ${walked.toFixed(1)} of 255)`);

  step = 'frame times in the level';
  const sample = await page.evaluate(async () => {
    const s = window.railsiteStats;
    const frames0 = s.frames, t0 = performance.now();
    await new Promise((r) => setTimeout(r, 3000));
    const work = s.frameMs.slice(-(s.frames - frames0)).sort((a, b) => a - b);
    return { frames: s.frames - frames0, seconds: (performance.now() - t0) / 1000, medianWorkMs: work[Math.floor(work.length / 2)] };
  });
  figures.levelFrames = {
    perSecond: Math.round((sample.frames / sample.seconds) * 10) / 10,
    medianFrameMs: Math.round((sample.seconds * 1000) / Math.max(1, sample.frames) * 10) / 10,
    medianWorkMs: Math.round(sample.medianWorkMs * 10) / 10,
  };

  step = 'the progress written back';
  await page.waitForFunction(() => window.Module.savedFilesSettled(), { timeout: 10000 });

  step = 'the progress after a reload';
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.railsiteStats && window.railsiteStats.frames > 0, { timeout: 180000 });
  const kept = await storeHoldsOne(page, 'Level_No');
  if (!kept.found) fail(`the level choice (Level_No = 1) is gone (store files: ${kept.files.join(', ') || 'none'})`);
  const look = await page.evaluate(() => {
    try {
      return JSON.parse(new TextDecoder().decode(window.Module.FS.readFile('/saves/window.json'))).graphics ?? null;
    } catch (e) {
      return null;
    }
  });
  if (look !== 'low' && look !== 'high') fail('window.json does not hold the graphics setting measured before the reload');
  figures.graphicsChosen = look;
  await waitForPixel(page, playButton, isGreen, 'the PLAY button after the reload', 60);

  step = 'leaving the game';
  await click(page, exitButton);
  await waitForPixel(page, exitYes, isRed, 'the question whether to leave', 20);
  await click(page, exitYes);
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('has ended'), { timeout: 20000 });

  step = 'the page';
  if (pageErrors.length) fail(`the page reported errors: ${pageErrors.join('; ')}`);
  console.log('browser_test: PASS (first frame, WebGL 2, menu, level 1 and its controls, progress kept across a reload, EXIT)');
  console.log(`browser_test: figures ${JSON.stringify(figures)}`);
} catch (e) {
  console.error(`browser_test: FAIL at ${e.message}`);
  if (Object.keys(figures).length) console.error(`browser_test: figures so far ${JSON.stringify(figures)}`);
  if (options.screenshot && lastPicture) {
    const failed = options.screenshot.replace(/(\.png)?$/, '-failed.png');
    fs.writeFileSync(failed, lastPicture);
    console.error(`browser_test: the last picture taken is in ${failed}`);
  }
  process.exitCode = 1;
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
