// The three views of a setup: choose what to do, watch it happen, and see how it ended.
"use strict";

const MODES = { none: 0, remove: 1, install: 2, repair: 3 };

const element = (id) => document.getElementById(id);
const form = element("choose");

// Each has its id, title, whether it is installed, its mode, the ids that it requires, and its check box.
let products = [];
// The result of each product that ran in this run, by its id.
const outcomes = new Map();

const chosenAction = () => form.elements.action.value;
const chosenProducts = () => products.filter((product) => product.box.checked);

// The task bar shows the title.
function show(view, heading) {
  for (const step of element("steps").children) {
    const current = step.dataset.view === view;
    element(step.dataset.view).hidden = !current;
    step.ariaCurrent = current ? "step" : null;
  }
  element("languages").hidden = view !== "choose";
  document.title = `${heading} - Kiv Setup`;
}

async function readProduct({ id, installed }) {
  const { setup_mode: mode } = await engine.get("mode", id);
  // Only the engine is sure of an answer to this.
  const requirements = await engine.get("required_products", id).catch(() => ({ products: [] }));
  const required = requirements.products.map((product) => product.id);
  return { id, installed, mode, required, title: await texts.get(`Product_${id}`, id) };
}

async function addRow(product) {
  const row = element("product").content.cloneNode(true);
  row.querySelector("strong").textContent = product.title;
  row.querySelector("small").textContent = await texts.get(`Product_${product.id}_About`, "");
  row.querySelector(".state").textContent = await texts.get(product.installed ? "Installed" : "NotInstalled");
  row.querySelector(".state").classList.toggle("good", product.installed);
  product.box = row.querySelector("input");
  product.box.onchange = () => {
    choose(product, product.box.checked);
    updateSummary();
  };
  element("products").append(row);
}

// A product is installed or repaired only together with what it requires, and removed only with what requires it.
function choose(product, checked) {
  if (product.box.disabled) return;
  product.box.checked = checked;
  const towardsRequired = checked !== (chosenAction() === "remove");
  for (const other of products) {
    const tied = towardsRequired ? product.required.includes(other.id) : other.required.includes(product.id);
    if (tied && other.box.checked !== checked) choose(other, checked);
  }
}

// The command line's products come first; without any, all that the action applies to are chosen.
function offerProducts() {
  const action = chosenAction();
  const asked = products.filter((product) => product.mode === MODES[action]);
  for (const product of products) {
    product.box.checked = false;
    product.box.disabled = action !== "install" && !product.installed;
  }
  for (const product of asked.length > 0 ? asked : products) choose(product, true);
  return updateSummary();
}

async function updateSummary() {
  const count = chosenProducts().length;
  element("start").disabled = count === 0;
  element("start").textContent = await texts.get(`${chosenAction()}_Verb`);
  element("summary").textContent = await texts.count("Chosen", count);
}

function firstAction() {
  if (products.every((product) => product.mode === MODES.none)) {
    return products.every((product) => product.installed) ? "repair" : "install";
  }
  return ["remove", "repair", "install"].find((action) => products.some((product) => product.mode === MODES[action]));
}

async function showChoice() {
  products = await Promise.all((await engine.get("products_info")).products.map(readProduct));
  if (products.length === 0) return showEnd("bad", "Failed", await texts.get("NoProducts"));
  products.sort((a, b) => a.required.length - b.required.length);
  for (const product of products) await addRow(product);

  // Once anything is installed, all products go where that is.
  const anyInstalled = products.some((product) => product.installed);
  element("folder").value = (await engine.get("install_base_path")).install_base_dir;
  element("folder").disabled = element("browse").disabled = anyInstalled;
  for (const radio of form.elements.action) radio.disabled = radio.value !== "install" && !anyInstalled;
  form.elements.action.value = firstAction() ?? "install";
  await offerProducts();
  show("choose", form.querySelector("h1").textContent);
  element("start").focus();
}

async function acceptFolder() {
  try {
    await engine.set("install_base_path", { install_base_dir: element("folder").value.trim() });
    return true;
  } catch (error) {
    element("refusal").textContent = await texts.error(error.code);
    element("folder").ariaInvalid = true;
    element("folder").focus();
    return false;
  }
}

async function showWork(action, chosen) {
  const heading = await texts.get(`${action}_Working`);
  element("work-heading").textContent = heading;
  const marks = new Map();
  for (const product of action === "remove" ? [...chosen].reverse() : chosen) {
    const item = element("outcomes").appendChild(document.createElement("li"));
    item.textContent = product.title;
    marks.set(product.id, item);
  }

  let finished = 0;
  engine.on("download_progress", async ({ progress }) => {
    const text = await texts.get(`Downloading|%percent%=${progress}|`);
    if (!element("cancel").disabled) element("status").textContent = text;
  });
  outcomes.clear();
  engine.on("exec_prod_finished", ({ result }, id) => {
    outcomes.set(id, result);
    marks.get(id)?.classList.add(succeeded(result) ? "good" : "bad");
    element("progress").value = ++finished / chosen.length;
  });
  show("work", heading);
}

