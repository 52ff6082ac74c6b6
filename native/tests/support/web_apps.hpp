#pragma once

// Pages that run real web apps from npm (native/tests/web/package.json), loaded from the
// tests' server at /npm/ (see HttpRecorder), for what a page of our own would only imitate:
// a drawing app that takes dropped pictures and a code editor that takes pasted text.
#include "support/page_test.hpp"

namespace orvantis::testing {

// The drawing app over the whole window, with the keyboard focus (its keys work only there).
// It reports "drawing-ready" with the window's size once it is up, then "elements" with
// {count, types, files} whenever the number of the scene's elements (deleted ones left out)
// or of the files they show changes: a dropped picture is first an element of type "image",
// then a file once it has been read.
inline constexpr TestPage DRAWING_PAGE{.title = "drawing app",
                                       .head = R"html(<style>
html, body, #app { margin: 0; width: 100%; height: 100%; }
</style>
<script>window.EXCALIDRAW_ASSET_PATH = '/npm/@excalidraw/excalidraw/dist/';</script>
<script src="/npm/react/umd/react.production.min.js"></script>
<script src="/npm/react-dom/umd/react-dom.production.min.js"></script>
<script src="/npm/@excalidraw/excalidraw/dist/excalidraw.production.min.js"></script>)html",
                                       .body = R"html(
<div id="app"></div>
<script>
// The app calls onChange for every change of its state, pointer moves included: only a new
// count is worth a report.
let last = '0 0';
const changed = (elements, state, files) => {
  const live = elements.filter((e) => !e.isDeleted);
  const now = live.length + ' ' + Object.keys(files).length;
  if (now === last) return;
  last = now;
  report('elements', {count: live.length, types: live.map((e) => e.type), files: Object.keys(files).length});
};
const ready = (api) => {
  if (api) report('drawing-ready', {width: innerWidth, height: innerHeight});
};
ReactDOM.createRoot(document.getElementById('app')).render(
  React.createElement(ExcalidrawLib.Excalidraw, {onChange: changed, excalidrawAPI: ready, autoFocus: true}));
</script>
)html"};

// The code editor over the whole window, with the keyboard focus. It reports "editor-ready"
// with {focused} once it is up, then "editor-text" with the whole text after every change.
inline constexpr TestPage EDITOR_PAGE{.title = "code editor",
                                      .head = R"html(<style>
html, body, #editor { margin: 0; width: 100%; height: 100%; overflow: hidden; }
</style>
<script src="/npm/monaco-editor/min/vs/loader.js"></script>)html",
                                      .body = R"html(
<div id="editor"></div>
<script>
require.config({paths: {vs: '/npm/monaco-editor/min/vs'}});
require(['vs/editor/editor.main'], () => {
  const editor = monaco.editor.create(document.getElementById('editor'), {
    value: '', language: 'plaintext', automaticLayout: true, minimap: {enabled: false},
  });
  editor.onDidChangeModelContent(() => report('editor-text', editor.getValue()));
  editor.focus();
  report('editor-ready', {focused: editor.hasTextFocus()});
});
</script>
)html"};

}  // namespace orvantis::testing
