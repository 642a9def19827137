// A request for a custom scheme is never intercepted, so such an address is turned into a reserved path of the origin,
// which the DLL turns back. Slashes stay, so that relative addresses inside the document work.

function mapScheme(address) {
  const [, scheme, rest, fragment] = /^([a-z][a-z0-9+.-]*):\/\/([^#]*)(.*)$/is.exec(address) ?? [];
  if (!config.schemes.includes(scheme?.toLowerCase())) return address;
  const path = wellFormed(rest).split('/').map(encodeURIComponent).join('/');
  return `${config.schemeUrl}${scheme.toLowerCase()}/${path}${fragment}`;
}

const {fetch} = globalThis;
globalThis.fetch = (resource, ...rest) => fetch(typeof resource === 'string' ? mapScheme(resource) : resource, ...rest);

const {open} = XMLHttpRequest.prototype;
XMLHttpRequest.prototype.open = function(method, address, ...rest) {
  return open.call(this, method, mapScheme(address), ...rest);
};

for (const [type, name] of [
  [HTMLImageElement, 'src'], [HTMLIFrameElement, 'src'], [HTMLScriptElement, 'src'], [HTMLMediaElement, 'src'],
  [HTMLLinkElement, 'href'], [HTMLObjectElement, 'data'],
]) {
  const {set} = Object.getOwnPropertyDescriptor(type.prototype, name);
  Object.defineProperty(type.prototype, name, {set(address) { set.call(this, mapScheme(address)); }});
}

const addressAttributes = ['src', 'href', 'data'];
const withAddress = addressAttributes.map(name => `[${name}]`).join();

function mapAttributes(element) {
  for (const name of addressAttributes) {
    const address = element.getAttribute(name);
    if (mapScheme(address) !== address) element.setAttribute(name, mapScheme(address));
  }
}

function mapTree(node) {
  if (node.nodeType === Node.ELEMENT_NODE) [node, ...node.querySelectorAll(withAddress)].forEach(mapAttributes);
}

forEachDocument(() => {
  new MutationObserver(changes => {
    for (const {type, target, addedNodes} of changes) {
      if (type === 'attributes') mapAttributes(target);
      addedNodes.forEach(mapTree);
    }
  }).observe(document, {subtree: true, childList: true, attributeFilter: addressAttributes});
  document.childNodes.forEach(mapTree);
});
