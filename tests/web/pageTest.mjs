// The browser test: build-web/daycount.html, copied alone into an empty
// folder, opened from disk in headless Chromium. Every case checks whole
// screens against what the terminal shows for the same answers (its pipe
// transcript, below), that no request leaves the page, and that the page's
// console stays free of errors and warnings.
//
//   node tests/web/pageTest.mjs build-web/daycount.html
//
// Exit status 0 when every case passed, 1 when one failed, 77 (skipped) when
// no Chromium is installed (apt-get install chromium; DAYCOUNT_CHROMIUM names
// another) or puppeteer-core is not.
import assert from "node:assert/strict";

// puppeteer-core comes from `npm ci --prefix tests/web`.
let session;
try {
  session = await import("./browserSession.mjs");
} catch (error) {
  if (error.code !== "ERR_MODULE_NOT_FOUND") throw error;
  console.log("SKIPPED: puppeteer-core is not installed (npm ci --prefix tests/web)");
  process.exit(77);
}
const { findChromium, startBrowser, lonePageCopy, openPage, waitFor, lastLine } = session;

const builtPage = process.argv[2] || "build-web/daycount.html";
const chromium = findChromium();
if (!chromium) {
  console.log("SKIPPED: no Chromium found (apt-get install chromium, or set DAYCOUNT_CHROMIUM)");
  process.exit(77);
}

// ---- the terminal's screens (the native build's pipe transcripts) ----------
const lines = (text) => text.replace(/^\n/, "").replace(/\n$/, "").split("\n");

const conversion = lines(`
THE DAYCOUNT-MASTER (version 1.1)

This program allows you to convert a Julian date into a Gregorian
date, or the reverse.

Do you want to enter a Julian date or a Gregorian date? Type J or G: ? J
Day of the month (number, 1 to 31): ? 1
Month (number, 1 to 12): ? 1
Year AD or BC (number, 1 to 4800): ? 2000
Indicate whether this is BC or AD (enter AD or BC): ? AD


************************************************
Julian (d/m/y)    1 - 1 - 2000  AD is
Gregorian (d/m/y)  14 - 1 - 2000  AD
(Julian Day number is  2451558 )
************************************************

Do you want to input another date? (Y/N)? N

Goodbye!
Please send any suggestions to: daycount@example.org (daycount maintainers)
`);
const conversionAnswers = ["J", "1", "1", "2000", "AD", "N"];

// --mode 1, answers G 29 2 1900 BC N: the window scrolls, so the screen is the transcript's end.
const narrowConversion = lines(`
THE DAYCOUNT-MASTER (version 1.1)

This program allows you to convert a Jul
ian date into a Gregorian
date, or the reverse.

Do you want to enter a Julian date or a
Gregorian date? Type J or G: ? G
Day of the month (number, 1 to 31): ? 29

Month (number, 1 to 12): ? 2
Year AD or BC (number, 1 to 4800): ? 190
0
Indicate whether this is BC or AD (enter
 AD or BC): ? BC


****************************************
********
Gregorian (d/m/y)    29 - 2 - 1900  BC
 is
Julian (d/m/y)  17 - 3 - 1900  BC
(Julian Day number is  1027524 )
****************************************
********

Do you want to input another date? (Y/N)
? N

Goodbye!
Please send any suggestions to: daycount
@example.org (daycount maintainers)
`);

const fatalAnswer = lines(`
THE DAYCOUNT-MASTER (version 1.1)

This program allows you to convert a Julian date into a Gregorian
date, or the reverse.

Do you want to enter a Julian date or a Gregorian date? Type J or G: ? J
Day of the month (number, 1 to 31): ? 1E100

Error 6 at pgm-ctr: 172
`);

// The end of a screen after many rounds of J 1 1 2000 AD Y (the window full, the calendar asked again).
const afterRounds = lines(`
************************************************
Julian (d/m/y)    1 - 1 - 2000  AD is
Gregorian (d/m/y)  14 - 1 - 2000  AD
(Julian Day number is  2451558 )
************************************************

Do you want to input another date? (Y/N)? Y

Do you want to enter a Julian date or a Gregorian date? Type J or G: ? J
Day of the month (number, 1 to 31): ? 1
Month (number, 1 to 12): ? 1
Year AD or BC (number, 1 to 4800): ? 2000
Indicate whether this is BC or AD (enter AD or BC): ? AD


************************************************
Julian (d/m/y)    1 - 1 - 2000  AD is
Gregorian (d/m/y)  14 - 1 - 2000  AD
(Julian Day number is  2451558 )
************************************************

Do you want to input another date? (Y/N)? Y

Do you want to enter a Julian date or a Gregorian date? Type J or G: ?
`);

