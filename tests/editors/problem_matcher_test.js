// The VS Code extension's problem matchers, applied to records as VS Code applies them:
//   node problem_matcher_test.js PACKAGE_JSON CASES_DIR BVXC
// Every stderr line of a golden case run with --messages=gnu (a warning's folder's gnu
// run among them) is matched by exactly one
// matcher, which reads from it what bvxc writes of the same run with --messages=json:
// file, line, column, severity, message (the text and its hint) and the warning's name.
// A table of fixed records holds the names and texts a golden case may not show.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [packageFile, casesDir, bvxcArg] = process.argv.slice(2);
const bvxc = path.resolve(bvxcArg);
const failures = [];

function fail(what) {
    failures.push(what);
}

// What VS Code makes of a line with one matcher: null when its pattern doesn't match.
// It trims the file and the message; a problem of kind "file" has no line or column.
function problemOf(matcher, line) {
    const pattern = matcher.pattern;
    const match = new RegExp(pattern.regexp).exec(line);
    if (match === null) {
        return null;
    }
    const group = (index) => (index === undefined ? undefined : match[index]);
    const number = (index) => (group(index) === undefined ? undefined : Number(group(index)));
    return {
        file: group(pattern.file)?.trim(),
        line: number(pattern.line),
        column: number(pattern.column),
        severity: group(pattern.severity),
        message: group(pattern.message)?.trim(),
        code: group(pattern.code),
    };
}

// The problems every matcher finds in a line, by matcher name.
function problemsOf(matchers, line) {
    const found = {};
    for (const matcher of matchers) {
        const problem = problemOf(matcher, line);
        if (problem !== null) {
            found[matcher.name] = problem;
        }
    }
    return found;
}

// A matcher VS Code accepts: a file and a message, and a line unless it marks whole files.
function checkDefinitions(matchers) {
    for (const matcher of matchers) {
        const pattern = matcher.pattern;
        if (!matcher.name || !matcher.owner || !pattern || !pattern.regexp) {
            fail(`matcher ${JSON.stringify(matcher.name)}: needs a name, an owner and a regexp`);
            continue;
        }
        if (pattern.file === undefined || pattern.message === undefined) {
            fail(`matcher ${matcher.name}: needs a file and a message group`);
        }
        if (pattern.kind !== 'file' && pattern.line === undefined) {
            fail(`matcher ${matcher.name}: needs a line group or kind "file"`);
        }
    }
}

// Checks that exactly one matcher reads `line`, and reads `expected` from it; gives
// the name of the matcher that read it.
function checkRecord(matchers, line, expected, where) {
    const found = problemsOf(matchers, line);
    const names = Object.keys(found);
    if (names.length !== 1) {
        fail(`${where}: ${JSON.stringify(line)} is matched by ${names.length} matchers (${names})`);
        return undefined;
    }
    const got = found[names[0]];
    for (const key of Object.keys(expected)) {
        if (got[key] !== expected[key]) {
            fail(`${where}: ${JSON.stringify(line)}: ${key} is ${JSON.stringify(got[key])}, ` +
                 `not ${JSON.stringify(expected[key])}`);
        }
    }
    return names[0];
}

// Lines that are no records: progress lines and make's own.
const kNoRecords = [
    'Sound Effects Mode...',
    'Saving Sfx File to fx.sfx',
    'make: *** [Makefile:14: effects.sfx] Error 1',
    "make: Entering directory '/home/me/tune'",
    '',
];

const row = (line, matcher, file, lineNumber, column, severity, message, code) => ({
    line, matcher, expected: {file, line: lineNumber, column, severity, message, code},
});

