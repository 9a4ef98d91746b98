// What the carried pages share. The update host may replace excel.js and any page, one at a time,
// so none of those relies on another: they rely only on the files named carried*, which the host
// does not publish.

const PATIENCE_MS = 30_000;

export const NOT_ANSWERING =
  "Excel is not answering. If it has been closed, start it and open this page again from the " +
  "Quorvanta Retail menu.";

export const byId = (id) => document.getElementById(id);

// A new element. Children that are strings become text, so no value is ever read as HTML.
export function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  node.append(...children);
  return node;
}

// Puts a message into a status line or a notice. The tone is "good", "bad" or none.
export function say(target, text, tone = "") {
  target.textContent = text;
  target.dataset.tone = tone;
}

// --- Routes ---

// The document of a route that is read. Throws when there is none.
export async function read(route) {
  const response = await fetch(route, { signal: AbortSignal.timeout(PATIENCE_MS) });
  return response.json();
}

// The response, whatever its status. Throws when there is none.
export function post(route, body) {
  return fetch(route, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
    keepalive: true, // A change made just before the page is closed still arrives.
    signal: AbortSignal.timeout(PATIENCE_MS),
  });
}

let lastChange = Promise.resolve();

// Gives "saved", "refused" or "unanswered". Changes arrive in the order in which they were made.
export function setConfig(addr, value) {
  lastChange = lastChange
    .then(() => post("/setconfig", { addr, value }))
    .then((response) => (response.ok ? "saved" : "refused"), () => "unanswered");
  return lastChange;
}

// Makes a change and tells in `status` how that went. True when it was saved.
export async function save(addr, value, status, savedText = "Saved") {
  say(status, "Saving…");
  const outcome = await setConfig(addr, value);
  const texts = {
    saved: savedText,
    refused: "Not saved: the file could not be written. The log has the reason.",
    unanswered: "Not saved: Excel is not answering.",
  };
  say(status, texts[outcome], outcome === "saved" ? "good" : "bad");
  return outcome === "saved";
}

// --- Cells ---

const LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

function columnLetters(column) {
  if (column === 0) return "";
  const last = (column - 1) % LETTERS.length;
  return columnLetters((column - 1 - last) / LETTERS.length) + LETTERS[last];
}

// The add-in says "Sheet1!R5C2" where people know "Sheet1!B5".
export function inA1Style(cell) {
  return cell.replace(/R(\d+)C(\d+)$/, (_, row, column) => columnLetters(Number(column)) + row);
}
