// The player's keys, from the one table both players read (keys.json, beside the page): the
// window's keys, and the page's besides for what a browser keeps to itself (F12, Alt+Enter)
// or a phone's keyboard lacks. Every key the table does not name goes to the program.

// What each action of the table does in the page; `player` holds the operations.
function operations({transport, clips, panels, fullScreen, screen}) {
  return {
    pause: () => transport.togglePlay(),
    step_forward: () => transport.stepFrame(1),
    step_back: () => transport.stepFrame(-1),
    back_5: () => transport.seekBy(-5),
    forward_5: () => transport.seekBy(5),
    back_10: () => transport.seekBy(-10),
    forward_10: () => transport.seekBy(10),
    back_60: () => transport.seekBy(-60),
    forward_60: () => transport.seekBy(60),
    jump: (key) => transport.seekToFraction(Number(key) / 10),
    end: () => transport.toEnd(),
    previous_part: () => transport.skipPart(-1),
    next_part: () => transport.skipPart(1),
    restart_part: () => transport.restartPart(),
    slower: () => transport.changeSpeed(-1),
    faster: () => transport.changeSpeed(1),
    fill: () => screen.toggleFill(),
    fullscreen: () => fullScreen.toggle(),
    screenshot: () => clips.screenshot(false),
    screenshot_scaled: () => clips.screenshot(true),
    info: () => panels.toggleInfo(),
    help: () => panels.toggleHelp(),
    // As video players do: first what is open over the picture, then full screen.
    escape: () => panels.closeAll() || (fullScreen.active() && fullScreen.toggle()),
  };
}

// Keys a held key repeats: the steps and the seeks of a few seconds.
const kRepeating = new Set(['step_forward', 'step_back', 'back_5', 'forward_5', 'back_10', 'forward_10']);

// The page's table from keys.json: [{action, keys, label, what, run(key)}] for the controls
// the page has, each with the page's own keys and labels where it has them.
export function keyTable(list, player) {
  const run = operations(player);
  return list.controls
    .filter((entry) => !entry.players || entry.players.includes('page'))
    .filter((entry) => run[entry.action])
    .map((entry) => ({
      action: entry.action,
      keys: [...entry.keys, ...(entry.page_keys ?? [])],
      label: entry.page_label ?? entry.label,
      what: entry.page_what ?? entry.what,
      run: run[entry.action],
    }));
}

// The help panel's rows: one a label (an entry without one shares the row before it), and
// what every other key does.
export function fillHelp(body, note, table, list) {
  for (const entry of table) {
    if (!entry.label) continue;
    const row = document.createElement('tr');
    row.innerHTML = '<th scope="row"><kbd></kbd></th><td></td>';
    row.querySelector('kbd').textContent = entry.label;
    row.querySelector('td').textContent = entry.what;
    body.append(row);
  }
  const other = list.other_keys ?? '';
  note.textContent = `${other.charAt(0).toUpperCase()}${other.slice(1)}.`;
}

// The table's names of a key event, most particular first: Alt+Enter; Shift+s before s
// (a letter matches with Shift too unless Shift+ names another control); letters in lower case.
export function keyNames(event) {
  if (event.altKey) return [`Alt+${event.key}`];
  if (event.key.length === 1 && /\p{L}/u.test(event.key)) {
    const letter = event.key.toLowerCase();
    return event.shiftKey ? [`Shift+${letter}`, letter] : [letter];
  }
  return [event.key];
}

// Keys that stay where the focus is: typing a clip's span, choosing an option, and Space or
// Enter on a focused control, which press it (the program does not get them).
function staysWithFocus(event) {
  if ((event.target instanceof HTMLInputElement && event.target.type === 'number') ||
      event.target instanceof HTMLSelectElement) return true;
  return (event.key === ' ' || event.key === 'Enter') && !event.altKey && event.target instanceof Element &&
         event.target.closest('button, a, select, textarea, input:not([type="range"]), label') !== null;
}

// A key that no entry of the table takes: any key but a modifier is a key for the program,
// so its run is no longer the one of its frame log alone.
function otherKey(event, {session, maker}) {
  if (!['Shift', 'Control', 'Alt', 'Meta', 'CapsLock'].includes(event.key)) {
    if (session.run) session.run.keysSent = true;
    maker.keyReached();
  }
}

// The entry of the table an event names, if any.
function entryOf(event, byKey) {
  for (const name of keyNames(event)) if (byKey.has(name)) return byKey.get(name);
  return null;
}

// The player's keys, before any program sees them (the programs listen on the window too,
// registered later, so this listener runs first and can keep a key to itself).
export function wireKeys(table, player) {
  const {session, controls, transport} = player;
  const byKey = new Map();
  for (const entry of table) for (const key of entry.keys) byKey.set(key, entry);
  window.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey) return;
    if (staysWithFocus(event)) {
      event.stopImmediatePropagation();
      return;
    }
    if (event.key === 'Tab') {
      if (!controls.shown()) controls.show();  // before the focus moves: it lands on what is seen
      return;
    }
    // Enter on the first screen, or after the end, plays the show (Space does by the table).
    if (event.key === 'Enter' && !event.altKey && session.run === null && (session.state === 'idle' || session.state === 'done')) {
      event.preventDefault();
      event.stopImmediatePropagation();
      transport.resume();
      return;
    }
    const entry = entryOf(event, byKey);
    if (!entry) {
      if (!event.altKey) otherKey(event, player);
      return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.repeat && !kRepeating.has(entry.action)) return;
    controls.show();
    entry.run(event.key);
  }, true);
}