const kRecords = [
    row("melody.txt:11:6: error: Unable to resolve label 'hok' (did you mean 'hook'?)", 'bvxc',
        'melody.txt', 11, 6, 'error', "Unable to resolve label 'hok' (did you mean 'hook'?)"),
    row("fx.txt:4: warning: Loop count '256' does not fit in a byte: 0 is kept [-Wtruncation]",
        'bvxc', 'fx.txt', 4, undefined, 'warning',
        "Loop count '256' does not fit in a byte: 0 is kept", '-Wtruncation'),
    row("trk.txt:2:1: note: the block 'song' opens here", 'bvxc', 'trk.txt', 2, 1, 'note',
        "the block 'song' opens here"),
    row('fx.txt: error: can\'t open the source file: No such file or directory', 'bvxc-file',
        'fx.txt', undefined, undefined, 'error', "can't open the source file: No such file or directory"),
    row('tune.mus: error: can\'t write the output: No space left on device', 'bvxc-file',
        'tune.mus', undefined, undefined, 'error', "can't write the output: No space left on device"),
    row('bvxc: error: Invalid Base Address', 'bvxc-command', 'bvxc', undefined, undefined, 'error',
        'Invalid Base Address'),
    row('bvxc: warning: Output of 17 bytes at $FFFE runs past $FFFF and wraps to $0000 [-Wwrap]',
        'bvxc-command', 'bvxc', undefined, undefined, 'warning',
        'Output of 17 bytes at $FFFE runs past $FFFF and wraps to $0000', '-Wwrap'),
    row("bvxc.txt:3:1: error: Invalid command 'x: error: y'", 'bvxc', 'bvxc.txt', 3, 1, 'error',
        "Invalid command 'x: error: y'"),
    row('bvxc.txt: error: can\'t open the source file: Permission denied', 'bvxc-file', 'bvxc.txt',
        undefined, undefined, 'error', "can't open the source file: Permission denied"),
    row("C:\\music\\melody.txt:3:5: error: Invalid command 'x'", 'bvxc', 'C:\\music\\melody.txt', 3,
        5, 'error', "Invalid command 'x'"),
    row("songs/take 2.txt:12:30: warning: Characters 'x' after the number in '5x' are ignored " +
        '[-Wtrailing]', 'bvxc', 'songs/take 2.txt', 12, 30, 'warning',
        "Characters 'x' after the number in '5x' are ignored", '-Wtrailing'),
    row('take2.txt: error: No instruments/sfx found in source.', 'bvxc-file', 'take2.txt', undefined,
        undefined, 'error', 'No instruments/sfx found in source.'),
    row("fx.txt:7:1: error: Invalid command 'a [-Wall]'", 'bvxc', 'fx.txt', 7, 1, 'error',
        "Invalid command 'a [-Wall]'"),
];

function checkTable(matchers) {
    for (const line of kNoRecords) {
        const names = Object.keys(problemsOf(matchers, line));
        if (names.length !== 0) {
            fail(`${JSON.stringify(line)} is no record, yet matched by ${names}`);
        }
    }
    for (const {line, matcher, expected} of kRecords) {
        const name = checkRecord(matchers, line, expected, 'table');
        if (name !== undefined && name !== matcher) {
            fail(`table: ${JSON.stringify(line)} is read by ${name}, not ${matcher}`);
        }
    }
}

