// The native side as promises. Everything here rests on app.SendMessage and app.RegisterCallback.
"use strict";

const succeeded = (code) => code >= 0;

// A failed call of the engine. Its code is a signed 32-bit result, and its request names the call, as "set mode tally".
class SetupError extends Error {
  constructor(code, request) {
    super(`${request}: result ${code}`);
    this.code = code;
    this.request = request;
  }
}

// Resolves with the arguments of the next message that has one of these names.
function nextMessage(...names) {
  return new Promise((resolve) => {
    for (const name of names) {
      app.RegisterCallback(name, (received, values) => {
        names.forEach((other) => app.UnregisterCallback(other));
        resolve({ name: received, values });
      });
    }
  });
}

const engine = (() => {
  let requests = 0;
  const listeners = new Map();

  app.RegisterCallback("Setup.OnEvent", (_, [text]) => {
    const event = JSON.parse(text);
    listeners.get(event.action)?.(event.json ? JSON.parse(event.json) : {}, event.product);
  });

  // The reply comes under the request's token. Its "data" is itself a JSON text.
  async function call(message, action, body, productid = "") {
    const token = `reply.${++requests}`;
    const data = body ? JSON.stringify({ data_version: 1, ...body }) : "";
    const replied = nextMessage(token);
    app.SendMessage(message, [JSON.stringify({ action, data, productid, token })]);
    const reply = JSON.parse((await replied).values[0]);
    const verb = message.slice(message.indexOf(".") + 1).toLowerCase();
    if (!succeeded(reply.exitCode)) throw new SetupError(reply.exitCode, [verb, action, productid].join(" ").trim());
    return reply.json ? JSON.parse(reply.json) : {};
  }

  return {
    get: (name, product) => call("SetupApi.Get", name, null, product),
    set: (name, body, product) => call("SetupApi.Set", name, body, product),
    on: (event, listener) => listeners.set(event, listener),
    cancel: () => call("SetupApi.Run", "cancel"),

    // The reply says only that the command is queued. How it ended comes as an event.
    async run(command, finishedEvent, body) {
      const finished = new Promise((resolve) => listeners.set(finishedEvent, resolve));
      await call("SetupApi.Run", command, body);
      return finished;
    },
  };
})();

const texts = (() => {
  // These replies have no token and could overtake each other, so each request waits for the reply before it.
  let turn = Promise.resolve();
  let answer;
  for (const message of ["Lng.Translate", "Lng.TranslatePluralForm", "Lng.ChangeLang"]) {
    app.RegisterCallback(`${message}.Callback`, (_, [text]) => answer?.(text));
  }

  function ask(message, request) {
    const send = (resolve) => {
      answer = resolve;
      app.SendMessage(message, [JSON.stringify(request)]);
    };
    turn = turn.then(() => new Promise(send));
    return turn.then(JSON.parse);
  }

  async function get(name, fallback = name) {
    const reply = await ask("Lng.Translate", { token: `@${name}` });
    return succeeded(reply.result) ? reply.text : fallback;
  }

  return {
    get,
    count: async (name, number) =>
      (await ask("Lng.TranslatePluralForm", { token: `@${name}|%n%=${number}|`, number })).text,

    async error(code) {
      const digits = (code >>> 0).toString(16).padStart(8, "0");
      const known = await get(`KivErrorCode_0x${digits.slice(4)}`, "");
      return known || get(`LngUntranslatedError|%errcode%=0x${digits.toUpperCase()}|`);
    },

    // Pages are translated as they are served, so the page must be loaded again afterwards.
    changeLanguage: async (id) => succeeded((await ask("Lng.ChangeLang", { new_lang_id: id })).result),
  };
})();

const system = {
  async language() {
    const replied = nextMessage("appSystem.GetOsLanguage.Callback");
    app.SendMessage("appSystem.GetOsLanguage", [true]);
    return (await replied).values[1];
  },

  // Null when the user chooses none.
  async chooseFolder(initial, title) {
    const replied = nextMessage("appOpenFolder", "appOpenFolderCancel", "appOpenFolderErr");
    app.SendMessage("appOpenFolder", [initial, document.title, title]);
    const { name, values } = await replied;
    return name === "appOpenFolder" ? values[0] : null;
  },
};
