// What a headless browser does not report or draw by itself. Runs in every document, whatever its origin.

// The binding is taken before the document's own scripts can see it.
const binding = globalThis[config.binding];
delete globalThis[config.binding];
if (!binding) return;
const post = message => binding(JSON.stringify(message));
const wellFormed = text => text.toWellFormed?.() ?? text;

// What the DLL calls in the page.
const host = {screenOrigin: {x: 0, y: 0}};
Object.defineProperty(globalThis, '__kivHost', {value: host});

// A popup keeps its window, and so this script, when its first real document replaces the blank one.
function forEachDocument(prepare) {
  let prepared;
  const prepareOnce = () => prepared === document || prepare(prepared = document);
  addEventListener('readystatechange', prepareOnce, true);
  prepareOnce();
}

let title = '';
function reportTitle() {
  if (document.title !== title) post({title: wellFormed(title = document.title)});
}
if (self === top) {
  forEachDocument(() => {
    new MutationObserver(reportTitle).observe(document, {subtree: true, childList: true, characterData: true});
    reportTitle();
  });
}

// The browser's own list of a <select> is a window apart, which is in no frame that we get.
forEachDocument(() => {
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(':where(select), ::picker(select) { appearance: base-select; }');
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
});

// Its menus and its dragging of pictures would be just as invisible, and take the mouse away.
for (const type of ['contextmenu', 'dragstart']) addEventListener(type, event => event.preventDefault());

addEventListener('mouseover', ({target}) => {
  const {cursor} = getComputedStyle(target);
  const takesText = target.matches(':read-write');
  post({cursor: cursor !== 'auto' ? cursor : takesText ? 'text' : 'default'});
}, true);

host.selectedText = () => {
  const focused = document.activeElement;
  const inner = focused?.contentDocument?.defaultView.__kivHost;
  if (inner) return inner.selectedText();
  return focused?.type === 'password' ? '' : wellFormed(String(getSelection()));
};

// The browser does not know where our window is. The DLL tells the top document before a mouse event that needs it.
function screenOrigin() {
  const frame = self.frameElement;
  if (!frame) return host.screenOrigin;
  const outer = parent.__kivHost.locate();
  const box = frame.getBoundingClientRect();
  return {x: outer.x + Math.round(box.left) + frame.clientLeft, y: outer.y + Math.round(box.top) + frame.clientTop};
}
host.locate = screenOrigin;

for (const [axis, screenName, clientName, otherName] of [
  ['x', 'screenX', 'clientX', 'screenLeft'],
  ['y', 'screenY', 'clientY', 'screenTop'],
]) {
  for (const prototype of [MouseEvent.prototype, PointerEvent.prototype]) {
    const original = Object.getOwnPropertyDescriptor(prototype, screenName)?.get;
    if (!original) continue;
    Object.defineProperty(prototype, screenName, {
      get() { return this.isTrusted ? this[clientName] + screenOrigin()[axis] : original.call(this); },
    });
  }
  for (const name of [screenName, otherName]) {
    Object.defineProperty(globalThis, name, {get: () => screenOrigin()[axis]});
  }
}

// The scripts that follow are for the synthetic origin alone. The DLL does not rely on this: it checks every call.
if (self.origin !== config.origin) return;
