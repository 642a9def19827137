// The page's side of the extensions. objects/script_value.h describes how values travel.

const maxDepth = 64;
const functions = new Map();
let lastHandle = 0;

function encode(value, outerArrays = []) {
  if (Array.isArray(value)) {
    if (outerArrays.length === maxDepth || outerArrays.includes(value)) return null;
    const path = [...outerArrays, value];
    // V8 holds a long run of holes or undefined in next to nothing, and so does the DLL.
    const encoded = [];
    for (let i = 0; i < value.length; ++i) {
      if (value[i] !== undefined) {
        encoded.push(encode(value[i], path));
        continue;
      }
      let end = i + 1;
      while (end < value.length && value[end] === undefined) ++end;
      encoded.push({kind: 'undefined', count: end - i});
      i = end - 1;
    }
    return encoded;
  }
  switch (typeof value) {
    case 'boolean':
      return value;
    case 'string':
      return wellFormed(value);
    case 'number':
      if (Object.is(value, -0)) return {kind: 'number', text: '-0'};
      return Number.isFinite(value) ? value : {kind: 'number', text: String(value)};
    case 'undefined':
      return {kind: 'undefined'};
    case 'function':
      functions.set(++lastHandle, value);
      return {kind: 'function', handle: lastHandle};
    default:
      return value === null ? null : {kind: 'object'};
  }
}

function decode(value) {
  if (Array.isArray(value)) {
    const array = [];
    for (const element of value) {
      if (element?.kind === 'undefined' && element.count !== undefined) array.length += element.count;
      else array.push(decode(element));
    }
    return array;
  }
  switch (value?.kind) {
    case undefined:
      return value;
    case 'number':
      return Number(value.text);
    case 'function':
      return functions.get(value.handle);
    case 'object':
      return {};
    default:
      return undefined;
  }
}

// The binding tells the DLL who is calling but returns nothing, so the result is fetched by a request that blocks.
// While a document is being left such requests are refused; the call is made all the same.
const Request = XMLHttpRequest;
// The prefix names this document, so that requests which it leaves waiting are refused when it goes.
const ticketPrefix = crypto.getRandomValues(new Uint32Array(4)).join('-');
let lastTicket = 0;
post({document: ticketPrefix});

function awaitAnswer(ticket) {
  try {
    const request = new Request();
    open.call(request, 'GET', config.answerUrl + ticket, false);
    request.send();
    return JSON.parse(request.responseText);
  } catch {
    return {};
  }
}

host.nativeFunction = (extension, name) => (...values) => {
  const ticket = `${ticketPrefix}-${++lastTicket}`;
  post({call: {extension, name, ticket, arguments: values.map(value => encode(value))}});
  const {result, exception} = awaitAnswer(ticket);
  if (exception) throw new Error(exception);
  return decode(result);
};

// The DLL only learns that the function threw; the page hears of it as of any uncaught error.
host.call = (handle, values) => {
  try {
    return {result: encode(functions.get(handle)(...values.map(decode)))};
  } catch (error) {
    reportError(error);
    return {};
  }
};

host.release = handle => void functions.delete(handle);

config.extensions.forEach((source, extension) => {
  const declaration = /\bnative\s+function\s+([\w$]+)\s*\(\s*\)\s*;/g;
  const runGlobally = eval;
  runGlobally(source.replace(declaration, `var $1 = __kivHost.nativeFunction(${extension}, '$1');`));
});