async function showEnd(verdict, headingName, explanation, offerRestart = false) {
  const heading = await texts.get(headingName);
  element("verdict").className = verdict;
  element("done-heading").textContent = heading;
  element("explanation").textContent = explanation;
  element("restart").hidden = !offerRestart;
  show("done", heading);
  element("finish").focus();
}

const parameter = (text) => text.replaceAll("|", "/");
const hexadecimal = (code) => `0x${(code >>> 0).toString(16).toUpperCase().padStart(8, "0")}`;
const titleOf = (id) => products.find((product) => product.id === id)?.title ?? id;

// The run's failure, and a line for each product that failed: its title, what its code means, and the code. A chosen
// product that did not run is named with what it requires and lacked, which a retry alone would lack again.
async function failureText(result, chosen) {
  const lines = [await texts.error(result)];
  for (const [id, code] of outcomes) {
    if (succeeded(code)) continue;
    const reason = await texts.error(code);
    lines.push(await texts.get(`ProductFailed|%product%=${parameter(titleOf(id))}|%reason%=${parameter(reason)}|` +
                               `%code%=${hexadecimal(code)}|`));
  }
  for (const product of chosen.filter(({ id }) => !outcomes.has(id))) {
    const lacking = product.required.filter((id) => !succeeded(outcomes.get(id) ?? -1)).map(titleOf);
    if (lacking.length === 0) continue;
    lines.push(await texts.get(`ProductLacks|%product%=${parameter(product.title)}|` +
                               `%required%=${parameter(lacking.join(", "))}|`));
  }
  return lines.join("\n");
}

async function showOutcome(action, chosen, { result, restart, canceled }) {
  const offerRestart = restart !== 0;
  if (canceled) return showEnd("neutral", "Canceled", await texts.get("CanceledAbout"), offerRestart);
  if (!succeeded(result)) return showEnd("bad", "Failed", await failureText(result, chosen), offerRestart);
  if (offerRestart) return showEnd("neutral", "RestartNeeded", await texts.get("RestartAbout"), offerRestart);
  return showEnd("good", "Succeeded", await texts.count(`${action}_Done`, chosen.length));
}

async function start() {
  const action = chosenAction();
  const chosen = chosenProducts();
  if (!(await acceptFolder())) return;
  await showWork(action, chosen);
  for (const product of products) {
    await engine.set("mode", { setup_mode: chosen.includes(product) ? MODES[action] : MODES.none }, product.id);
  }
  await showOutcome(action, chosen, await engine.run("execute", "exec_finished"));
}

async function restart() {
  const { result } = await engine.run("system_restart", "system_restart_finished", { closeapps: false, timeout: 0 });
  if (!succeeded(result)) throw new SetupError(result, "run system_restart");
  closeWindow();
}

async function changeLanguage(id) {
  const changed = await texts.changeLanguage(id);
  if (changed) location.reload();
  return changed;
}

// Whatever goes wrong ends in words, never in a page that does nothing. A request that the engine refused is named
// with its product, since the setup's log names it so.
async function showFailure(error) {
  if (!(error instanceof SetupError)) return showEnd("bad", "Failed", error.message);
  const refused = await texts.get(`RequestRefused|%request%=${parameter(error.request)}|` +
                                  `%code%=${hexadecimal(error.code)}|`);
  await showEnd("bad", "Failed", `${await texts.error(error.code)}\n${refused}`);
}

async function begin() {
  const isFirstLoad = !sessionStorage.loaded;
  sessionStorage.loaded = true;
  const buttons = [...element("languages").children];
  const shown = buttons.find((button) => button.lang === document.documentElement.lang);
  for (const button of buttons) {
    button.ariaPressed = button === shown;
    button.onclick = () => changeLanguage(button.dataset.language);
  }
  const language = await system.language();
  if (isFirstLoad && language !== Number(shown?.dataset.language) && (await changeLanguage(language))) return;
  await showChoice();
}

for (const radio of form.elements.action) radio.onchange = offerProducts;
form.onsubmit = (event) => {
  event.preventDefault();
  element("start").disabled = true;
  start().catch(showFailure).finally(updateSummary);
};
element("folder").oninput = () => {
  element("refusal").textContent = "";
  element("folder").ariaInvalid = null;
};
element("browse").onclick = async () => {
  const folder = await system.chooseFolder(element("folder").value, await texts.get("Folder"));
  if (folder === null) return;
  element("folder").value = folder;
  element("folder").oninput();
};
element("cancel").onclick = async () => {
  element("cancel").disabled = true;
  element("status").textContent = await texts.get("Canceling");
  await engine.cancel();
};
element("restart").onclick = () => restart().catch(showFailure);
element("finish").onclick = closeWindow;

begin().catch(showFailure);
