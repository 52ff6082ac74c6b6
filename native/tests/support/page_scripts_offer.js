// What the page scripts offer on window.webshell, found without a web engine: runs
// global_api.js and the facilities' *_api.js files of the folder given (argv[2]) in a bare
// context whose window.__WEBSHELL__ records the calls, calls each function with arguments of
// the usual shapes and then with none, and prints {members, called} as JSON: the members of
// window.webshell by object ("" for its own), and each command called with the members of its
// arguments.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const folder = process.argv[2];
const called = {};
const record = (command, args) => {
  // A function given a string where it takes options spreads it into members "0", "1", ….
  const members = Object.keys(args || {}).filter((name) => !/^\d+$/.test(name));
  called[command] = [...new Set([...(called[command] || []), ...members])];
  return Promise.resolve(null);
};
// The interface's own listen and emit (core.js) send commands of their own, checked with it.
const listening = () => Promise.resolve(() => Promise.resolve());
const emitting = () => Promise.resolve(null);
const window = {
  __WEBSHELL__: { invoke: record, listen: listening, once: listening, emit: emitting, emitTo: emitting },
  __WEBSHELL_OS__: {},
};
const context = vm.createContext({ window });
const scripts = ['global_api.js',
  ...fs.readdirSync(folder).filter((f) => f.endsWith('_api.js') && f !== 'global_api.js').sort()];
for (const script of scripts)
  vm.runInContext(fs.readFileSync(path.join(folder, script), 'utf8'), context, { filename: script });

const api = window.webshell;
const members = { '': Object.getOwnPropertyNames(api) };
const functions = [];
for (const name of members['']) {
  const value = api[name];
  if (value && typeof value === 'object') {
    members[name] = Object.getOwnPropertyNames(value);
    for (const inner of members[name]) if (typeof value[inner] === 'function') functions.push(value[inner]);
  }
}
(async () => {
  for (const f of functions)
    for (const args of [['main', () => {}, 1], []]) {
      try { await f(...args); } catch (e) {}
    }
  process.stdout.write(JSON.stringify({ members, called }));
})();
