'use strict';
// Runs examples/enigma/korvane_rlogin.js as ENiGMA½ would run it for one caller, with
// ENiGMA½'s own modules replaced by the little the module uses, against the RLogin
// server on 127.0.0.1 at PORT.
//
// usage: node enigma_rlogin_driver.js MODULE PORT USERNAME
// Standard input, one command a line: "key HEX" (the caller types these bytes),
// "hangup" (the caller's connection ends). Standard output, one event a line:
// "shown HEX" (bytes the caller's terminal got), "menu" (the module went back to the
// previous menu).

const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const EventEmitter = require('events');

const [modulePath, port, username] = process.argv.slice(2);

// ENiGMA½'s layout: the module in mods/, the modules it requires in core/.
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'enigma-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));
fs.mkdirSync(path.join(root, 'core'));
fs.mkdirSync(path.join(root, 'mods'));
fs.writeFileSync(
    path.join(root, 'core', 'menu_module.js'),
    `exports.MenuModule = class MenuModule {
        constructor(options) {
            this.client = options.client;
            this.menuConfig = options.menuConfig;
        }
        prevMenu() { process.stdout.write('menu\\n'); }
    };`
);
fs.writeFileSync(
    path.join(root, 'core', 'ansi_term.js'),
    "exports.resetScreen = () => '\\x1b[0m\\x1b[2J\\x1b[1;1H';"
);
fs.copyFileSync(modulePath, path.join(root, 'mods', 'korvane_rlogin.js'));

const shown = data => process.stdout.write(`shown ${Buffer.from(data).toString('hex')}\n`);

class Client extends EventEmitter {
    constructor() {
        super();
        this.user = { username };
        this.log = { info() {}, warn() {} };
        this.term = { write: shown, rawWrite: shown };
        this.dataPassthrough = false;
        this.dataHandler = null;
    }
    setTemporaryDirectDataHandler(handler) {
        this.dataPassthrough = true;
        this.dataHandler = handler;
    }
    restoreDataHandler() {
        this.dataPassthrough = false;
        this.dataHandler = null;
    }
}

const client = new Client();
const mod = require(path.join(root, 'mods', 'korvane_rlogin.js'));
const instance = new mod.getModule({
    client,
    menuConfig: {
        config: { host: '127.0.0.1', rloginPort: Number(port), xtrn: 'KORVANE', bbsTag: 'XYZ_' },
    },
});
instance.initSequence();

readline.createInterface({ input: process.stdin }).on('line', line => {
    const [command, argument] = line.split(' ');
    if (command === 'key' && client.dataHandler) {
        client.dataHandler(Buffer.from(argument, 'hex'));
    } else if (command === 'hangup') {
        client.emit('end');
    }
});
