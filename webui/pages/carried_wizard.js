// The pinboard wizard. A formula is edited in parts or, when they cannot hold it, as text.

import { NOT_ANSWERING, byId, element, inA1Style, post, read, say } from "./carried.js";
import {
  MAX_FORMULA_LENGTH, PARAMETER_COUNT, askAboutReferences, evaluate, formulaOf, isReference,
  membersOf, partsOf,
} from "./carried_formula.js";

const TYPING_PAUSE_MS = 400;
const DIGITS_THAT_EXCEL_KEEPS = 15;

// The pinboards that the add-in itself knows, with their parameters. A server has many more.
const KNOWN_PINBOARDS = new Map([
  ["product.description", ["Product id"]],
  ["product.onhand", ["Product id", "Location id"]],
  ["product.currentcost", ["Product id"]],
  ["product.reorderlevel", ["Product id"]],
  ["department.description", ["Department id"]],
]);

const NO_PARTS = { pinboard: "", parameters: [] };

const nameBox = byId("pinboard");
const textBox = byId("formula_text");
const parameterFields = Array.from({ length: PARAMETER_COUNT }, (_, i) => addParameterField(i + 1));

function addParameterField(number) {
  const id = `p${number}`;
  const meaning = element("span", { class: "hint" });
  const box = element("input", { id, type: "text", "aria-describedby": `${id}_kind` });
  const kind = element("p", { id: `${id}_kind`, class: "status" });
  byId("parameters").append(
    element("div", {}, element("label", { for: id }, `P${number} `, meaning), box, kind));
  return { meaning, box, kind };
}

// --- What is being edited ---

const isText = () => !byId("text").hidden;

function typedParts() {
  const parameters = parameterFields.map(({ box }) => box.value);
  return { pinboard: nameBox.value.trim(), parameters };
}

function typedFormula() {
  if (isText()) return textBox.value.trim();
  return typedParts().pinboard ? formulaOf(typedParts()) : "";
}

function chooseEditor(asText) {
  byId("text").hidden = !asText;
  byId("parts").hidden = byId("built").hidden = asText;
  byId("switch").textContent = asText ? "Edit in parts" : "Edit as text";
  (asText ? textBox : nameBox).focus();
  preview();
}

function editInParts({ pinboard, parameters }) {
  nameBox.value = pinboard;
  parameterFields.forEach(({ box }, i) => (box.value = parameters[i] ?? ""));
  chooseEditor(false);
}

function editAsText(formula) {
  textBox.value = formula;
  chooseEditor(true);
}

async function switchEditor() {
  say(byId("status"), "");
  if (!isText()) {
    await askAboutReferences(typedParts());
    return editAsText(typedFormula());
  }
  const parts = typedFormula() ? await partsOf(typedFormula()) : NO_PARTS;
  if (parts) return editInParts(parts);
  say(byId("status"), "The parts cannot hold this formula. Clear it to start afresh.", "bad");
}

// --- The preview ---

function showFormula() {
  const meanings = KNOWN_PINBOARDS.get(typedParts().pinboard.toLowerCase()) ?? [];
  parameterFields.forEach(({ meaning, box, kind }, i) => {
    meaning.textContent = meanings[i] ?? "";
    say(kind, isReference(box.value) ? `The value in ${box.value}` : "");
  });
  byId("formula").textContent = typedFormula() || "=pinboard(…)";
}

// The text and the tone for a result.
function describe(value) {
  if (value === null) {
    return ["No result. Check the name, the parameters and the server, or see the log.", "bad"];
  }
  if (value === "") return ["The result is empty."];
  if (typeof value === "string") return [value, value.startsWith("ERROR") ? "bad" : "value"];
  return [String(Number(value.toPrecision(DIGITS_THAT_EXCEL_KEEPS))), "value"];
}

// Every edit raises it, so that an answer to an earlier edit is never shown for a later one.
let edition = 0;
let pauseTimer;
let awaitsTab = false;

