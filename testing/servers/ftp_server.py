#!/usr/bin/python3
"""An FTP server for tests: anonymous (writable) or with one user (--user/--password).

Serves --root, listens on a free port of 127.0.0.1 and writes it into --port-file once it
accepts connections. --throttle limits uploads to that many bytes a second, so that a test can
stop a transfer while it runs. --drop-after closes an upload's connections (data and control)
once that many bytes of it have arrived, as a server or a line that goes down midway; the part
received stays on disk, and the server takes new connections.
"""
import argparse
import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

from listen import announce, listen_on_free_port


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--drop-after", type=int, default=0)
    args = parser.parse_args()
    os.makedirs(args.root, exist_ok=True)

    authorizer = DummyAuthorizer()
    if args.user:
        authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    else:
        authorizer.add_anonymous(args.root, perm="elradfmwMT")

    class Handler(FTPHandler):
        def ftp_USER(self, line):
            # Like most servers: the anonymous login in any letter case ("Anonymous").
            if line.lower() == "anonymous":
                line = "anonymous"
            return super().ftp_USER(line)

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0  # no pause after a failed login
    data_handler = DTPHandler
    if args.throttle:
        class Throttled(ThrottledDTPHandler):
            pass
        Throttled.read_limit = args.throttle
        data_handler = Throttled
    if args.drop_after:
        class Dropping(data_handler):
            def handle_read(self):
                super().handle_read()
                if self.receive and self.tot_bytes_received >= args.drop_after:
                    self.file_obj.flush()
                    self.cmd_channel.close()
                    self.close()

            # The loop calls handle_read_event, which the base class binds to its own reader.
            handle_read_event = handle_read
        data_handler = Dropping
    Handler.dtp_handler = data_handler

    listener = listen_on_free_port()
    server = FTPServer(listener, Handler)
    announce(args.port_file, listener)
    server.serve_forever()


if __name__ == "__main__":
    main()
