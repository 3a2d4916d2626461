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
"""

import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--no-epsv", action="store_true")
    parser.add_argument("--masquerade", default="")
    args = parser.parse_args()

    logging.basicConfig(level=logging.CRITICAL)
    os.makedirs(os.path.join(args.root, "home"), exist_ok=True)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    class Handler(FTPHandler):
        def on_login(self, username):
            self.fs.cwd = "/home"

    Handler.authorizer = authorizer
    Handler.banner = "Test server ready."
    Handler.timeout = 30
    Handler.auth_failed_timeout = 0.1  # a wrong password is answered at once
    if args.no_epsv:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "EPSV"}
    if args.masquerade:
        Handler.masquerade_address = args.masquerade
    if args.throttle:
        class Throttled(ThrottledDTPHandler):
            read_limit = args.throttle
            ac_in_buffer_size = 4096

        Handler.dtp_handler = Throttled

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.address[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
