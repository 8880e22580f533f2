#!/usr/bin/env node
// Runs the Khronos glTF validator on each file named: one line per file with its error and warning
// counts and the first errors. Exit code 0 when no file has an error, 1 when one has, 3 when the
// validator package cannot be found (looked for in PINWALL_NPM_MODULES, else .deps/npm beside
// this checkout).
'use strict';
const fs = require('fs');
const path = require('path');

function loadValidator() {
  const places = [];
  if (process.env.PINWALL_NPM_MODULES) places.push(path.join(process.env.PINWALL_NPM_MODULES, 'gltf-validator'));
  places.push(path.join(__dirname, '..', '..', '.deps', 'npm', 'node_modules', 'gltf-validator'));
  for (const place of places) {
    try {
      return require(place);
    } catch (e) {
      // try the next place
    }
  }
  return null;
}

async function main() {
  const validator = loadValidator();
  if (!validator) {
    console.error('validate_gltf: the gltf-validator package is not installed');
    process.exit(3);
  }
  let failed = false;
  for (const file of process.argv.slice(2)) {
    let report;
    try {
      report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: path.basename(file),
        maxIssues: 0,  // a limit counts notes too, and could hide the errors after them
      });
    } catch (e) {
      console.log(`${file}: not read: ${e}`);
      failed = true;
      continue;
    }
    const issues = report.issues;
    const errors = issues.messages.filter((m) => m.severity === 0);
    console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings`);
    for (const m of errors.slice(0, 5)) console.log(`  ${m.code} ${m.pointer || ''} ${m.message}`);
    if (issues.numErrors > 0) failed = true;
  }
  process.exit(failed ? 1 : 0);
}

main();