const firstQuestion = "Do you want to enter a Julian date or a Gregorian date? Type J or G: ?";

// The screen is the transcript's last rows: all of it when it never scrolled.
function assertScreenEnds(state, transcript, what) {
  const tail = transcript.slice(Math.max(0, transcript.length - state.lines.length));
  assert.deepEqual(state.lines, tail, `${what}: the screen`);
  assert.ok(state.lines.length >= Math.min(transcript.length, 23), `${what}: the whole window shows`);
}

// ---- ways of typing -------------------------------------------------------
async function pressKeys(tab, text) {
  for (const character of text) await tab.keyboard.press(character);
}

// The answers one by one, each once its question is on the screen.
async function answerEach(tab, answers, typeAnswer) {
  for (const answer of answers) {
    await waitFor(tab, (s) => s.cursorShown && lastLine(s).endsWith("?"), `a question before "${answer}"`);
    await typeAnswer(answer);
  }
}

async function paste(tab, text) {
  await tab.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData("text/plain", pasted);
    document.getElementById("keyboard").dispatchEvent(
        new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

const ended = (s) => s.ended;

// ---- the cases ------------------------------------------------------------
const cases = [
  {
    name: "a whole conversion typed with key events, corrected with Backspace, Left arrow and Esc",
    async run(tab) {
      let state = await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the first question");
      assert.equal(state.cursorShown, true, "the cursor shows while an answer is typed");
      assert.deepEqual([state.cursorRow, state.cursorColumn], [6, firstQuestion.length + 2]);
      await pressKeys(tab, "X");
      await tab.keyboard.press("Backspace");
      await pressKeys(tab, "J");
      state = await waitFor(tab, (s) => lastLine(s).endsWith("? J"), "the typed J");
      assert.deepEqual([state.cursorRow, state.cursorColumn], [6, firstQuestion.length + 3]);
      await tab.keyboard.press("Enter");
      await waitFor(tab, (s) => lastLine(s).startsWith("Day of the month"), "the day's question");
      await pressKeys(tab, "5");
      await tab.keyboard.press("ArrowLeft");
      await pressKeys(tab, "1");
      await tab.keyboard.press("Enter");
      await waitFor(tab, (s) => lastLine(s).startsWith("Month"), "the month's question");
      await pressKeys(tab, "1");
      await tab.keyboard.press("Enter");
      await waitFor(tab, (s) => lastLine(s).startsWith("Year"), "the year's question");
      await pressKeys(tab, "1999");
      await tab.keyboard.press("Escape");
      await pressKeys(tab, "2000");
      await tab.keyboard.press("Enter");
      await waitFor(tab, (s) => lastLine(s).startsWith("Indicate"), "the era's question");
      await pressKeys(tab, "AD");
      await tab.keyboard.press("Enter");
      state = await waitFor(tab, (s) => lastLine(s).endsWith("(Y/N)?"), "the last question");
      assert.equal(state.cursorShown, true);
      await pressKeys(tab, "N");
      await tab.keyboard.press("Enter");
      state = await waitFor(tab, ended, "the end");
      assertScreenEnds(state, conversion, "keys");
      assert.equal(state.cursorShown, false, "no cursor once no answer is typed");
    },
  },
  {
    name: "the same conversion as inserted text (a phone's keyboard)",
    async run(tab) {
      await answerEach(tab, conversionAnswers, (answer) => tab.keyboard.sendCharacter(answer + "\n"));
      assertScreenEnds(await waitFor(tab, ended, "the end"), conversion, "inserted text");
    },
  },
  {
    name: "a paste of several answers, before the first question",
    async run(tab) {
      await paste(tab, conversionAnswers.join("\r\n") + "\r\n");
      assertScreenEnds(await waitFor(tab, ended, "the end"), conversion, "paste");
    },
  },
  {
    name: "?mode=1: 40 columns",
    query: "?mode=1",
    async run(tab) {
      await paste(tab, "G\n29\n2\n1900\nBC\nN\n");
      const state = await waitFor(tab, ended, "the end");
      assertScreenEnds(state, narrowConversion, "mode 1");
      assert.deepEqual(new Set(state.rowWidths), new Set([40]), "every row 40 cells");
    },
  },
  {
    name: "a fatal answer (1E100): the error line, the end",
    async run(tab) {
      await answerEach(tab, ["J", "1E100"], async (answer) => {
        await pressKeys(tab, answer);
        await tab.keyboard.press("Enter");
      });
      const state = await waitFor(tab, ended, "the end");
      assertScreenEnds(state, fatalAnswer, "fatal");
      assert.equal(state.cursorShown, false);
    },
  },
  {
    name: "environment entries from the address (?87=N&CGASNOWCHK=Y, ?87=Y&HERC=N&VGA=Y)",
    query: "?87=N&CGASNOWCHK=Y",
    async run(tab, openAnother) {
      for (const t of [tab, await openAnother("?87=Y&HERC=N&VGA=Y")]) {
        await paste(t, conversionAnswers.join("\n") + "\n");
        assertScreenEnds(await waitFor(t, ended, "the end"), conversion, "settings");
      }
    },
  },
  {
    name: "?memory=1: the start-up refusal on the page, then a way to run again",
    query: "?memory=1",
    async run(tab) {
      const state = await waitFor(tab, ended, "the end");
      assert.equal(state.message, "Program too big");
      assert.deepEqual(state.lines, []);
    },
  },
  {
    name: "a bad value (?mode=9, ?memory=x): the usage message on the page",
    query: "?mode=9",
    async run(tab, openAnother) {
      for (const t of [tab, await openAnother("?memory=x"), await openAnother("?mode")]) {
        const state = await waitFor(t, ended, "the end");
        assert.match(state.message, /^daycount: .*usage: daycount \[--mode/);
      }
    },
  },
  {
    name: "a key changes only its row; a click on the screen gives the keys back; the grid fits a phone",
    async run(tab) {
      await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the first question");
      const changedRows = async (typing) => {
        await tab.evaluate(() => {
          window.changedRows = new Set();
          window.rowWatch = new MutationObserver((records) => {
            for (const record of records) window.changedRows.add(record.target);
          });
          window.rowWatch.observe(document.getElementById("screen"),
                                  { subtree: true, childList: true, characterData: true });
        });
        await typing();
        await waitFor(tab, (s) => lastLine(s).endsWith("? J"), "the typed J");
        return tab.evaluate(() => {
          window.rowWatch.disconnect();
          return [...window.changedRows].map((node) => node.nodeType);
        });
      };
      assert.deepEqual(await changedRows(() => tab.keyboard.press("J")), [3]);
      await tab.keyboard.press("Backspace");
      await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the J erased");
      // Focus elsewhere: inserted text goes nowhere until the screen is clicked.
      await tab.evaluate(() => document.getElementById("keyboard").blur());
      await tab.click("#screen");
      await tab.keyboard.sendCharacter("J");
      await waitFor(tab, (s) => lastLine(s).endsWith("? J"), "the J typed after the click");
      await tab.setViewport({ width: 360, height: 640 });
      // The page fits its font again on the resize that follows.
      await tab.waitForFunction(() => {
        const box = document.getElementById("screen").getBoundingClientRect();
        return box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
      }, { timeout: 5000 });
    },
  },
  {
    name: "run again: the button starts a new run",
    async run(tab) {
      await paste(tab, conversionAnswers.join("\n") + "\n");
      await waitFor(tab, ended, "the end");
      await tab.click("#again");
      const state = await waitFor(tab, (s) => lastLine(s) === firstQuestion && !s.ended, "a new run");
      assert.equal(state.cursorShown, true);
    },
  },
  {
    name: "hostile keys: long answers, every control key, characters code page 437 lacks, markup, held keys",
    async run(tab) {
      await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the first question");
      // 300 characters: the answer holds 255, Enter still ends it.
      await tab.keyboard.sendCharacter("x".repeat(300));
      let state = await waitFor(tab, (s) => s.lines.join("").includes("x".repeat(255)), "the long answer");
      assert.ok(!state.lines.join("").includes("x".repeat(256)), "at most 255 characters");
      await tab.keyboard.press("Enter");
      await waitFor(tab, (s) => s.lines.includes("Error! Retry please:"), "the retry");
      // Every Ctrl+letter (Ctrl+C types 3 while nothing is selected; Ctrl+M is
      // 13 and ends the answer, as on the terminal), every named key, held keys;
      // then Esc clears the answer.
      await tab.keyboard.down("Control");
      for (const letter of "abcdefghijklmnopqrstuvwxyz") await tab.keyboard.press(letter);
      await tab.keyboard.up("Control");
      for (const name of ["Tab", "Insert", "Delete", "Home", "End", "PageUp", "PageDown", "ArrowUp",
                          "ArrowDown", "ArrowRight", "F1", "F2", "F3", "F4", "F5", "F6", "F7",
                          "F8", "F9", "F10", "F11", "F12"]) {
        await tab.keyboard.press(name);
      }
      for (let i = 0; i < 300; ++i) await tab.keyboard.down("7");  // held: repeats
      await tab.keyboard.up("7");
      state = await waitFor(tab, (s) => lastLine(s).endsWith("7777"), "the held key");
      await tab.keyboard.press("Escape");
      state = await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the answer erased");
      // Characters code page 437 lacks give no key; those it has give their byte.
      await tab.keyboard.sendCharacter("€☺漢😀é½░");
      state = await waitFor(tab, (s) => lastLine(s).endsWith("é½░"), "the code page's characters");
      assert.equal(lastLine(state), `${firstQuestion} é½░`);
      await tab.keyboard.press("Escape");
      // Markup is shown as the characters typed, never taken as markup.
      const markup = "<b>x</b>&amp;<img src=x onerror=alert(1)>";
      await tab.keyboard.sendCharacter(markup);
      state = await waitFor(tab, (s) => s.lines.slice(-2).join("").endsWith(markup), "the markup as text");
      assert.equal(state.onlyText, true, "the screen holds text nodes only");
      assert.equal(await tab.$$eval("#screen *", (elements) => elements.length), 0);
      const retries = (s) => s.lines.filter((l) => l === "Error! Retry please:").length;
      const retriesBefore = retries(state);
      await tab.keyboard.press("Enter");
      await waitFor(tab, (s) => retries(s) === retriesBefore + 1, "a retry");
      // Still working: a whole conversion.
      await paste(tab, conversionAnswers.join("\n") + "\n");
      state = await waitFor(tab, ended, "the end");
      assert.deepEqual(state.lines.slice(-15), conversion.slice(-15));
    },
  },
  {
    name: "a paste of 1 MB: the page stays responsive and keeps working",
    async run(tab) {
      await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the first question");
      const round = "J\n1\n1\n2000\nAD\nY\n";
      await paste(tab, round.repeat(Math.ceil(1048576 / round.length)));
      // While it works through the paste, the page still answers at once.
      for (let i = 0; i < 5; ++i) {
        const start = Date.now();
        await tab.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
        assert.ok(Date.now() - start < 1000, `the page answered in ${Date.now() - start} ms`);
      }
      const state = await waitFor(tab, (s) => lastLine(s) === firstQuestion && s.cursorShown,
                                  "the paste's end", 300000);
      assertScreenEnds(state, afterRounds, "after the paste");
      await pressKeys(tab, "G");
      await tab.keyboard.press("Enter");
      await waitFor(tab, (s) => lastLine(s).startsWith("Day of the month"), "the next question");
    },
  },
];

// ---- running them ---------------------------------------------------------
const copy = lonePageCopy(builtPage);
const browser = await startBrowser(chromium);
let failed = 0;
try {
  for (const testCase of cases) {
    const opened = [];
    const openAnother = async (query) => {
      const one = await openPage(browser.browser, copy.url, query);
      opened.push(one);
      return one.tab;
    };
    const start = Date.now();
    try {
      const tab = await openAnother(testCase.query || "");
      await testCase.run(tab, openAnother);
      for (const one of opened) assert.deepEqual(one.problems, [], "requests and console messages");
      console.log(`PASS ${testCase.name} (${Date.now() - start} ms)`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${testCase.name}\n${error.stack || error}`);
    } finally {
      for (const one of opened) await one.tab.close();
    }
  }
} finally {
  await browser.close();
  copy.remove();
}
// The closing line in the plain form that test reports share: "N passed, N failed".
console.log(`${cases.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
