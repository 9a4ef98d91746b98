// The upload page: the first rows of the sheet in front. No route uploads them.

import { NOT_ANSWERING, byId, element, read, say } from "./carried.js";

const NOT_OPEN = "There is no sheet to show. In Excel, choose Upload to Server from the Quorvanta " +
  "Retail menu.";

// Numbers arrive with six decimals. A text may look the same, so a tooltip keeps what arrived.
const SIX_DECIMALS = /^-?(0|[1-9]\d*)\.\d{6}$/;

function cellFor(text) {
  if (!SIX_DECIMALS.test(text)) return element("td", { title: text }, text);
  return element("td", { title: text, class: "number" }, text.replace(/\.?0+$/, ""));
}

function showSheet({ sheetname, rows }) {
  byId("sheet").textContent = ` of ${sheetname}`;
  byId("extent").textContent = rows.length === 1 ? "The only row" : `The first ${rows.length} rows`;
  byId("rows").append(...rows.map((row) => element("tr", {}, ...row.map(cellFor))));
  byId(rows.length > 0 ? "preview" : "no_rows").hidden = false;
}

const reply = await read("/uploadwizard.json").catch(() => null);
if (reply?.data) showSheet(reply.data);
else say(byId("problem"), reply ? NOT_OPEN : NOT_ANSWERING, "bad");
