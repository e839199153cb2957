// Pointers on the player, as video players have them: mouse moves show the controls; a click
// on the picture pauses and resumes, a double click is full screen. A tap on the picture
// shows the controls while they are hidden, and pauses and resumes while they are seen; a
// double tap on its left or right third goes back or on 5 s. And a hidden page holds the
// show where it is, and plays on from there when it is seen again.

// Two taps on the picture this close in time are a double tap.
const kDoubleTapMs = 350;
// A finger that moves further than this between touching and leaving swipes rather than taps.
const kTapSlopPx = 16;

export function wireGestures({session, transport, controls, fullScreen, say, maker}) {
  const player = document.getElementById('player');
  const stage = document.getElementById('stage');
  player.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'mouse') controls.show();
  });
  stage.addEventListener('click', (event) => {
    if (event.pointerType === 'touch') return;  // a tap, below
    controls.show();
    if (event.detail <= 1) {
      transport.togglePlay();
    } else if (event.detail === 2) {
      transport.togglePlay();  // the first click's, undone
      fullScreen.toggle();
    }
  });
  let lastTap = null;
  let down = null;  // where the finger touched: one that moved further is a swipe, no tap
  stage.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') down = {x: event.clientX, y: event.clientY};
  });
  stage.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'touch') return;
    if (down && Math.hypot(event.clientX - down.x, event.clientY - down.y) > kTapSlopPx) return;
    const box = stage.getBoundingClientRect();
    const across = (event.clientX - box.left) / box.width;
    const side = across < 1 / 3 ? -1 : across > 2 / 3 ? 1 : 0;
    if (lastTap && side !== 0 && lastTap.side === side && event.timeStamp - lastTap.at < kDoubleTapMs) {
      if (lastTap.toggled) transport.togglePlay();  // the first tap's, undone
      lastTap = null;
      transport.seekBy(5 * side);
      say(side < 0 ? '5 s back' : '5 s on');
      return;
    }
    const toggled = controls.shown();
    lastTap = {at: event.timeStamp, side, toggled};
    if (toggled) transport.togglePlay();
    controls.show();
  });

  let pausedWhileHidden = false;
  document.addEventListener('visibilitychange', () => {
    const run = session.run;
    if (document.visibilityState === 'hidden') {
      if (session.playing() && run && Number.isFinite(run.target)) {
        pausedWhileHidden = true;
        transport.pause();
      }
    } else {
      maker.soon();
      if (pausedWhileHidden) {
        pausedWhileHidden = false;
        if (run && !session.playing()) transport.resume();
      }
    }
  });
}
