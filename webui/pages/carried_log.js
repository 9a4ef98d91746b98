// The log page: the error list and the statistics.

import { NOT_ANSWERING, byId, element, inA1Style, read, say } from "./carried.js";

const CELLS_AT_FIRST_SIGHT = 3;
const MOST_WAITING_ROWS = 20;

const ADVICE = [
  [/^No data server is defined/, "Add one on the Configuration page."],
  [/^Unable to find server/, "The formula's Server Override must name a configured server."],
  [/^Pinboard HTTP=40[13] /, "The server refused the login. Check the user and the password."],
  [/^Pinboard HTTP=404 /, "The server may not know a pinboard of that name."],
  [/decoding server URL/, "Check the server's address on the Configuration page."],
];

const textCell = (...children) => element("td", { class: "wraps" }, ...children);
const numberCell = (value) => element("td", { class: "number" }, value.toLocaleString());

// Fills the table within the element, which is hidden while there are no rows.
function showRows(id, rows) {
  const body = element("tbody");
  for (const cells of rows) body.append(element("tr", {}, ...cells));
  byId(id).querySelector("tbody").replaceWith(body);
  byId(id).hidden = rows.length === 0;
}

function cellList(cells) {
  const lines = cells.map((cell) => element("div", {}, inA1Style(cell)));
  const rest = lines.splice(CELLS_AT_FIRST_SIGHT);
  if (rest.length === 0) return lines;
  return [...lines, element("details", {}, element("summary", {}, `${rest.length} more`), ...rest)];
}

function errorRow({ msg, cnt, cells = [] }) {
  const advice = ADVICE.find(([pattern]) => pattern.test(msg))?.[1];
  return [
    textCell(msg, advice ? element("p", { class: "hint" }, advice) : ""),
    numberCell(cnt),
    textCell(...cellList(cells)),
  ];
}

function pinboardRow([name, { count, network, cache, autocache, shortcircuit, error, networkms }]) {
  const exchanges = network + error;
  const wait = exchanges > 0 ? `${Math.round(networkms / exchanges).toLocaleString()} ms` : "–";
  const figures = [count, network, cache + autocache + shortcircuit, error, wait];
  return [textCell(name), ...figures.map(numberCell)];
}

function waitingRow({ pinboard, sheet, cell }) {
  return [textCell(pinboard), textCell(inA1Style(`${sheet}!${cell}`))];
}

function showErrors(data) {
  showRows("errors", data.errors.map(errorRow));
  byId("no_errors").hidden = data.errors.length > 0;
  byId("log").textContent = JSON.stringify(data, null, 2);
}

function showStatistics(data) {
  for (const tile of document.querySelectorAll("[data-counter]")) {
    tile.textContent = data[tile.dataset.counter].toLocaleString();
  }
  showRows("pinboards", Object.entries(data.pinboards).map(pinboardRow));

  const waiting = data.activepinboards ?? [];
  showRows("waiting", waiting.slice(0, MOST_WAITING_ROWS).map(waitingRow));
  byId("waiting_count").textContent = waiting.length.toLocaleString();
  byId("statistics").textContent = JSON.stringify(data, null, 2);
}

// What was read last stays on the page when Excel has gone.
async function refresh() {
  const replies = await Promise.all(["/excelerrors.json", "/excelstats.json"].map(read))
    .catch(() => null);
  say(byId("problem"), replies ? "" : NOT_ANSWERING, "bad");
  if (!replies) return;

  showErrors(replies[0].data);
  showStatistics(replies[1].data);
  say(byId("updated"), `Since Excel started, up to ${new Date().toLocaleTimeString()}.`);
  byId("report").hidden = false;
}

byId("refresh").addEventListener("click", refresh);
refresh();
