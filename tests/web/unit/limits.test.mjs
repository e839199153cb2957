// The page's scripts stay small enough to read at once: no file over 400 lines, no function
// over 80 (parsed with Debian's acorn, which the web build needs anyway).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {createRequire} from 'node:module';
import {fileURLToPath} from 'node:url';

const require = createRequire(import.meta.url);
const debianModules = '/usr/share/nodejs';
const acorn = require(path.join(debianModules, 'acorn'));
const walk = require(path.join(debianModules, 'acorn-walk'));

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../web');
const kMaxFileLines = 400;
const kMaxFunctionLines = 80;

// The scripts' texts; the service worker's list of files is filled in by the build.
const scripts = fs.readdirSync(web).filter((name) => name.endsWith('.js')).sort()
  .map((name) => ({name, text: fs.readFileSync(path.join(web, name), 'utf8').replace('@FILES@', '[]')}));

function longFunctions(text) {
  const ast = acorn.parse(text, {ecmaVersion: 'latest', sourceType: 'module', locations: true});
  const found = [];
  const visit = (node) => {
    const lines = node.loc.end.line - node.loc.start.line + 1;
    if (lines > kMaxFunctionLines) found.push(`line ${node.loc.start.line}: ${lines} lines`);
  };
  walk.full(ast, (node) => {
    if (['FunctionDeclaration', 'FunctionExpression', 'ArrowFunctionExpression'].includes(node.type)) visit(node);
  });
  return found;
}

test('the limits see a long function', () => {
  const body = Array.from({length: kMaxFunctionLines}, (_, i) => `  const a${i} = ${i};`).join('\n');
  assert.equal(longFunctions(`function f() {\n${body}\n}\n`).length, 1);
  assert.deepEqual(longFunctions(`const f = () => {\n${body.split('\n').slice(2).join('\n')}\n};\n`), []);
});

test(`no script of the page has more than ${kMaxFileLines} lines or a function of more than ${kMaxFunctionLines}`, () => {
  assert.ok(scripts.length > 10, `the page's scripts are not in ${web}`);
  const faults = [];
  for (const {name, text} of scripts) {
    const lines = text.split('\n').length - (text.endsWith('\n') ? 1 : 0);
    if (lines > kMaxFileLines) faults.push(`${name}: ${lines} lines`);
    for (const fault of longFunctions(text)) faults.push(`${name}, function at ${fault}`);
  }
  assert.deepEqual(faults, []);
});
