// The pitch on play.html: the drawing of viewer/draw.js on the page's canvas, lying along the
// screen's longer side (up the screen on a phone held upright), made again when that turns.
// create(canvas, stage, watching): stage the element it fills; watching() the person only
// watches (for the picture's description).
"use strict";
const PitchcraftPitch = (() => {
  // Upright when that draws the pitch larger (7 m of surround, as draw.js draws it).
  function uprightFits(header, stage) {
    if (!header) return false;
    const along = 2 * (header.pitch.halfLength + 7), across = 2 * (header.pitch.halfWidth + 7);
    const w = stage.clientWidth, h = stage.clientHeight;
    return Math.min(w / across, h / along) > Math.min(w / along, h / across) * 1.05;
  }

  function create(canvas, stage, watching) {
    let view = null, shown = null;

    // A view of the pitch of this replay header.
    function make(header) {
      shown = header;
      const vertical = uprightFits(header, stage);
      const small = Math.min(window.innerWidth, window.innerHeight) < 600;
      view = PitchcraftDraw.createView(canvas, header, { vertical, minRadius: small ? 6 : 0, minFont: small ? 12 : 0 });
      canvas.setAttribute("aria-label", watching() ? "The pitch seen from above: blue against red"
        : `The pitch seen from above: you play blue, attacking ${vertical ? "up" : "to the right"}`);
      view.fit(stage.clientWidth, stage.clientHeight);
    }
    // The stage changed its size.
    function fit() {
      if (!view) return;
      const vertical = uprightFits(shown, stage);
      if (vertical !== view.vertical && shown) make(shown);
      else view.fit(stage.clientWidth, stage.clientHeight);
    }

    return { make, fit, get view() { return view; } };
  }

  return { create };
})();
