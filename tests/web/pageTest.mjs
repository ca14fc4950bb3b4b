// The browser test: build-web/daycount.html, copied alone into an empty
// folder, opened from disk in headless Chromium and in headless Firefox, every
// case in both. Every case checks whole screens against what the terminal
// shows for the same answers (its pipe transcript, below), that no request
// leaves the page, and that the page's console stays free of errors and
// warnings.
//
//   node tests/web/pageTest.mjs build-web/daycount.html
//
// An engine that is not installed is skipped with a message (apt-get install
// chromium firefox-esr; DAYCOUNT_CHROMIUM and DAYCOUNT_FIREFOX name others),
// unless DAYCOUNT_BROWSERS names it ("chromium,firefox"): then it must run.
// Exit status 0 when every case passed, 1 when one failed or a required
// engine is missing, 77 (skipped) when no engine ran or puppeteer-core is
// not installed.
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
const { engines, findBrowser, startBrowser, lonePageCopy, openPage, waitFor, lastLine } = session;

const builtPage = process.argv[2] || "build-web/daycount.html";
const required = (process.env.DAYCOUNT_BROWSERS || "").split(",").filter((name) => name !== "");
for (const name of required) {
  if (!Object.hasOwn(engines, name)) throw new Error(`DAYCOUNT_BROWSERS: no engine "${name}"`);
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

// The README's session as a screen reader hears it: each question when it is
// asked, each answer at its Enter, the result block and the closing lines.
const spokenConversion = [
  "THE DAYCOUNT-MASTER (version 1.1)",
  "This program allows you to convert a Julian date into a Gregorian",
  "date, or the reverse.",
  firstQuestion, "J",
  "Day of the month (number, 1 to 31): ?", "1",
  "Month (number, 1 to 12): ?", "1",
  "Year AD or BC (number, 1 to 4800): ?", "2000",
  "Indicate whether this is BC or AD (enter AD or BC): ?", "AD",
  "*".repeat(48),
  "Julian (d/m/y)    1 - 1 - 2000  AD is",
  "Gregorian (d/m/y)  14 - 1 - 2000  AD",
  "(Julian Day number is  2451558 )",
  "*".repeat(48),
  "Do you want to input another date? (Y/N)?", "N",
  "Goodbye!",
  "Please send any suggestions to: daycount@example.org (daycount maintainers)",
];

// ---- ways of typing -------------------------------------------------------
async function pressKeys(tab, text) {
  for (const character of text) await tab.keyboard.press(character);
}

// Text inserted without key events, as a phone's keyboard or dictation gives
// it: Chromium's own insertion of text, and in Firefox (whose driver inserts
// one character at a time) the same editing command it uses.
async function insertText(tab, engine, text) {
  if (engine === "chromium") {
    await tab.keyboard.sendCharacter(text);
  } else {
    await tab.evaluate((inserted) => document.execCommand("insertText", false, inserted), text);
  }
}

// A key with modifiers held, as a person presses it.
async function chord(tab, modifiers, name) {
  for (const modifier of modifiers) await tab.keyboard.down(modifier);
  await tab.keyboard.press(name);
  for (const modifier of [...modifiers].reverse()) await tab.keyboard.up(modifier);
}

// Starts recording each key-down after the page has seen it: its key and
// whether the page cancelled it.
async function watchKeyDowns(tab) {
  await tab.evaluate(() => {
    window.keyDowns = [];
    window.addEventListener("keydown", (event) => window.keyDowns.push([event.key, event.defaultPrevented]));
  });
}
const keyDowns = (tab) => tab.evaluate(() => window.keyDowns);

// A click that reloads or leaves the page, waited for with its navigation.
async function clickAndWaitForNavigation(tab, selector) {
  await tab.bringToFront();
  await Promise.all([tab.waitForNavigation(), tab.click(selector)]);
}

// The answers one by one, each once its question is on the screen.
async function answerEach(tab, answers, typeAnswer) {
  for (const answer of answers) {
    await waitFor(tab, (s) => s.cursorShown && lastLine(s).endsWith("?"), `a question before "${answer}"`);
    await typeAnswer(answer);
  }
}

// The paste event the browser gives on a paste key. Firefox leaves a
// constructed event's clipboard data empty: the data is put on the event.
async function paste(tab, text) {
  await tab.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData("text/plain", pasted);
    const event = new ClipboardEvent("paste", { bubbles: true, cancelable: true });
    Object.defineProperty(event, "clipboardData", { value: data });
    document.getElementById("keyboard").dispatchEvent(event);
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
    async run(tab, openAnother, engine) {
      await answerEach(tab, conversionAnswers, (answer) => insertText(tab, engine, answer + "\n"));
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
      assert.equal(state.button, "Run again");
      assert.deepEqual(state.lines, []);
    },
  },
  {
    name: "a bad setting in the address: the page's own words, and a run with the defaults",
    query: "?mode=9",
    async run(tab, openAnother) {
      const modeTakes = "The address has a bad setting: mode takes 0, 1, 2, 3 or 7.";
      const memoryTakes =
          "The address has a bad setting: memory takes a whole number of KiB from 1 to 1024.";
      const badSettings = [
        ["?mode=9", modeTakes],
        ["?mode", modeTakes],
        ["?mode=1%00x", modeTakes],
        ["?mode=3&mode=%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E", modeTakes],
        ["?memory=x", memoryTakes],
        ["?memory=60%00junk", memoryTakes],
      ];
      for (const [query, words] of badSettings) {
        const t = query === "?mode=9" ? tab : await openAnother(query);
        const state = await waitFor(t, ended, `the end of ${query}`);
        assert.equal(state.message, words, query);
        assert.equal(state.button, "Run with the defaults", query);
        assert.deepEqual(state.lines, [], `${query}: nothing on the screen`);
        assert.deepEqual(await t.$$eval("#status *", (elements) => elements.map((e) => e.id)),
                         ["message", "again"], `${query}: the message is text`);
      }
      await clickAndWaitForNavigation(tab, "#again");
      const state = await waitFor(tab, (s) => lastLine(s) === firstQuestion && !s.ended, "a run");
      assert.equal(await tab.evaluate(() => location.search), "");
      assert.deepEqual(new Set(state.rowWidths), new Set([80]));
    },
  },
  {
    name: "a key changes only its row; a click on the screen gives the keys back; the grid fits a phone",
    async run(tab, openAnother, engine) {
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
      await insertText(tab, engine, "J");
      await waitFor(tab, (s) => lastLine(s).endsWith("? J"), "the J typed after the click");
      await tab.setViewport({ width: 360, height: 640 });
      // The page fits its font again on the resize that follows; the mode stays.
      await tab.waitForFunction(() => {
        const box = document.getElementById("screen").getBoundingClientRect();
        return box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
      }, { timeout: 5000 });
      assert.deepEqual(new Set((await waitFor(tab, () => true, "")).rowWidths), new Set([80]));
    },
  },
  {
    name: "run again: the button starts a new run with the same settings",
    query: "?mode=1",
    async run(tab) {
      await paste(tab, "G\n29\n2\n1900\nBC\nN\n");
      assert.equal((await waitFor(tab, ended, "the end")).button, "Run again");
      await clickAndWaitForNavigation(tab, "#again");
      const state = await waitFor(tab, (s) => lastLine(s).endsWith("Type J or G: ?") && !s.ended,
                                  "a new run");
      assert.equal(state.cursorShown, true);
      assert.equal(await tab.evaluate(() => location.search), "?mode=1");
      assert.deepEqual(new Set(state.rowWidths), new Set([40]));
    },
  },
  {
    name: "the browser's own keys stay the browser's; their control bytes typed as glyphs; a paste",
    async run(tab, openAnother, engine) {
      await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the first question");
      await watchKeyDowns(tab);
      const browsers = [
        [[], "F5"], [["Control"], "r"], [["Control", "Shift"], "R"], [["Control"], "f"],
        [["Control"], "v"], [["Shift"], "Insert"], [["Meta"], "v"], [["Control"], "l"], [[], "F6"],
        [["Control"], "t"], [["Control"], "w"], [["Control"], "n"], [["Control"], "Tab"],
        [["Control"], "p"], [[], "F11"], [[], "F12"], [["Control", "Shift"], "I"],
        [["Control"], "="], [["Control"], "-"], [["Control"], "0"],
      ];
      for (const [modifiers, name] of browsers) await chord(tab, modifiers, name);
      // A key the page does type, after them: Ctrl+B, the byte 2.
      await chord(tab, ["Control"], "b");
      const state = await waitFor(tab, (s) => lastLine(s) === `${firstQuestion} \u263b`, "Ctrl+B's byte");
      const seen = (await keyDowns(tab)).filter(([name]) => !["Control", "Shift", "Meta"].includes(name));
      assert.deepEqual(seen, [...browsers.map(([, name]) => [name, false]), ["b", true]],
                       "only Ctrl+B cancelled");
      assert.equal(state.ended, false);
      // The glyphs of the bytes that Ctrl+V, Ctrl+R and Ctrl+F gave type those bytes.
      await insertText(tab, engine, "\u25ac\u2195\u2660");
      await waitFor(tab, (s) => lastLine(s) === `${firstQuestion} \u263b\u25ac\u2195\u2660`,
                    "the bytes typed as glyphs");
      await tab.keyboard.press("Escape");
      await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the answer erased");
      // A paste (the event the browser's paste keys give) with two conversions types both.
      await paste(tab, "J\n1\n1\n2000\nAD\nY\nG\n29\n2\n1900\nBC\nN\n");
      const end = await waitFor(tab, ended, "the end");
      for (const number of ["2451558", "1027524"]) {
        assert.ok(end.lines.includes(`(Julian Day number is  ${number} )`), `the result ${number}`);
      }
    },
  },
  {
    name: "the mode a window's width can show readably: 40 columns on a phone, 80 on a desktop",
    async run(tab, openAnother) {
      const sizes = [
        [{ width: 360, height: 640 }, "", 40],
        [{ width: 1024, height: 768 }, "", 80],
        [{ width: 360, height: 640 }, "?mode=3", 80],
      ];
      for (const [viewport, query, columns] of sizes) {
        const what = `${viewport.width} x ${viewport.height}${query}`;
        const t = await openAnother(query, viewport);
        const state = await waitFor(t, (s) => lastLine(s).endsWith("Type J or G: ?") && s.cursorShown,
                                    `the first question at ${what}`);
        assert.deepEqual(new Set(state.rowWidths), new Set([columns]), `${what}: the columns`);
        if (query === "") assert.ok(state.fontPx >= 12, `${what}: text of ${state.fontPx} px`);
        const boxes = await t.evaluate(() => {
          const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
          return { screen: box("screen"), cursor: box("cursor") };
        });
        assert.ok(boxes.screen.left >= 4 && boxes.screen.top >= 4 &&
                  boxes.screen.right <= viewport.width - 4 && boxes.screen.bottom <= viewport.height - 4,
                  `${what}: a margin around the grid: ${JSON.stringify(boxes.screen)}`);
        assert.ok(boxes.cursor.height >= 2, `${what}: the cursor ${boxes.cursor.height} px high`);
        const cellWidth = boxes.screen.width / columns;
        assert.ok(Math.abs(boxes.cursor.width - cellWidth) < 0.5,
                  `${what}: the cursor ${boxes.cursor.width} px wide, a cell ${cellWidth} px`);
      }
    },
  },
  {
    name: "a screen reader: the dialogue line by line in the live region, as text; the screen's name",
    async run(tab, openAnother, engine) {
      await answerEach(tab, conversionAnswers, async (answer) => {
        await pressKeys(tab, answer);
        await tab.keyboard.press("Enter");
      });
      let state = await waitFor(tab, ended, "the end");
      assert.deepEqual(state.spoken, spokenConversion);
      assert.equal(state.spokenOnlyText, true);
      const region = await tab.$eval("#spoken", (e) => [e.getAttribute("aria-live"), e.getAttribute("role")]);
      assert.deepEqual(region, ["polite", "log"]);
      if (engine === "chromium") {
        // Chromium's accessibility tree: the screen a named image with nothing
        // inside to read out, the dialogue a log.
        const tree = await tab.accessibility.snapshot({ interestingOnly: false });
        const nodes = [];
        const walk = (node) => { nodes.push(node); for (const child of node.children || []) walk(child); };
        walk(tree);
        const screen = nodes.find((node) => node.name === "daycount screen");
        assert.ok(screen, "a node named daycount screen");
        assert.equal(screen.role, "image");
        assert.deepEqual((screen.children || []).map((node) => node.name), [],
                         "the screen's rows are not in the tree");
        // The grid's rows (blank-padded to the grid's width) nowhere in the tree.
        assert.ok(!nodes.some((node) => / {40}$/.test(node.name || "")), "no row of the grid read out");
        assert.ok(nodes.some((node) => node.role === "log" && node.name === "daycount dialogue"));
      } else {
        console.log(`NOTE ${engine}: its driver gives no accessibility tree; the tree is read in Chromium`);
      }
      // An answer that is markup stays text.
      const t = await openAnother("");
      const markup = "<img src=x onerror=alert(1)>";
      await answerEach(t, [markup], async (answer) => {
        await insertText(t, engine, answer);
        await t.keyboard.press("Enter");
      });
      state = await waitFor(t, (s) => s.spoken.includes("Error! Retry please:"), "the retry spoken");
      assert.deepEqual(state.spoken.slice(3, 6), [firstQuestion, markup, "Error! Retry please:"]);
      assert.equal(state.spokenOnlyText, true);
      assert.equal(await t.$$eval("img", (elements) => elements.length), 0);
    },
  },
  {
    name: "hostile keys: long answers, every control key, characters code page 437 lacks, markup, held keys",
    async run(tab, openAnother, engine) {
      await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the first question");
      // 300 characters: the answer holds 255, Enter still ends it.
      await insertText(tab, engine, "x".repeat(300));
      let state = await waitFor(tab, (s) => s.lines.join("").includes("x".repeat(255)), "the long answer");
      assert.ok(!state.lines.join("").includes("x".repeat(256)), "at most 255 characters");
      await tab.keyboard.press("Enter");
      await waitFor(tab, (s) => s.lines.includes("Error! Retry please:"), "the retry");
      // Every Ctrl+letter the page types (Ctrl+C types 3 while nothing is
      // selected; Ctrl+M is 13 and ends the answer, as on the terminal), every
      // named key, held keys; then Esc clears the answer.
      await tab.keyboard.down("Control");
      for (const letter of "abcdeghijkmoqsuxyz") await tab.keyboard.press(letter);
      await tab.keyboard.up("Control");
      for (const name of ["Tab", "Insert", "Delete", "Home", "End", "PageUp", "PageDown", "ArrowUp",
                          "ArrowDown", "ArrowRight", "F1", "F2", "F3", "F4", "F7", "F8", "F9",
                          "F10"]) {
        await tab.keyboard.press(name);
      }
      for (let i = 0; i < 300; ++i) await tab.keyboard.down("7");  // held: repeats
      await tab.keyboard.up("7");
      state = await waitFor(tab, (s) => lastLine(s).endsWith("7777"), "the held key");
      await tab.keyboard.press("Escape");
      state = await waitFor(tab, (s) => lastLine(s) === firstQuestion, "the answer erased");
      // Characters code page 437 lacks give no key; those it has give their byte.
      await insertText(tab, engine, "€☺漢😀é½░");
      state = await waitFor(tab, (s) => lastLine(s).endsWith("é½░"), "the code page's characters");
      assert.equal(lastLine(state), `${firstQuestion} é½░`);
      await tab.keyboard.press("Escape");
      // Markup is shown as the characters typed, never taken as markup.
      const markup = "<b>x</b>&amp;<img src=x onerror=alert(1)>";
      await insertText(tab, engine, markup);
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
let failed = 0;
let passed = 0;
let enginesRun = 0;
try {
  for (const engine of Object.keys(engines)) {
    const executable = findBrowser(engine);
    if (!executable) {
      const why = `no ${engine} found (apt-get install ${engine === "firefox" ? "firefox-esr" : engine}, ` +
                  `or set ${engines[engine].variable})`;
      if (required.includes(engine)) {
        ++failed;
        console.log(`FAIL ${why}, and DAYCOUNT_BROWSERS requires it`);
      } else {
        console.log(`SKIPPED ${engine}: ${why}`);
      }
      continue;
    }
    ++enginesRun;
    const engineStart = Date.now();
    const browser = await startBrowser(executable, engine);
    try {
      for (const testCase of cases) {
        const opened = [];
        const openAnother = async (query, viewport = null) => {
          const one = await openPage(browser.browser, copy.url, query, viewport);
          opened.push(one);
          return one.tab;
        };
        const start = Date.now();
        try {
          const tab = await openAnother(testCase.query || "");
          await testCase.run(tab, openAnother, engine);
          for (const one of opened) assert.deepEqual(one.problems, [], "requests and console messages");
          ++passed;
          console.log(`PASS ${engine}: ${testCase.name} (${Date.now() - start} ms)`);
        } catch (error) {
          ++failed;
          console.log(`FAIL ${engine}: ${testCase.name}\n${error.stack || error}`);
        } finally {
          for (const one of opened) await one.tab.close();
        }
      }
    } finally {
      await browser.close();
    }
    console.log(`${engine}: ${Date.now() - engineStart} ms, the browser's start included`);
  }
} finally {
  copy.remove();
}
// The closing line in the plain form that test reports share: "N passed, N failed".
console.log(`${passed} passed, ${failed} failed`);
if (enginesRun === 0 && failed === 0) process.exit(77);
process.exit(failed === 0 ? 0 : 1);
