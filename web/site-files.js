// The site's files by the names the page's code gives them. The build names each after its
// content (facets.3a9f0c12d4.wasm), so that a host may keep it for a year, and writes the
// table of names into the page (<script type="application/json" id="site-files">); a page
// served unbuilt, straight from web/, has no table and every file its own name.
let names = null;

export function siteFile(name) {
  if (names === null) {
    const table = typeof document === 'undefined' ? null : document.getElementById('site-files');
    try {
      names = table ? JSON.parse(table.textContent) : {};
    } catch {
      names = {};
    }
  }
  return names[name] ?? name;
}
