// The settings of the configuration page. The rest of that page belongs to excel.js.

import { byId, read, save, say } from "./carried.js";

const statusOf = (control) => control.closest(".setting").querySelector(".status");

// A box that could not be saved goes back, so that the page shows what is in force.
async function saveTick(box, name, value) {
  const wanted = box.checked;
  if (!(await save(`system.${name}`, String(value), statusOf(box)))) box.checked = !wanted;
}

function connectSwitch(name) {
  const box = byId(`cfgtick_${name}`);
  box.addEventListener("change", () => saveTick(box, name, Number(box.checked)));
}

// The value of each day's box is its bit of the mask.
function connectUpdateDays(mask) {
  const days = [...byId("update_days").elements];
  const tickedMask = () => days.reduce((sum, day) => sum | (day.checked ? day.value : 0), 0);
  for (const day of days) {
    day.checked = (mask & day.value) !== 0;
    day.addEventListener("change", () => saveTick(day, "autoupdatedaymask", tickedMask()));
  }
}

function connectPort(port) {
  const box = byId("port");
  box.value = port;
  box.addEventListener("change", async () => {
    let saved = false;
    if (box.validity.valid) {
      saved = await save("system.webserverport", String(box.valueAsNumber), statusOf(box),
        "Saved. It is used from the next time Excel starts.");
    } else {
      say(statusOf(box), `Not saved: a port is a whole number from 0 to ${box.max}.`, "bad");
    }
    box.ariaInvalid = String(!saved);
  });
}

// When Excel does not answer, excel.js says so.
const config = (await read("/excelconfig.json").catch(() => null))?.data;
if (config) {
  ["autocache", "autoupdate", "webserverautostart"].forEach(connectSwitch);
  connectUpdateDays(config.autoupdatedaymask);
  connectPort(config.webserverport);
  byId("settings").hidden = false;
}
