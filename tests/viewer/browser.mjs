// Debian's chromium, driven by playwright-core (no browser download), for the pages' tests: a
// fresh profile per context, and the page's errors, console errors and every request other
// than the page's own file collected.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import { chromium } from "playwright-core";
import { makeScratchFolder } from "../support/scratch.mjs";

function chromiumPath() {
  const found = spawnSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).stdout.trim();
  assert.ok(found, "chromium is not on PATH");
  return found;
}

// contextOptions: playwright's options of the context, over a desktop window of 1280 x 900.
export async function openBrowser(contextOptions = {}) {
  const profile = makeScratchFolder("chromium");
  const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args: flags, viewport: { width: 1280, height: 900 }, acceptDownloads: true,
    ...contextOptions,
  });
  return {
    context,
    // A page with its problems collected: errors (uncaught, and console errors) and requests
    // that left the local file system.
    async newPage() {
      const page = await context.newPage();
      const problems = { errors: [], requests: [] };
      page.on("pageerror", (e) => problems.errors.push(String(e)));
      page.on("console", (m) => { if (m.type() === "error") problems.errors.push(`console: ${m.text()}`); });
      page.on("request", (r) => { if (!/^(file|data|blob):/.test(r.url())) problems.requests.push(r.url()); });
      return { page, problems };
    },
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
