"""A small FTP server for the tests, on 127.0.0.1 at a free port.

Run with Debian's interpreter, which has pyftpdlib:
  /usr/bin/python3 ftp_server.py --root DIR --user NAME --password WORD [options]
It prints "PORT <number>" on its first line once it listens, and ends when its standard input
closes (so it never outlives the test that started it) or when it is killed.

The server's root is DIR; the user logs in with full rights and starts in DIR/home (made when
missing), so that a path relative to the login differs from the same path from the root.

Options:
  --throttle BYTES   the server reads uploads at most BYTES per second
  --no-epsv          no EPSV: clients must use PASV
  --masquerade ADDR  the PASV reply names ADDR instead of 127.0.0.1
  --refuse-after BYTES  an upload beyond BYTES is refused as over quota (552), the data
                     connection closed
  --refuse-reply TEXT  the reply of that refusal (the code first), "552 Disk quota exceeded."
                     unless given
  --drop-after BYTES an upload beyond BYTES loses its connections, as when a server goes away
  --no-rename        the login may not rename files
  --no-replace       a rename onto a name that exists is refused (550), as some servers do
  --no-rnto          every rename is refused at its new name (550)
  --slow-dele SECONDS  a DELE is answered (and done) only after that long
  --refuse-store TEXT  a STOR of a name holding TEXT is refused as over quota (552)
  --protect NAME     NAME can be neither deleted, renamed nor renamed onto (550), as a file of
                     another user in a shared folder with the sticky bit
  --no-dele          every DELE is refused (550)
  --refuse-connect REPLY  every connection is greeted with REPLY (the code first) and closed,
                     as by a server at its connection limit
  --refuse-login REPLY  every login name is answered with REPLY, as by a server that demands
                     an encrypted connection
"""

import argparse
import logging
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--no-epsv", action="store_true")
    parser.add_argument("--masquerade", default="")
    parser.add_argument("--refuse-after", type=int, default=0)
    parser.add_argument("--refuse-reply", default="552 Disk quota exceeded.")
    parser.add_argument("--drop-after", type=int, default=0)
    parser.add_argument("--no-rename", action="store_true")
    parser.add_argument("--no-replace", action="store_true")
    parser.add_argument("--no-rnto", action="store_true")
    parser.add_argument("--slow-dele", type=float, default=0)
    parser.add_argument("--refuse-store", default="")
    parser.add_argument("--protect", default="")
    parser.add_argument("--no-dele", action="store_true")
    parser.add_argument("--refuse-connect", default="")
    parser.add_argument("--refuse-login", default="")
    args = parser.parse_args()

    logging.basicConfig(level=logging.CRITICAL)
    os.makedirs(os.path.join(args.root, "home"), exist_ok=True)
    authorizer = DummyAuthorizer()
    perm = "elradmwMT" if args.no_rename else "elradfmwMT"
    authorizer.add_user(args.user, args.password, args.root, perm=perm)

    class Handler(FTPHandler):
        def on_login(self, username):
            self.fs.cwd = "/home"

        def ftp_RNTO(self, path):
            if args.protect and os.path.basename(path) == args.protect:
                self._rnfr = None
                self.respond("550 Permission denied.")
                return None
            if args.no_rnto or (args.no_replace and self._rnfr and os.path.lexists(path)):
                self._rnfr = None
                self.respond("550 Cannot create a file when that file already exists.")
                return None
            return FTPHandler.ftp_RNTO(self, path)

        def ftp_DELE(self, path):
            time.sleep(args.slow_dele)  # the whole server waits: one client at a time here
            if args.no_dele or (args.protect and os.path.basename(path) == args.protect):
                self.respond("550 Permission denied.")
                return None
            return FTPHandler.ftp_DELE(self, path)

        def ftp_RNFR(self, path):
            if args.protect and os.path.basename(path) == args.protect:
                self.respond("550 Permission denied.")
                return None
            return FTPHandler.ftp_RNFR(self, path)

        def ftp_STOR(self, file, mode="w"):
            if args.refuse_store and args.refuse_store in os.path.basename(file):
                self.respond("552 Disk quota exceeded.")
                return None
            return FTPHandler.ftp_STOR(self, file, mode)

        def handle(self):
            if args.refuse_connect:
                self.respond(args.refuse_connect)
                self.close_when_done()
                return
            FTPHandler.handle(self)

        def ftp_USER(self, line):
            if args.refuse_login:
                self.respond(args.refuse_login)
                return
            return FTPHandler.ftp_USER(self, line)

    Handler.authorizer = authorizer
    Handler.banner = "Test server ready."
    Handler.timeout = 30
    Handler.auth_failed_timeout = 0.1  # a wrong password is answered at once
    if args.no_epsv:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "EPSV"}
    if args.masquerade:
        Handler.masquerade_address = args.masquerade
    base = DTPHandler
    if args.throttle:
        class Throttled(ThrottledDTPHandler):
            read_limit = args.throttle
            ac_in_buffer_size = 4096

            # In tenths of a second, as a thin line takes data: pyftpdlib's own reads a second's
            # worth at once and then sleeps up to two seconds.
            def _throttle_bandwidth(self, len_chunk, max_speed):
                self._datacount += len_chunk
                if self._datacount < max_speed / 10:
                    return
                now = time.monotonic()
                # The moment the bytes read so far are due at the rate; time left idle is not
                # made up for.
                self._timenext = max(self._timenext, now) + self._datacount / max_speed
                self._datacount = 0
                sleepfor = self._timenext - now
                if sleepfor > 0:
                    def unsleep():
                        self.add_channel(events=self.ioloop.READ if self.receive
                                         else self.ioloop.WRITE)

                    self.del_channel()
                    self._cancel_throttler()
                    self._throttler = self.ioloop.call_later(
                        sleepfor, unsleep, _errback=self.handle_error)

        base = Throttled
    if args.refuse_after or args.drop_after:
        reader = base

        class Limited(reader):
            def handle_read(self):
                reader.handle_read(self)
                if self._closed or not self.receive:
                    return
                if args.refuse_after and self.tot_bytes_received > args.refuse_after:
                    self._resp = (args.refuse_reply, logging.info)
                    self.close()
                elif args.drop_after and self.tot_bytes_received > args.drop_after:
                    self._resp = None
                    self.cmd_channel.close()

            handle_read_event = handle_read

        base = Limited
    Handler.dtp_handler = base

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.address[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
