// Writes src/catalogue/pinyin_second_level.inc: the initial letter of every GB2312 second-level
// character (lead bytes D8–F7, trail bytes A1–FE), 32 rows of 94 letters in code order.
//
// The letter is the first letter of the character's first (most common) reading in pinyin-pro,
// a blank where the dictionary has no reading, and the entries of overrides.json win over both.
//
//   node generate.mjs           write the table
//   node generate.mjs --check   exit 1 if the committed table differs from what would be written
//   node generate.mjs --out F   write to F instead
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { pinyin } from 'pinyin-pro';

const here = dirname(fileURLToPath(import.meta.url));
const repoRoot = resolve(here, '..', '..');
const require = createRequire(import.meta.url);
const dictionaryVersion = require('pinyin-pro/package.json').version;

const FIRST_LEAD = 0xd8;
const LAST_LEAD = 0xf7;
const FIRST_TRAIL = 0xa1;
const LAST_TRAIL = 0xfe;
const ROWS = LAST_LEAD - FIRST_LEAD + 1; // 32
const COLUMNS = LAST_TRAIL - FIRST_TRAIL + 1; // 94

// Facts the table must show whatever the dictionary says; checked after the overrides.
const ROW_D8_START = 'CJWGNSPGCGNESYPBTYYZ';
const ROW_F7_END = 'QDLQCAFYWYXQHZ';
const BLANK_CODES = [0xe2bb, 0xecea, 0xf2ae];

function fail(message) {
  console.error(`generate.mjs: ${message}`);
  process.exit(1);
}

function parseArgs(argv) {
  const args = { check: false, out: join(repoRoot, 'src', 'catalogue', 'pinyin_second_level.inc') };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--check') args.check = true;
    else if (argv[i] === '--out' && i + 1 < argv.length) args.out = resolve(argv[++i]);
    else fail(`unknown argument ${argv[i]}`);
  }
  return args;
}

const hex = (code) => code.toString(16).toUpperCase().padStart(4, '0');

// 'gb18030' decodes every GB2312 code exactly as GBK does.
const decoder = new TextDecoder('gb18030', { fatal: true });
function decodeGB2312(code) {
  const text = decoder.decode(new Uint8Array([code >> 8, code & 0xff]));
  if ([...text].length !== 1) fail(`${hex(code)} does not decode to one character`);
  return text;
}

function dictionaryLetter(character) {
  const reading = pinyin(character, { toneType: 'none', type: 'array' })[0] ?? '';
  return /^[a-z]/i.test(reading) ? reading[0].toUpperCase() : ' ';
}

function loadOverrides() {
  const file = join(here, 'overrides.json');
  const entries = JSON.parse(readFileSync(file, 'utf8')).overrides;
  const byCode = new Map();
  for (const entry of entries) {
    const code = Number.parseInt(entry.code, 16);
    const lead = code >> 8;
    const trail = code & 0xff;
    if (!/^[0-9A-Fa-f]{4}$/.test(entry.code) || lead < FIRST_LEAD || lead > LAST_LEAD ||
        trail < FIRST_TRAIL || trail > LAST_TRAIL)
      fail(`override ${entry.code}: not a second-level GB2312 code`);
    if (decodeGB2312(code) !== entry.char)
      fail(`override ${entry.code}: decodes to ${decodeGB2312(code)}, not ${entry.char}`);
    if (!/^[A-Z ]$/.test(entry.letter)) fail(`override ${entry.code}: letter must be A-Z or a blank`);
    if (!entry.reason) fail(`override ${entry.code}: give the reason`);
    if (byCode.has(code)) fail(`override ${entry.code} listed twice`);
    byCode.set(code, entry.letter);
  }
  return byCode;
}

function buildTable(overrides) {
  const rows = [];
  const unread = [];
  const unchanged = [];
  for (let lead = FIRST_LEAD; lead <= LAST_LEAD; lead++) {
    let row = '';
    for (let trail = FIRST_TRAIL; trail <= LAST_TRAIL; trail++) {
      const code = (lead << 8) | trail;
      const character = decodeGB2312(code);
      const letter = dictionaryLetter(character);
      if (overrides.has(code)) {
        if (overrides.get(code) === letter) unchanged.push(hex(code));
        row += overrides.get(code);
      } else {
        if (letter === ' ') unread.push(`${hex(code)} ${character}`);
        row += letter;
      }
    }
    rows.push(row);
  }
  if (unread.length) console.warn(`no reading, left blank: ${unread.join(', ')}`);
  if (unchanged.length)
    console.warn(`overrides that the dictionary now agrees with: ${unchanged.join(', ')}`);
  return rows;
}

function checkTable(rows) {
  if (rows.length !== ROWS) fail(`${rows.length} rows, expected ${ROWS}`);
  rows.forEach((row, i) => {
    if (row.length !== COLUMNS || !/^[A-Z ]+$/.test(row))
      fail(`row ${hex(FIRST_LEAD + i).slice(2)} is not ${COLUMNS} letters or blanks`);
  });
  if (!rows[0].startsWith(ROW_D8_START)) fail(`row D8 starts ${rows[0].slice(0, 20)}`);
  if (!rows[ROWS - 1].endsWith(ROW_F7_END)) fail(`row F7 ends ${rows[ROWS - 1].slice(-14)}`);
  for (const code of BLANK_CODES) {
    if (rows[(code >> 8) - FIRST_LEAD][(code & 0xff) - FIRST_TRAIL] !== ' ')
      fail(`${hex(code)} must be blank`);
  }
}

function render(rows) {
  const lines = [
    '// Initial letters of the GB2312 second-level characters: one string per lead byte D8..F7,',
    '// one letter per trail byte A1..FE, a blank where the character has no reading.',
    `// Generated by generators/pinyin/generate.mjs from pinyin-pro ${dictionaryVersion} and`,
    '// generators/pinyin/overrides.json. Do not edit by hand: change the overrides and regenerate.',
    '// clang-format off',
  ];
  rows.forEach((row, i) => lines.push(`"${row}", // ${hex(FIRST_LEAD + i).slice(2)}`));
  lines.push('// clang-format on', '');
  return lines.join('\n');
}

const args = parseArgs(process.argv.slice(2));
const rows = buildTable(loadOverrides());
checkTable(rows);
const text = render(rows);
const shown = relative(process.cwd(), args.out) || args.out;
if (args.check) {
  if (!existsSync(args.out) || readFileSync(args.out, 'utf8') !== text)
    fail(`${shown} is not what the generator writes; run node generate.mjs`);
  console.log(`${shown} is up to date`);
} else {
  writeFileSync(args.out, text);
  console.log(`wrote ${shown}`);
}
