// Reads a GIFT file with gift-pegjs, an independent GIFT parser, and prints
// what it found as JSON: {"questions": [...]} or {"error": "..."}.
//   node gift_peer.js NODE_MODULES FILE
'use strict';
const fs = require('fs');
const path = require('path');

const [modules, file] = process.argv.slice(2);
const parser = require(path.join(modules, 'gift-pegjs'));
let out;
try {
  const questions = parser.parse(fs.readFileSync(file, 'utf8'));
  out = {
    questions: questions.map((q) => ({
      type: q.type,
      title: q.title,
      stem: q.stem ? q.stem.text : null,
      isTrue: q.isTrue === undefined ? null : q.isTrue,
      choices: (q.choices || []).map((c) => ({
        text: c.text.text,
        correct: c.isCorrect,
        weight: c.weight,
      })),
    })),
  };
} catch (e) {
  out = { error: String(e.message) };
}
process.stdout.write(JSON.stringify(out));
