// The web page's figures, in headless Chromium on the page copied alone into
// an empty folder and opened from disk:
//   - its size, raw and gzipped;
//   - the time from opening it (navigation start) to the first question on
//     the screen, and to the next frame drawn after it (median of RUNS loads);
//   - the time from a key-down event to the screen holding the typed
//     character, and to the next frame after it (median and 95th percentile
//     of KEYS keys, typed one at a time, each once the last one showed).
//
//   npm ci --prefix tests/web
//   node bench/pageTimings.mjs [build-web/daycount.html] [RUNS] [KEYS]
import { readFileSync } from "node:fs";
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

const chromium = findChromium();
if (!chromium) {
  console.log("no Chromium found (apt-get install chromium, or set DAYCOUNT_CHROMIUM)");
  process.exit(1);
}

const bytes = readFileSync(builtPage);
console.log(`page size: ${bytes.length} bytes raw, ${gzipSync(bytes, { level: 9 }).length} bytes gzipped`);

const copy = lonePageCopy(builtPage);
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

  const { tab, problems } = await openPage(browser.browser, copy.url);
  await tab.evaluate(instrument, firstQuestion);
  await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the first question");
  for (let i = 0; i < keys; ++i) {
    // 60 characters fit on the question's row and the next; then Esc erases them.
    if (i > 0 && i % 60 === 0) {
      await tab.keyboard.press("Escape");
      await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the answer erased");
    }
    const before = await tab.evaluate(() => window.daycountMarks.keys.length);
    await tab.keyboard.press(String(i % 10));
    await tab.waitForFunction((n) => window.daycountMarks.keys.length > n &&
                              window.daycountMarks.keys[n].frameMs !== null, {}, before);
  }
  const typed = await tab.evaluate(() => window.daycountMarks.keys);
  // The Esc presses are keys shown too, and counted.
  const shown = typed.map((k) => k.shownMs);
  const framed = typed.map((k) => k.frameMs);
  console.log(`key-down to the screen (${typed.length} keys): median ${ms(median(shown))}, ` +
              `95th percentile ${ms(percentile(shown, 95))}; to the next frame: median ` +
              `${ms(median(framed))}, 95th percentile ${ms(percentile(framed, 95))}`);
  if (problems.length > 0) console.log(`problems: ${problems.join("; ")}`);
  await tab.close();
} finally {
  await browser.close();
  copy.remove();
}
