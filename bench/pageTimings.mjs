// The web page's figures, in headless Chromium on the page copied alone into
// an empty folder and opened from disk:
//   - its size, raw and gzipped;
//   - the time from opening it (navigation start) to the first question on
//     the screen, and to the next frame drawn after it (median of RUNS loads);
//   - the time from a key-down event to the screen holding the typed
//     character, and to the next frame after it (median and 95th percentile
//     of KEYS keys, typed one at a time, each once the last one showed),
//     beside the same for a floor page that only adds each key to a text node.
//
//   npm ci --prefix tests/web
//   node bench/pageTimings.mjs [build-web/daycount.html] [RUNS] [KEYS]
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import {
  findChromium, startBrowser, lonePageCopy, openPage, waitFor, lastLine,
} from "../tests/web/browserSession.mjs";

const builtPage = process.argv[2] || "build-web/daycount.html";
const runs = Number(process.argv[3] || 10);
const keys = Number(process.argv[4] || 200);
const firstQuestion = "Do you want to enter a Julian date or a Gregorian date? Type J or G: ?";

// Put into the page before its own script runs: the moments the screen
// changed, on the page's own clock (performance.now(), from navigation start).
function instrument(question) {
  const marks = { firstQuestionMs: null, firstQuestionFrameMs: null, keys: [] };
  window.daycountMarks = marks;
  let keyDownAt = null;
  window.addEventListener("keydown", (event) => {
    keyDownAt = event.timeStamp;
  }, true);
  new MutationObserver(() => {
    const now = performance.now();
    const screen = document.getElementById("screen");
    if (marks.firstQuestionMs === null && screen && screen.textContent.includes(question)) {
      marks.firstQuestionMs = now;
      requestAnimationFrame(() => {
        marks.firstQuestionFrameMs = performance.now();
      });
    }
    if (keyDownAt !== null) {
      const key = { shownMs: now - keyDownAt, frameMs: null };
      const downAt = keyDownAt;
      keyDownAt = null;
      marks.keys.push(key);
      requestAnimationFrame(() => {
        key.frameMs = performance.now() - downAt;
      });
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

const median = (values) => percentile(values, 50);
function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}
const ms = (value) => `${value.toFixed(1)} ms`;

const floorPage = `<!DOCTYPE html><meta charset="utf-8"><pre id="screen"></pre><script>
const row = document.getElementById("screen").appendChild(document.createTextNode(""));
addEventListener("keydown", (event) => {
  if (event.key === "Escape") row.data = "";
  else if (event.key.length === 1) row.data += event.key;
});
</script>`;

// KEYS digits typed one at a time, each once the last one showed; every 60, an
// Esc (a key shown too, and counted) and a wait for `erased` (a function run in the page).
async function keyTimes(tab, erased) {
  for (let i = 0; i < keys; ++i) {
    if (i > 0 && i % 60 === 0) {
      await tab.keyboard.press("Escape");
      await tab.waitForFunction(erased, {}, firstQuestion);
    }
    const before = await tab.evaluate(() => window.daycountMarks.keys.length);
    await tab.keyboard.press(String(i % 10));
    await tab.waitForFunction((n) => window.daycountMarks.keys.length > n &&
                              window.daycountMarks.keys[n].frameMs !== null, {}, before);
  }
  const typed = await tab.evaluate(() => window.daycountMarks.keys);
  return { shown: typed.map((k) => k.shownMs), framed: typed.map((k) => k.frameMs) };
}

const chromium = findChromium();
if (!chromium) {
  console.log("no Chromium found (apt-get install chromium, or set DAYCOUNT_CHROMIUM)");
  process.exit(1);
}

const bytes = readFileSync(builtPage);
console.log(`page size: ${bytes.length} bytes raw, ${gzipSync(bytes, { level: 9 }).length} bytes gzipped`);

const copy = lonePageCopy(builtPage);
const floorPath = join(dirname(new URL(copy.url).pathname), "floor.html");
const browser = await startBrowser(chromium);
try {
  const toQuestion = [];
  const toQuestionFrame = [];
  for (let run = 0; run < runs; ++run) {
    const tab = await browser.browser.newPage();
    await tab.evaluateOnNewDocument(instrument, firstQuestion);
    await tab.goto(copy.url);
    await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the first question");
    const marks = await tab.evaluate(async () => {
      while (window.daycountMarks.firstQuestionFrameMs === null) {
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
      return window.daycountMarks;
    });
    toQuestion.push(marks.firstQuestionMs);
    toQuestionFrame.push(marks.firstQuestionFrameMs);
    await tab.close();
  }
  console.log(`opening to the first question (median of ${runs}): ${ms(median(toQuestion))} on the screen, ` +
              `${ms(median(toQuestionFrame))} to the next frame`);

  const page = await openPage(browser.browser, copy.url);
  await page.tab.evaluate(instrument, firstQuestion);
  await waitFor(page.tab, (s) => lastLine(s) === firstQuestion, "the first question");
  const daycount = await keyTimes(page.tab, (question) => {
    const rows = document.getElementById("screen").textContent.split("\n").map((row) => row.trimEnd());
    return rows.filter((row) => row !== "").pop() === question;
  });
  if (page.problems.length > 0) console.log(`problems: ${page.problems.join("; ")}`);
  await page.tab.close();

  // The floor beside it: a page whose key-down handler only adds the key to a text node.
  writeFileSync(floorPath, floorPage);
  const floorTab = await browser.browser.newPage();
  await floorTab.evaluateOnNewDocument(instrument, firstQuestion);
  await floorTab.goto(pathToFileURL(floorPath).href);
  const floor = await keyTimes(floorTab, () => document.getElementById("screen").textContent === "");
  await floorTab.close();

  for (const [name, times] of [["daycount", daycount], ["floor", floor]]) {
    console.log(`${name}: key-down to the screen (${times.shown.length} keys): median ` +
                `${ms(median(times.shown))}, 95th percentile ${ms(percentile(times.shown, 95))}; ` +
                `to the next frame: median ${ms(median(times.framed))}, 95th percentile ` +
                `${ms(percentile(times.framed, 95))}`);
  }
  console.log(`daycount / floor, medians: ${(median(daycount.shown) / median(floor.shown)).toFixed(2)} ` +
              `to the screen, ${(median(daycount.framed) / median(floor.framed)).toFixed(2)} to the next frame`);
} finally {
  await browser.close();
  copy.remove();
}
