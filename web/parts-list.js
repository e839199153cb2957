// The parts below the player, each a button that plays it, and their marks on the seek bar.

export class PartsList {
  // play(index): plays a part from its start and shows it.
  constructor({session, notation, play}) {
    this.notation = notation;
    this.session = session;
    this.play = play;
    this.list = document.getElementById('parts');
    this.marks = document.getElementById('marks');
    this.seekBar = document.getElementById('seek');
  }

  itemOf(part, index) {
    const item = document.createElement('li');
    item.dataset.index = String(index);
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.program = part.name;
    const length = part.length === null ? 'until a key' : this.notation.format(part.length, 0);
    button.innerHTML = '<span class="name"></span> <span class="what"></span> <span class="length"></span>';
    button.querySelector('.name').textContent = part.name;
    button.querySelector('.what').textContent = part.title;
    button.querySelector('.length').textContent = length;
    const yours = document.createElement('span');
    yours.className = 'yours';
    button.querySelector('.what').append(yours);
    button.addEventListener('click', () => {
      button.blur();  // the program's keys go to the program, not to the button
      this.play(index);
    });
    item.append(button);
    return item;
  }

  build() {
    const {parts} = this.session;
    this.list.textContent = '';
    parts.forEach((part, index) => this.list.append(this.itemOf(part, index)));
    this.marks.textContent = '';
    const total = this.session.showLength();
    for (const part of parts) {
      const mark = document.createElement('span');
      mark.className = 'mark';
      mark.style.left = `${(part.start / total) * 100}%`;
      mark.title = part.name;
      this.marks.append(mark);
    }
    this.seekBar.max = String(total);
  }

  markCurrent() {
    const run = this.session.run;
    for (const item of this.list.querySelectorAll('li')) {
      const current = run !== null && Number(item.dataset.index) === run.index;
      item.classList.toggle('current', current);
      const button = item.querySelector('button');
      if (current) button.setAttribute('aria-current', 'true');
      else button.removeAttribute('aria-current');
    }
  }

  markYours(ownData) {
    for (const button of this.list.querySelectorAll('button[data-program]')) {
      const own = ownData.get(button.dataset.program);
      button.querySelector('.yours').textContent = own ? ` · with your ${own.source}` : '';
    }
  }
}