// A case's `NAME.hex` input is the bytes it lists under NAME; `#` begins a comment.
function hexBytes(text) {
    const digits = text.split('\n').map((line) => line.replace(/#.*/, '')).join(' ');
    return Buffer.from(digits.split(/\s+/).filter((word) => word !== '').map((b) => parseInt(b, 16)));
}

function placeInputs(caseDir, dir) {
    const caseFiles = new Set(['args', 'stdout', 'stderr', 'exit', 'expected', 'stderr-standard',
                               'stderr-gnu', 'stderr-json', 'stderr-wno']);
    for (const name of fs.readdirSync(caseDir)) {
        const from = path.join(caseDir, name);
        if (caseFiles.has(name)) {
            continue;
        }
        if (name.endsWith('.hex')) {
            fs.writeFileSync(path.join(dir, name.slice(0, -4)), hexBytes(fs.readFileSync(from, 'latin1')));
        } else {
            fs.cpSync(from, path.join(dir, name), {recursive: true});
        }
    }
}

// The args with the gnu form asked for as JSON; null when the case doesn't ask for gnu.
function jsonArgs(args) {
    const at = args.indexOf('--messages');
    if (args.includes('--messages=gnu')) {
        return args.map((arg) => (arg === '--messages=gnu' ? '--messages=json' : arg));
    }
    if (at >= 0 && args[at + 1] === 'gnu') {
        return [...args.slice(0, at + 1), 'json', ...args.slice(at + 2)];
    }
    return null;
}

// What the problem should hold, from the JSON record of the same failure or warning.
// The gnu form shows control characters as '?', and a record of no file under 'bvxc'.
function expectedOf(json) {
    const shown = (text) => text.replace(/[\x00-\x1f\x7f]/g, '?');
    const message = json.text + (json.hint === null ? '' : ` (${json.hint})`);
    return {
        file: json.file === null ? 'bvxc' : shown(json.file),
        line: json.line === null ? undefined : json.line,
        column: json.column === null || json.column === undefined ? undefined : json.column,
        severity: json.severity,
        message: shown(message).trim(),
        code: json.name === null ? undefined : `-W${json.name}`,
    };
}

function linesOf(text) {
    return text.split('\n').filter((line, i, all) => i < all.length - 1 || line !== '');
}

// The runs in the gnu form the case folders show: each case that asks for it, and each
// warning's folder run with -Wall --messages=gnu. Gives {name, caseDir, args, stderrFile}.
function gnuRuns() {
    const runs = [];
    const casesOf = path.join(casesDir, 'bvxc');
    for (const name of fs.readdirSync(casesOf).sort()) {
        const caseDir = path.join(casesOf, name);
        const argsFile = path.join(caseDir, 'args');
        if (fs.existsSync(argsFile)) {
            runs.push({name, caseDir, args: linesOf(fs.readFileSync(argsFile, 'latin1')),
                       stderrFile: path.join(caseDir, 'stderr')});
        }
    }
    const warnings = path.join(casesDir, '..', 'warnings');
    for (const name of fs.readdirSync(warnings).sort()) {
        const caseDir = path.join(warnings, name);
        const argsFile = path.join(caseDir, 'args');
        if (fs.existsSync(argsFile)) {
            const args = linesOf(fs.readFileSync(argsFile, 'latin1'));
            runs.push({name: `warning ${name}`, caseDir, args: ['-Wall', '--messages=gnu', ...args],
                       stderrFile: path.join(caseDir, 'stderr-gnu')});
        }
    }
    return runs;
}

// Bytes are read as Latin-1 on both sides: a byte that is no UTF-8, which the JSON form
// writes as \u00XX, then reads the same in both.
function checkGoldenCases(matchers) {
    let checked = 0;
    for (const {name, caseDir, args, stderrFile} of gnuRuns()) {
        const asJson = jsonArgs(args);
        if (asJson === null || !fs.existsSync(stderrFile)) {
            continue;
        }
        const records = linesOf(fs.readFileSync(stderrFile, 'latin1'));
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bvxc-matcher-'));
        try {
            placeInputs(caseDir, dir);
            const run = childProcess.spawnSync(bvxc, asJson, {cwd: dir, encoding: 'latin1'});
            if (run.error) {
                fail(`${name}: can't run ${bvxc}: ${run.error.message}`);
                continue;
            }
            const jsons = linesOf(run.stderr);
            if (jsons.length !== records.length) {
                fail(`${name}: ${records.length} gnu records, ${jsons.length} JSON records`);
                continue;
            }
            records.forEach((record, i) => {
                checkRecord(matchers, record, expectedOf(JSON.parse(jsons[i])), name);
                ++checked;
            });
        } finally {
            fs.rmSync(dir, {recursive: true, force: true});
        }
    }
    if (checked === 0) {
        fail(`no gnu records found under ${casesDir}`);
    }
}

const matchers = JSON.parse(fs.readFileSync(packageFile, 'utf8')).contributes.problemMatchers;
checkDefinitions(matchers);
checkTable(matchers);
checkGoldenCases(matchers);
for (const failure of failures) {
    console.error(failure);
}
process.exit(failures.length === 0 ? 0 : 1);
