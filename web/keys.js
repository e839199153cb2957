// The keys of the player: the native player's, and letters for what a browser keeps to itself
// (F12, Alt+Enter) or a phone's keyboard lacks. Everything else goes to the program.

// The table of keys; `player` holds the operations they run.
export function keyTable(player) {
  const {transport, clips, panels, fullScreen} = player;
  return [
    {keys: ['p', 'P', 'Pause'], label: 'P, Pause', what: 'pause and resume', run: () => transport.togglePlay()},
    {keys: [','], label: ',', what: 'one frame back (pauses)', run: () => transport.stepFrame(-1)},
    {keys: ['.'], label: '.', what: 'one frame forward (pauses)', run: () => transport.stepFrame(1)},
    {keys: ['ArrowLeft'], label: '←', what: 'back 5 s', run: () => transport.seekBy(-5)},
    {keys: ['ArrowRight'], label: '→', what: 'forward 5 s', run: () => transport.seekBy(5)},
    {keys: ['ArrowDown'], label: '↓', what: 'back 60 s', run: () => transport.seekBy(-60)},
    {keys: ['ArrowUp'], label: '↑', what: 'forward 60 s', run: () => transport.seekBy(60)},
    {keys: ['PageUp', 'b', 'B'], label: 'Page Up, B', what: 'previous part', run: () => transport.skipPart(-1)},
    {keys: ['PageDown', 'n', 'N'], label: 'Page Down, N', what: 'next part', run: () => transport.skipPart(1)},
    {keys: ['Home', 'r', 'R'], label: 'Home, R', what: 'restart the part', run: () => transport.restartPart()},
    {keys: ['F12', 's'], label: 'F12, S', what: 'screenshot, PNG 320 x 240', run: () => clips.screenshot(false)},
    {keys: ['S'], label: 'Shift+S', what: 'screenshot at the displayed scale', run: () => clips.screenshot(true)},
    {keys: ['i', 'I'], label: 'I', what: 'information (part, time, frame, refreshes)', run: () => panels.toggleInfo()},
    {keys: ['F1', '?'], label: 'F1, ?', what: 'this help', run: () => panels.toggleHelp()},
    {keys: ['Alt+Enter', 'f', 'F'], label: 'Alt+Enter, F', what: 'full screen', run: () => fullScreen.toggle()},
  ];
}

// The help panel's rows.
export function fillHelp(body, table) {
  for (const entry of table) {
    const row = document.createElement('tr');
    row.innerHTML = '<th scope="row"><kbd></kbd></th><td></td>';
    row.querySelector('kbd').textContent = entry.label;
    row.querySelector('td').textContent = entry.what;
    body.append(row);
  }
}

// Keys that stay where the focus is: typing a clip's span, choosing an option, and Space or
// Enter on a focused control, which press it (the program does not get them).
function staysWithFocus(event) {
  if ((event.target instanceof HTMLInputElement && event.target.type === 'number') ||
      event.target instanceof HTMLSelectElement) return true;
  return (event.key === ' ' || event.key === 'Enter') && !event.altKey && event.target instanceof Element &&
         event.target.closest('button, a, select, textarea, input:not([type="range"]), label') !== null;
}

// A key that no entry of the table takes: Escape closes the panels, and any key but a
// modifier is a key for the program, so its run is no longer the one of its frame log alone.
function otherKey(event, {session, maker}) {
  if (event.key === 'Escape') {
    document.getElementById('help').hidden = true;
    document.getElementById('clip').hidden = true;
  }
  if (!['Shift', 'Control', 'Alt', 'Meta', 'CapsLock'].includes(event.key)) {
    if (session.run) session.run.keysSent = true;
    maker.keyReached();
  }
}

// The player's keys, before any program sees them (the programs listen on the window too,
// registered later, so this listener runs first and can keep a key to itself).
export function wireKeys(table, player) {
  const {session, controls, transport} = player;
  const action = new Map();
  for (const entry of table) for (const key of entry.keys) action.set(key, entry.run);
  window.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey) return;
    if (event.altKey && event.key !== 'Enter') return;
    if (staysWithFocus(event)) {
      event.stopImmediatePropagation();
      return;
    }
    if (event.key === 'Tab') {
      if (!controls.shown()) controls.show();  // before the focus moves: it lands on what is seen
      return;
    }
    // Space or Enter on the first screen, or after the end, plays the show (a focused
    // control keeps its own meaning of them).
    if ((event.key === ' ' || event.key === 'Enter') && !event.altKey && session.run === null &&
        (session.state === 'idle' || session.state === 'done')) {
      event.preventDefault();
      event.stopImmediatePropagation();
      transport.resume();
      return;
    }
    const run = action.get(event.altKey ? `Alt+${event.key}` : event.key);
    if (!run) {
      otherKey(event, player);
      return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.repeat && !['ArrowLeft', 'ArrowRight', ',', '.'].includes(event.key)) return;
    controls.show();
    run();
  }, true);
}
