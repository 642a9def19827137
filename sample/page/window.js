// The window has no frame, so the page moves, minimises and closes it.
"use strict";

const closeWindow = () => app.SendMessage("appWindow.Close");

document.getElementById("close").onclick = closeWindow;
document.getElementById("minimise").onclick = () => app.SendMessage("appWindow.Minimize");

for (const handle of document.querySelectorAll("[data-drags]")) {
  handle.onpointerdown = (pressed) => {
    if (pressed.button !== 0 || pressed.target.closest("button")) return;
    handle.setPointerCapture(pressed.pointerId);
    // A quick hand lets go where no move was reported: the window goes to the release too.
    handle.onpointermove = handle.onpointerup = (moved) =>
      app.SendMessage("appWindow.Move", [
        Math.round(moved.screenX - pressed.clientX),
        Math.round(moved.screenY - pressed.clientY),
      ]);
  };
  handle.onlostpointercapture = () => (handle.onpointermove = handle.onpointerup = null);
}
