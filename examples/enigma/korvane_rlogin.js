/* jslint node: true */
'use strict';

//  Korvane on a door game server, for ENiGMA½: sends the caller to the game server over
//  RLogin and straight into the door whose internal code `xtrn` names.
//
//  Copy this file into ENiGMA½'s mods/ folder and point a menu entry at it with
//  module: @userModule:korvane_rlogin (see menu-snippet.hjson). Settings in its config:
//    host        the game server (required)
//    rloginPort  its RLogin port (default 513)
//    xtrn        the door's internal code on the game server (required), sent as the
//                terminal type xtrn=<code>
//    bbsTag      put in front of the caller's name on the game server (default none)
//    password    sent as the client user name, where the game server takes the
//                password from (default: the caller's name)
//
//  Unlike the stock RLogin modules, it puts the terminal type into the handshake it
//  writes itself, and it closes the connection when the caller hangs up, so that the
//  door on the game server ends at once.

//  ENiGMA½
const { MenuModule } = require('../core/menu_module.js');
const { resetScreen } = require('../core/ansi_term.js');

//  deps
const net = require('net');

exports.moduleInfo = {
    name: 'Korvane RLogin',
    desc: 'Korvane on a door game server over RLogin',
    author: 'Korvane',
};

const connectTimeoutMs = 15000;

//  The RLogin handshake (RFC 1282): a zero byte, then the client user name, the server
//  user name and the terminal type, each ended by a zero byte.
function rloginHandshake(clientUser, serverUser, terminalType) {
    const zero = Buffer.from([0]);
    return Buffer.concat([
        zero,
        Buffer.from(clientUser, 'binary'),
        zero,
        Buffer.from(serverUser, 'binary'),
        zero,
        Buffer.from(terminalType, 'binary'),
        zero,
    ]);
}

//  A field of the handshake: no zero bytes or other control characters.
function handshakeField(text) {
    return String(text).replace(/[\x00-\x1f\x7f]/g, '');
}

exports.rloginHandshake = rloginHandshake;

exports.getModule = class KorvaneRloginModule extends MenuModule {
    constructor(options) {
        super(options);
        this.config = Object.assign({ rloginPort: 513, bbsTag: '' }, this.menuConfig.config);
    }

    initSequence() {
        const config = this.config;
        if (typeof config.host !== 'string' || typeof config.xtrn !== 'string') {
            this.client.log.warn('korvane_rlogin: config needs host and xtrn');
            return this.prevMenu();
        }

        const name = handshakeField(this.client.user.username);
        const serverUser = handshakeField(config.bbsTag) + name;
        const clientUser =
            typeof config.password === 'string' ? handshakeField(config.password) : name;
        const handshake = rloginHandshake(
            clientUser,
            serverUser,
            'xtrn=' + handshakeField(config.xtrn)
        );

        this.client.term.write(resetScreen());
        this.client.term.write(`Connecting to ${config.host}, please wait...\r\n`);

        let callerGone = false;
        let acknowledged = false;
        const socket = net.createConnection({
            host: config.host,
            port: config.rloginPort,
        });

        //  The caller hangs up: close the connection, which ends the door.
        const onCallerEnd = () => {
            callerGone = true;
            socket.destroy();
        };
        this.client.once('end', onCallerEnd);

        socket.setTimeout(connectTimeoutMs, () => socket.destroy());
        socket.once('connect', () => {
            socket.setTimeout(0);
            socket.setNoDelay(true);
            socket.write(handshake);
            this.client.setTemporaryDirectDataHandler(data => socket.write(data));
        });

        socket.on('data', data => {
            //  The server's first byte, a zero, acknowledges the handshake.
            if (!acknowledged) {
                acknowledged = true;
                if (data[0] === 0) {
                    data = data.subarray(1);
                }
            }
            if (data.length > 0) {
                this.client.term.rawWrite(data);
            }
        });

        socket.on('error', err => {
            this.client.log.info(`korvane_rlogin: ${config.host}: ${err.message}`);
            if (!callerGone && !acknowledged) {
                this.client.term.write(`Could not reach ${config.host}.\r\n`);
            }
        });

        //  The game server has closed the connection (the door ended, or it could not be
        //  reached): back to the menu, unless the caller has gone.
        socket.once('close', () => {
            this.client.removeListener('end', onCallerEnd);
            if (callerGone) {
                return;
            }
            if (this.client.dataPassthrough) {
                this.client.restoreDataHandler();
            }
            this.prevMenu();
        });
    }
};
