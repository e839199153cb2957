// Your own data in the page: a dropped or chosen model, picture or point list is converted
// (converter.js) and plays in place of one of the show's own files, in every instance of that
// part from then on; a link may carry such data too, checked before it plays.
import {RetraceConverter} from './converter.js';
import {packForLink, unpackFromLink} from './own-data.js';

const $ = (id) => document.getElementById(id);

export class YourData {
  // partsList: marks the parts that play your data; say(text): a toast; play(index): plays a
  // part from its start and shows it.
  constructor({session, ownData, snapshots, maker, runner, api, partsList, say, play}) {
    Object.assign(this, {session, ownData, snapshots, maker, runner, api, partsList, say, play});
    this.messages = $('data-messages');
    this.converting = null;
  }

  showMessages(lines, failed) {
    this.messages.hidden = false;
    this.messages.textContent = lines.map(RetraceConverter.printable).join('\n');
    this.messages.classList.toggle('failed', failed);
  }

  marked() {
    this.partsList.markYours(this.ownData);
    $('data-reset').hidden = this.ownData.size === 0;
  }

  // The data a link carries for its part: checked, then played in place of the part's own.
  // A link whose data is damaged or not the show's is refused, and the part plays its own.
  async bringLinked(at) {
    const program = this.session.parts[at.index].name;
    const file = RetraceConverter.targetsOf(this.session.manifest)[program];
    let refusal = null;
    let bytes = null;
    if (!file) {
      refusal = `${program} takes none of your data`;
    } else {
      try {
        bytes = await unpackFromLink(at.own);
        const checked = await RetraceConverter.check(file, bytes);
        if (!checked.ok) refusal = `it is not a file ${program} can play:\n${checked.messages.join('\n')}`;
      } catch (error) {
        refusal = error.message;
      }
    }
    const detail = {ok: refusal === null, program, file: file ?? null, source: 'link', messages: []};
    if (refusal !== null) {
      detail.messages = [`The link's own data was refused: ${refusal}.`];
      this.showMessages([...detail.messages, '', `Nothing was changed: ${program} plays its own files.`], true);
      this.say(`The link's own data was refused: ${program} plays its own.`);
    } else {
      this.snapshots.forget(program);
      this.ownData.set(program, {file, source: 'data from the link', bytes, fragment: at.own});
      this.marked();
      detail.messages = [`The link's data plays in ${program} in place of ${file}.`];
      this.showMessages(detail.messages, false);
    }
    this.api.dispatchEvent(new CustomEvent('yourdata', {detail}));
  }

  async convert(files) {
    try {
      return await RetraceConverter.convert(files, {
        up: $('data-up').value, fit: $('data-fit').value, pointsUp: $('data-points-up').value,
      }, this.session.manifest);
    } catch (error) {
      console.error(error);
      return {ok: false, messages: [`The converter stopped: ${error.message}`]};
    }
  }

  async bring(files) {
    if (!files || files.length === 0) return;
    const mine = this.converting = {};
    this.showMessages([`Converting ${Array.from(files, (f) => f.name).join(', ')}…`], false);
    const result = await this.convert(files);
    if (mine !== this.converting) return;  // a later drop took over
    const detail = {ok: result.ok, program: result.program ?? null, file: result.file ?? null,
                    source: result.source ?? null, messages: result.messages};
    if (!result.ok) {
      this.showMessages([...result.messages, '', 'Nothing was changed: the show plays its own files.'], true);
      this.api.dispatchEvent(new CustomEvent('yourdata', {detail}));
      return;
    }
    this.snapshots.forget(result.program);
    const own = this.ownData.set(result.program, {file: result.file, source: result.source, bytes: result.bytes});
    this.maker.soon();
    own.fragment = await packForLink(own.bytes).catch(() => null);
    this.marked();
    const index = this.session.parts.findIndex((p) => p.name === result.program);
    const where = index < 0 ? ` (open the whole show to see ${result.program})` : '';
    this.showMessages([`retrace-data ${result.command} ${result.source}`, ...result.messages, '',
                       `${result.source} plays in ${result.program} in place of ${result.file}${where}.`], false);
    this.api.dispatchEvent(new CustomEvent('yourdata', {detail}));
    if (index >= 0) this.play(index);
  }

  forget() {
    const run = this.session.run;
    const playingYours = run !== null && this.ownData.has(run.name);
    for (const name of this.ownData.names()) this.snapshots.forget(name);
    this.ownData.clear();
    this.marked();
    this.showMessages(['The show plays its own files again.'], false);
    if (playingYours) this.runner.start(run.index, 0, true);
  }

  wire() {
    const picker = $('data-pick');
    picker.addEventListener('change', () => {
      this.bring(Array.from(picker.files));  // kept before the picker is emptied for the next pick
      picker.value = '';
    });
    $('data-reset').addEventListener('click', () => this.forget());
    wireDrop((files) => this.bring(files));
  }
}

// Files dragged over any part of the page; anything else dragged is left to the browser.
function wireDrop(bring) {
  const dropHint = $('drop-hint');
  const carriesFiles = (event) => Array.from(event.dataTransfer?.types ?? []).includes('Files');
  let depth = 0;
  document.addEventListener('dragenter', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    ++depth;
    dropHint.hidden = false;
  });
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('dragleave', (event) => {
    if (!carriesFiles(event)) return;
    if (--depth <= 0) {
      depth = 0;
      dropHint.hidden = true;
    }
  });
  document.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    depth = 0;
    dropHint.hidden = true;
    bring(event.dataTransfer.files);
  });
}