function forgetResult(text) {
  clearTimeout(pauseTimer);
  awaitsTab = false;
  showFormula();
  say(byId("result"), text);
  return ++edition;
}

async function resultOfEdit() {
  if (!typedFormula()) return ["Name a pinboard to see its value here."];
  const parts = isText() ? await partsOf(typedFormula()) : typedParts();
  if (!parts) return ["This formula has no preview. Excel calculates it once it is inserted."];
  await askAboutReferences(parts);
  showFormula();
  return describe(await evaluate(parts));
}

async function preview() {
  const mine = forgetResult("Calculating…");
  const result = await resultOfEdit().catch(() => ["Excel did not answer in time.", "bad"]);
  if (mine === edition) say(byId("result"), ...result);
}

// Half a name is not tried: each would go to the server and end in the error list.
function onInput({ target }) {
  say(byId("status"), "");
  if (target === nameBox || target === textBox) {
    forgetResult("Press Tab to see the result.");
    awaitsTab = true;
  } else {
    forgetResult("Calculating…");
    pauseTimer = setTimeout(preview, TYPING_PAUSE_MS);
  }
}

// --- Ending ---

// The route answers 400 whatever it did, so any answer will do. Without a formula in `members` the
// cell stays as it is.
async function close(members, doneText) {
  clearTimeout(pauseTimer);
  byId("insert").disabled = true;
  try {
    await post("/setpinboardwizard", { ...members, close: true });
    say(byId("status"), doneText, "good");
  } finally {
    byId("insert").disabled = false;
  }
}

function objectionTo(formula) {
  if (!formula) return isText() ? "Write a formula first." : "Name a pinboard first.";
  if (!formula.startsWith("=")) return "A formula begins with =.";
  if (formula.length <= MAX_FORMULA_LENGTH) return null;
  return `The formula has ${formula.length} characters, and at most ${MAX_FORMULA_LENGTH} fit.`;
}

async function insert() {
  const formula = typedFormula();
  const objection = objectionTo(formula);
  if (!objection) return close(isText() ? { formula } : membersOf(typedParts()), "Sent to Excel");
  say(byId("status"), objection, "bad");
  (isText() ? textBox : nameBox).focus();
}

const cancel = () => close({}, "Cancelled");

// --- Starting ---

const attempt = (action) => action().catch(() => say(byId("status"), NOT_ANSWERING, "bad"));

function connectControls() {
  byId("wizard").addEventListener("input", onInput);
  for (const type of ["change", "focusout"]) {
    byId("wizard").addEventListener(type, () => awaitsTab && preview());
  }
  byId("wizard").addEventListener("submit", (event) => {
    event.preventDefault();
    attempt(insert);
  });
  byId("switch").addEventListener("click", () => attempt(switchEditor));
  byId("cancel").addEventListener("click", () => attempt(cancel));
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && !event.isComposing) attempt(cancel);
  });
}

async function start({ cell, srcformula }) {
  const parts = await partsOf(srcformula).catch(() => null);
  byId("cell").textContent = cell ? ` for ${inA1Style(cell)}` : "";
  byId("source").textContent = srcformula;
  byId("replaced").hidden = srcformula === "";
  const options = [...KNOWN_PINBOARDS.keys()].map((value) => element("option", { value }));
  byId("known_pinboards").append(...options);
  connectControls();
  byId("wizard").hidden = byId("actions").hidden = false;

  if (!parts && /^=.*pinboard\(/is.test(srcformula)) editAsText(srcformula);
  else editInParts(parts ?? NO_PARTS);
}

const NOT_OPEN = "The wizard is not open. In Excel, select a cell and choose Pinboard Wizard from " +
  "the Quorvanta Retail menu.";

const reply = await read("/pinboardwizard.json").catch(() => null);
if (reply?.data) await start(reply.data);
else say(byId("problem"), reply ? NOT_OPEN : NOT_ANSWERING, "bad");
