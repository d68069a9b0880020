"""http_server.py ROOT: serves ROOT on a free port of the loopback interface, and prints the port.

servers.hpp tells which queries make it misbehave.
"""
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import parse_qsl, unquote, urlsplit


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        url = urlsplit(self.path)
        query = dict(parse_qsl(url.query, keep_blank_values=True))
        file = Path(sys.argv[1] + unquote(url.path))
        body = file.read_bytes() if file.is_file() else b"Not found"
        if "agent" in query:
            body = self.headers["User-Agent"].encode()

        self.send_response(302 if "redirect" in query else int(query.get("status", 200 if file.is_file() else 404)))
        if "redirect" in query:
            self.send_header("Location", query["redirect"])
        lengths = [query["length"]] if "length" in query else query.get("lengths", str(len(body))).split(",")
        for length in lengths:
            self.send_header("Content-Length", length)
        if "header" in query:
            self.send_header("X-Padding", "a" * int(query["header"]))
        self.end_headers()
        self.wfile.write(body[: len(body) // 2] if "cut" in query or "stalled" in query else body)
        if "stalled" in query:
            time.sleep(3600)

    def log_message(self, *arguments):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.handle_error = lambda *arguments: None
print(server.server_port, flush=True)
server.serve_forever()
