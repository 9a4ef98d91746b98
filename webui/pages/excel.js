// Fills the configuration page, which may be the carried one or the update host's. All that it
// takes from the page are these ids, any of which may be missing:
//
//   cfg_NAME      gets the value of the setting NAME
//   cfgdisp_NAME  is shown when there is such a setting
//   cfgtick_NAME  is a check box, ticked when the setting is on
//   serverlist    gets the servers and the form that adds one
"use strict";

import("/rr/carried.js").then(({ NOT_ANSWERING, byId, element, read, save, say, setConfig }) => {
  const NODE_FIELDS = [
    { key: "ip", label: "IP" },
    { key: "user", label: "User" },
    { key: "pass", label: "Password" },
  ];
  const HEADINGS = ["Status", "Profile", "Name", "IP or web address", "User", "Password"];
  const ADDED_NOTE = "added-server"; // In the session's storage, which outlives the reload.

  const readConfig = async () => (await read("/excelconfig.json")).data;

  // --- Settings ---

  function reveal(target) {
    target.hidden = false;
    if (getComputedStyle(target).display === "none") target.style.display = "revert";
  }

  function showSetting(name, value) {
    const [text, display, tick] = ["cfg_", "cfgdisp_", "cfgtick_"].map((id) => byId(id + name));
    if (text) text[text instanceof HTMLInputElement ? "value" : "textContent"] = value;
    if (display) reveal(display);
    if (tick) tick.checked = Boolean(value);
  }

  // --- The servers ---

  // "new-password" keeps the browser from filling in, and so saving, some other password.
  function inputFor(key, attributes) {
    const kind = key === "pass"
      ? { type: "password", autocomplete: "new-password" }
      : { type: "text", autocomplete: "off", spellcheck: "false" };
    return element("input", { ...kind, ...attributes });
  }

  // The mask of a password is only ever the box's placeholder, so it cannot be posted back.
  function showMask(box, mask) {
    box.placeholder = mask ?? "Enter a password";
  }

  async function forgetPassword(box, typed, serverIndex, nodeIndex) {
    const config = await readConfig().catch(() => null);
    showMask(box, config?.servers[serverIndex]?.node[nodeIndex]?.pass);
    if (box.value === typed) box.value = "";
  }

  function nodeCell(server, serverIndex, nodeIndex, { key, label }) {
    const node = server.node[nodeIndex];
    const owner = server.node.length > 1 ? `${server.name}, node ${nodeIndex + 1}` : server.name;
    const box = inputFor(key, {
      "data-addr": `server[${serverIndex}].node[${nodeIndex}].${key}`,
      "aria-label": `${label} of ${owner}`,
    });
    const status = element("p", { class: "status", role: "status" });
    if (key === "pass") showMask(box, node.pass);
    else box.value = node[key];

    async function saveBox() {
      if (key !== "pass") box.value = box.value.trim();
      const typed = box.value;
      box.ariaInvalid = "false";
      const saved = await save(box.dataset.addr, typed, status);
      box.ariaInvalid = String(!saved);
      if (saved && key === "pass") await forgetPassword(box, typed, serverIndex, nodeIndex);
    }

    box.addEventListener("input", () => {
      box.ariaInvalid = "false";
      say(status, "");
    });
    box.addEventListener("change", saveBox);
    // Enter tries a failed save again, although the text has not changed since.
    box.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && box.ariaInvalid === "true") saveBox();
    });
    return element("td", { class: "box" }, box, status);
  }

  function profileCells(server, rowspan) {
    const badge = server.active ? element("span", { class: "badge" }, "Active") : "";
    const file = server.inifile.split("\\").pop();
    const references = (server.refserver ?? []).map((text) =>
      element("p", { class: "hint" }, `Reference: ${text}`));
    return [
      element("td", { rowspan }, badge),
      element("td", { rowspan, class: "hint name", title: server.inifile }, file),
      element("th", { rowspan, class: "name", scope: "rowgroup" }, server.name, ...references),
    ];
  }

  function serverRows(server, serverIndex) {
    const rows = server.node.map((_, nodeIndex) =>
      element("tr", {}, ...NODE_FIELDS.map((f) => nodeCell(server, serverIndex, nodeIndex, f))));
    if (rows.length === 0) {
      const why = "No address: the profile's file lists none, or could not be read.";
      rows.push(element("tr", {}, element("td", { colspan: NODE_FIELDS.length }, why)));
    }
    rows[0].prepend(...profileCells(server, rows.length));
    return element("tbody", {}, ...rows);
  }

  function serverTable(servers) {
    const headings = HEADINGS.map((text) => element("th", { scope: "col" }, text));
    return element("section", { class: "card" },
      element("h2", {}, "Servers"),
      element("p", { class: "hint" },
        "A change is saved when you leave its box or press Enter. Formulas use the active " +
        "server; to choose another, use Switch Server in Excel's Quorvanta Retail menu."),
      element("div", { class: "scrolls" },
        element("table", { class: "servers" },
          element("thead", {}, element("tr", {}, ...headings)), ...servers.map(serverRows))));
  }

  function welcome() {
    return element("section", { class: "card empty" },
      element("h2", {}, "No server yet"),
      element("p", {},
        "Formulas get their values from your business's data server. Add it below, with the " +
        "address and login from whoever looks after it."));
  }

  // --- Adding a server ---

  // The add-in only says no, so the reason has to be worked out here.
  function whyRefused(name, servers) {
    if (servers.some((server) => server.name.toLowerCase() === name.toLowerCase())) {
      return `There is already a server called "${name}". Choose another name.`;
    }
    if (/[<>:"/\\|?*]|^[ .]*$/.test(name)) {
      return 'The name becomes part of a file name, so it needs a letter or a digit and cannot ' +
        'hold any of < > : " / \\ | ? *';
    }
    return `The name may be too long, a file server_${name}.json may be there already, or the ` +
      "add-in's folder could not be written to. Try another name, or look in the log.";
  }

  function reloadWithNote(text, tone) {
    sessionStorage.setItem(ADDED_NOTE, JSON.stringify({ text, tone }));
    location.reload();
  }

  function noteFromBeforeReload() {
    const note = JSON.parse(sessionStorage.getItem(ADDED_NOTE));
    sessionStorage.removeItem(ADDED_NOTE);
    return note ? notice(note.text, note.tone) : "";
  }

  async function addServer(form, problem, serversBefore) {
    const typed = new FormData(form);
    const [name, ip, user] = ["name", "ip", "user"].map((key) => typed.get(key).trim());
    const value = { profile: name, name, ip, user, pass: typed.get("pass") };
    if ((await setConfig("server[*new*]", value)) === "saved") {
      return reloadWithNote(`"${name}" was added and is now the active server. Recalculate in ` +
        "Excel (F9) to fetch values from it.", "good");
    }

    const servers = (await readConfig().catch(() => null))?.servers;
    if (!servers) return say(problem, NOT_ANSWERING, "bad");
    if (servers.slice(serversBefore.length).some((server) => server.name === name)) {
      return reloadWithNote(`"${name}" was added, but Excel may not remember that it is the ` +
        "active server. The log has the reason.", "bad");
    }
    say(problem, `The server was not added. ${whyRefused(name, servers)}`, "bad");
    form.elements.name.focus();
  }

  function formField(key, label, hint, attributes = {}) {
    const id = `new_${key}`;
    return element("div", {},
      element("label", { for: id }, label),
      inputFor(key, { id, name: key, "aria-describedby": `${id}_hint`, ...attributes }),
      element("p", { id: `${id}_hint`, class: "hint" }, hint));
  }

  function addForm(servers) {
    const problem = element("p", { id: "new_problem", class: "notice", role: "alert" });
    const button = element("button", { class: "primary" }, "Add server");
    const form = element("form", { class: "card" },
      element("h2", {}, "Add New Server"),
      element("div", { class: "fields new-server" },
        formField("name", "Name", "What you will call it in Excel.", { required: "" }),
        formField("ip", "IP or web address", "Begin with https:// for an encrypted connection.",
          { required: "", placeholder: "https://shop.example.com" }),
        formField("user", "User", "Empty if there is no login."),
        formField("pass", "Password", "Stored encrypted.")),
      problem,
      button);
    form.addEventListener("submit", async (event) => {
      event.preventDefault();
      say(problem, "");
      button.disabled = true;
      await addServer(form, problem, servers);
      button.disabled = false;
    });
    return form;
  }

  // --- The page ---

  function notice(text, tone) {
    return element("p", { class: "notice", role: "status", "data-tone": tone }, text);
  }

  async function fillPage() {
    const list = byId("serverlist");
    const config = await readConfig().catch(() => null);
    if (!config) return list?.replaceChildren(notice(NOT_ANSWERING, "bad"));

    for (const [name, value] of Object.entries(config)) showSetting(name, value);
    const { servers } = config;
    const known = servers.length > 0 ? serverTable(servers) : welcome();
    list?.replaceChildren(noteFromBeforeReload(), known, addForm(servers));
    if (servers.length === 0) byId("new_name")?.focus();
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", fillPage);
  else fillPage();
});
