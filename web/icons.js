// The controls' pictures (24 x 24), drawn here so that no font is needed for them.
const kIcons = {
  'prev': 'M6 5h2v14H6zM20 5v14L9 12z',
  'step-back': 'M4 5h2v14H4zM18 5v14L8 12zM20 5h2v14h-2z',
  'play': 'M7 4v16l13-8z',
  'pause': 'M6 4h4v16H6zM14 4h4v16h-4z',
  'step': 'M2 5h2v14H2zM6 5v14l10-7zM18 5h2v14h-2z',
  'next': 'M16 5h2v14h-2zM4 5v14l11-7z',
  'copy-link': 'M10.6 13.4a1 1 0 0 1 0-1.4l3.5-3.5a3 3 0 0 1 4.2 4.2l-2 2-1.4-1.4 2-2a1 1 0 0 0-1.4-1.4l-3.5 3.5a1 1 0 0 1-1.4 0zM13.4 10.6a1 1 0 0 1 0 1.4l-3.5 3.5a3 3 0 0 1-4.2-4.2l2-2 1.4 1.4-2 2a1 1 0 0 0 1.4 1.4l3.5-3.5a1 1 0 0 1 1.4 0z',
  'screenshot': 'M4 7h3l2-3h6l2 3h3v13H4zM12 9a4 4 0 1 0 0 8 4 4 0 0 0 0-8zm0 2a2 2 0 1 1 0 4 2 2 0 0 1 0-4z',
  'clip-open': 'M3 5h18v14H3zm2 2v2h2V7zm0 4v2h2v-2zm0 4v2h2v-2zM17 7v2h2V7zm0 4v2h2v-2zm0 4v2h2v-2zM9 8v8l6-4z',
  'help-open': 'M11 17h2v2h-2zM12 5a4 4 0 0 1 2 7.5c-.7.4-1 .9-1 1.5v1h-2v-1c0-1.4.7-2.4 2-3.2a2 2 0 1 0-3-1.8H8a4 4 0 0 1 4-4z',
  'fullscreen': 'M4 4h6v2H6v4H4zM14 4h6v6h-2V6h-4zM4 14h2v4h4v2H4zM18 14h2v6h-6v-2h4z',
  // Arrows out to the corners around a picture: the picture fills the stage.
  'fill': 'M3 3h6v2H6.4l3.3 3.3-1.4 1.4L5 6.4V9H3zM15 3h6v6h-2V6.4l-3.3 3.3-1.4-1.4L17.6 5H15zM8.3 13.9l1.4 1.4L6.4 19H9v2H3v-6h2v2.6zM15.7 13.9l3.3 3.3V15h2v6h-6v-2h2.6l-3.3-3.3z',
  'leave': 'M6.4 5 12 10.6 17.6 5 19 6.4 13.4 12 19 17.6 17.6 19 12 13.4 6.4 19 5 17.6 10.6 12 5 6.4z',
};

export function setIcon(button, name) {
  button.innerHTML = `<svg viewBox="0 0 24 24" width="24" height="24" aria-hidden="true"><path d="${kIcons[name]}"/></svg>`;
}

// Every button that names its picture in data-icon.
export function drawIcons(root) {
  for (const button of root.querySelectorAll('[data-icon]')) setIcon(button, button.dataset.icon);
}
