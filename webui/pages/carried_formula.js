// Between a pinboard formula and its parts, { pinboard, parameters }. The add-in builds the formula
// that is inserted (webui/bridge/pinboard_formula.cpp); these follow its rules, to show it first.

import { post } from "./carried.js";

export const PARAMETER_COUNT = 6;
export const MAX_FORMULA_LENGTH = 1127;

const PLAIN_NUMBER = /^(0|-?[1-9]\d{0,14})$/;
const REFERENCE_CANDIDATE = /^[A-Za-z0-9$[\]-]+$/;
const REFERENCE_TYPES = [8, 1024]; // xltypeRef and xltypeSRef

const CALL = /^=\s*pinboard\((.*)\)\s*$/is;
const ARGUMENT = /\s*("(?:[^"]|"")*"|[^",\s]*)\s*,/gy;

const quoted = (text) => `"${text.replaceAll('"', '""')}"`;
const unquoted = (text) => (text.startsWith('"') ? text.slice(1, -1).replaceAll('""', '"') : text);

// The parts as the routes take them.
export function membersOf({ pinboard, parameters }) {
  return { pinboard, ...Object.fromEntries(parameters.map((text, i) => [`p${i + 1}`, text])) };
}

async function callExcel(request) {
  return (await post("/excelcall", request)).json();
}

// What Excel makes of the parts: a number, a text, or null for an error.
export async function evaluate(parts) {
  return (await callExcel({ tryformula: membersOf(parts) })).tryformula;
}

// Only Excel knows whether a word names a cell. The sheet cannot change while the wizard is open.
const references = new Map();

export const isReference = (text) => references.get(text) === true;

export async function askAboutReferences({ parameters }) {
  for (const text of parameters) {
    const isCandidate = REFERENCE_CANDIDATE.test(text) && !PLAIN_NUMBER.test(text);
    if (!isCandidate || references.has(text)) continue;
    const { indirect } = await callExcel({ indirect: text });
    references.set(text, REFERENCE_TYPES.includes(indirect.xltype));
  }
}

function argumentFor(text) {
  return text === "" || PLAIN_NUMBER.test(text) || isReference(text) ? text : quoted(text);
}

export function formulaOf({ pinboard, parameters }) {
  const given = parameters.slice(0, parameters.findLastIndex((text) => text !== "") + 1);
  return `=pinboard(${[quoted(pinboard), ...given.map(argumentFor)].join(",")})`;
}

// The arguments as they are written. Null unless the formula is one call with simple arguments.
function argumentsOf(formula) {
  const inside = CALL.exec(formula)?.[1];
  if (inside === undefined) return null;
  const matches = [...`${inside},`.matchAll(ARGUMENT)];
  if (matches.map((match) => match[0]).join("") !== `${inside},`) return null;
  const written = matches.map((match) => match[1]);
  while (written.at(-1) === "") written.pop();
  return written;
}

// Null when building from the parts would change what the formula means: it has a server override
// or a sum in it, say, or the text "B2", which would turn into the cell.
export async function partsOf(formula) {
  const [name, ...written] = argumentsOf(formula) ?? [];
  if (!name?.startsWith('"') || written.length > PARAMETER_COUNT) return null;

  const parts = { pinboard: unquoted(name), parameters: written.map(unquoted) };
  await askAboutReferences(parts);
  const keepsMeaning = (text, i) =>
    written[i].startsWith('"') ? !isReference(text) : argumentFor(text) === text;
  return parts.parameters.every(keepsMeaning) ? parts : null;
}
