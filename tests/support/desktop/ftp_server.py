"""ftp_server.py ROOT USER PASSWORD: serves ROOT on a free port of the loopback interface, and prints the port.

servers.hpp tells which file names make it misbehave.
"""
import logging
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:]
already_cut = set()


class DataChannel(DTPHandler):
    def handle_read(self):
        super().handle_read()
        if self.file_obj is None or self.file_obj.closed:
            return
        name = os.path.basename(self.file_obj.name)
        if "stalled" in name:
            time.sleep(3600)
        if "cut-always" in name or ("cut-once" in name and name not in already_cut):
            already_cut.add(name)
            self.cmd_channel.close()

    handle_read_event = handle_read


class Session(FTPHandler):
    authorizer = DummyAuthorizer()
    auth_failed_timeout = 0.001
    dtp_handler = DataChannel

    def on_login(self, username):
        self.fs.cwd = "/home"

    def ftp_STOR(self, file, mode="w"):
        if "refused" not in os.path.basename(file):
            return super().ftp_STOR(file, mode)
        self.respond("553 This name is not allowed.")


logging.basicConfig(level=logging.CRITICAL)
os.makedirs(os.path.join(root, "home"))
Session.authorizer.add_user(user, password, root, perm="elmw")
server = FTPServer(("127.0.0.1", 0), Session)
print(server.address[1], flush=True)
server.serve_forever()
