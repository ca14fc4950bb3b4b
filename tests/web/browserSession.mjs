// The browsers on the built page, for the browser test and the benchmark:
// finding and starting headless Chromium and Firefox, opening daycount.html
// alone from a fresh folder through file://, watching every request and
// console message, and reading the screen as the user sees it.
import { mkdtempSync, copyFileSync, rmSync, existsSync, accessSync, constants } from "node:fs";
import { tmpdir } from "node:os";
import { join, delimiter } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

// The engines, each with the variable that names its program and the usual names on PATH.
export const engines = {
  chromium: { variable: "DAYCOUNT_CHROMIUM", names: ["chromium", "chromium-browser", "google-chrome"] },
  firefox: { variable: "DAYCOUNT_FIREFOX", names: ["firefox-esr", "firefox"] },
};

// An engine's program: its variable names it, or the first of the usual names on PATH.
export function findBrowser(engine) {
  const { variable, names } = engines[engine];
  if (process.env[variable]) return process.env[variable];
  for (const folder of (process.env.PATH || "").split(delimiter)) {
    for (const name of names) {
      const candidate = join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

export const findChromium = () => findBrowser("chromium");

export async function startBrowser(executablePath, engine = "chromium") {
  const profile = mkdtempSync(join(tmpdir(), "daycount-profile-"));
  let browser;
  if (engine === "firefox") {
    // WebDriver BiDi, in a profile of its own.
    browser = await puppeteer.launch({
      browser: "firefox", executablePath, headless: true, userDataDir: profile,
    });
  } else {
    const args = [
      "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
    ];
    // Chromium's sandbox cannot start as root; nobody else needs it turned off.
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    browser = await puppeteer.launch({ executablePath, headless: false, args });
  }
  return {
    browser,
    engine,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The page copied alone into an empty folder, as someone who saved it would have it.
export function lonePageCopy(builtPage) {
  if (!existsSync(builtPage)) throw new Error(`no page at ${builtPage}: build it first`);
  const folder = mkdtempSync(join(tmpdir(), "daycount-page-"));
  const page = join(folder, "daycount.html");
  copyFileSync(builtPage, page);
  return { url: pathToFileURL(page).href, remove: () => rmSync(folder, { recursive: true, force: true }) };
}

// A tab on the page with `query`; `problems` collects every request that is not
// the page itself (with that query, or with none: the run with the defaults) or
// data inside it, every console error or warning, and every uncaught exception.
export async function openPage(browser, pageUrl, query = "", viewport = null) {
  const tab = await browser.newPage();
  if (viewport) await tab.setViewport(viewport);
  const problems = [];
  tab.on("request", (request) => {
    const url = request.url();
    if (url !== pageUrl + query && url !== pageUrl && !url.startsWith("data:")) {
      problems.push(`request: ${url}`);
    }
  });
  tab.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warn") {
      problems.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  tab.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  await tab.goto(pageUrl + query);
  return { tab, problems };
}

// What the page shows: the screen's lines, trailing blanks and trailing empty
// lines left out (as a transcript writes a screen), the cursor, the message
// line, whether the run has ended, and whether the screen holds anything but text.
export async function pageState(tab) {
  return tab.evaluate(() => {
    const screen = document.getElementById("screen");
    const cursor = document.getElementById("cursor");
    const lines = screen.textContent.split("\n").map((line) => line.replace(/ +$/, ""));
    while (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
    return {
      lines,
      rowWidths: screen.textContent.split("\n").map((line) => [...line].length),
      cursorShown: cursor.classList.contains("shown"),
      cursorColumn: Math.round(parseFloat(cursor.style.left)) + 1,
      cursorRow: Math.round((parseFloat(cursor.style.top) - 0.9) / 1.2) + 1,
      message: document.getElementById("message").textContent,
      ended: !document.getElementById("again").hidden,
      button: document.getElementById("again").textContent,
      spoken: [...document.getElementById("spoken").childNodes].map((node) => node.textContent),
      spokenOnlyText: [...document.getElementById("spoken").querySelectorAll("*")].every(
          (element) => element.tagName === "DIV" && element.children.length === 0),
      fontPx: parseFloat(getComputedStyle(document.getElementById("display")).fontSize),
      onlyText: [...screen.childNodes].every((node) => node.nodeType === Node.TEXT_NODE),
    };
  });
}

// Waits until `condition` holds for the page's state; returns that state.
export async function waitFor(tab, condition, what, timeoutMs = 20000) {
  const start = Date.now();
  let state;
  for (;;) {
    state = await pageState(tab);
    if (condition(state)) return state;
    if (Date.now() - start > timeoutMs) {
      throw new Error(`timed out waiting for ${what}; the screen:\n${state.lines.join("\n")}\n` +
                      `message: ${state.message}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

export const lastLine = (state) => state.lines[state.lines.length - 1] || "";
