#!/usr/bin/python3
"""A small HTTPS server for the HTTP client's tests. Standard library only.

    https_server.py CERT_FILE KEY_FILE

Listens on 127.0.0.1 (never another address) at a port the system picks, prints that port
on one line of standard output once listening, and exits by itself after LIFETIME seconds
so that a test that dies cannot leave it behind.

Routes: /ok 200 with OK_BODY; /missing 404; /redirect 302 to /ok; /loop 302 to itself;
/redirect-ftp 302 to an ftp:// address; /hang reads the request and never answers.
Anything else is 404.
"""

import http.server
import os
import ssl
import sys
import threading
import time

OK_BODY = b"KAVEL test body\n"
LIFETIME = 120


class Handler(http.server.BaseHTTPRequestHandler):
    def setup(self):
        # The handshake runs in the connection's own thread, so a client that stalls or
        # rejects the certificate never blocks the others.
        self.request = self.server.tls.wrap_socket(self.request, server_side=True)
        super().setup()

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == "/ok":
            self.answer(200, OK_BODY)
        elif path == "/redirect":
            self.move("/ok")
        elif path == "/loop":
            self.move("/loop")
        elif path == "/redirect-ftp":
            self.move("ftp://127.0.0.1:1/file")
        elif path == "/hang":
            time.sleep(LIFETIME)
        else:
            self.answer(404, b"not here\n")

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def move(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes are what several tests are about


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: https_server.py CERT_FILE KEY_FILE\n")
        return 2
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(sys.argv[1], sys.argv[2])
    server = Server(("127.0.0.1", 0), Handler)
    server.tls = tls
    threading.Timer(LIFETIME, lambda: os._exit(0)).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
