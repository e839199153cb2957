// Pointers on the player: mouse moves show the controls; a tap on the picture while they are
// hidden is a key for the program (the credits end on any key), and shows them. A double tap
// on the picture's left or right third goes back or on 5 s, as in a video player. And a
// hidden page holds the show where it is, and plays on from there when it is seen again.

// Two taps on the picture this close in time are a double tap.
const kDoubleTapMs = 350;

export function wireGestures({session, transport, controls, say, maker}) {
  const player = document.getElementById('player');
  const stage = document.getElementById('stage');
  player.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'mouse') controls.show();
  });
  let lastTap = null;
  stage.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'mouse') {
      transport.pressKey(' ');
      controls.show();
      return;
    }
    const box = stage.getBoundingClientRect();
    const across = (event.clientX - box.left) / box.width;
    const side = across < 1 / 3 ? -1 : across > 2 / 3 ? 1 : 0;
    if (lastTap && side !== 0 && lastTap.side === side && event.timeStamp - lastTap.at < kDoubleTapMs) {
      lastTap = null;
      transport.seekBy(5 * side);
      say(side < 0 ? '5 s back' : '5 s on');
      return;
    }
    lastTap = {at: event.timeStamp, side};
    if (controls.shown() && session.playing()) {
      controls.hide();
      return;
    }
    transport.pressKey(' ');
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
