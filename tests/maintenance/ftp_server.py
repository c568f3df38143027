#!/usr/bin/python3
# A read-only FTP server for the update tests: loopback only, one account, a free port printed on
# the first line of stdout; every accepted connection adds a line to the connection log.
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

home, user, password, log, speed = sys.argv[1:6]


class CountingHandler(FTPHandler):
    def on_connect(self):
        with open(log, "a") as f:
            f.write("connect\n")


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elr")
CountingHandler.authorizer = authorizer
if speed == "slow":
    ThrottledDTPHandler.write_limit = 64 * 1024
    CountingHandler.dtp_handler = ThrottledDTPHandler
server = FTPServer(("127.0.0.1", 0), CountingHandler)
print(server.address[1], flush=True)
server.serve_forever()
