#!/usr/bin/python3
"""A small HTTPS server for the tests of the HTTP client and the tile fetch. Standard library
only.

    https_server.py CERT_FILE KEY_FILE [RECORD_FILE [FILES_FOLDER]] [--silent-after SECONDS]

Listens on 127.0.0.1 (never another address) at a port the system picks, prints that port
on one line of standard output once listening, and exits by itself after LIFETIME seconds
so that a test that dies cannot leave it behind. With RECORD_FILE, the path and query of
every request are appended to it, one line each, before the answer goes out, and the file
RECORD_FILE.connections holds the number of connections accepted so far (one line, replaced
whole at every accept, before the connection is served).

Speaks HTTP/1.1 and keeps each connection open for the next request, as web servers do.
With --silent-after, a connection that has been idle for SECONDS (since its handshake or its
last answer) goes silent: the next request on it is read (and recorded) and never answered,
and the connection stays open, without FIN or reset, as a connection looks to the client when
a NAT or firewall on the way has forgotten it.

Routes: /ok 200 with OK_BODY; /missing 404; /redirect 302 to /ok; /loop 302 to itself;
/redirect-ftp 302 to an ftp:// address; /redirect-http 302 to the same server over plain
http; /hang... reads the request and never answers; /endless... 200 with a body that never
ends; /files/REST 200 with the file REST of FILES_FOLDER (404 when there is none);
/user-agent 200 with the request's User-Agent as the body; /close-after 200 with OK_BODY,
then the connection is closed without notice; /drop-next 200 with OK_BODY, then the next
request read on the connection (recorded all the same) is dropped unanswered with the
connection, as a server that timed out an idle connection does at the moment a request
arrives. Routes of a service in trouble, each also under any path that begins with it:
/drip 200 with a Content-Length of DRIP_LENGTH and then one byte of the body a second;
/headers-only 200 with a Content-Length of DRIP_LENGTH and then silence; /large 200 with a
body of LARGE_LENGTH bytes at full speed; /late/MS/REST answers /REST after MS milliseconds;
/flaky/N/REST answers as /drip the first N requests of all /flaky routes the server reads and
as /REST every later one; /chunked/LENGTH/SIZE 200 with LENGTH bytes of body sent in chunks of
SIZE bytes (chunked transfer encoding); /slow-loop/MS 302 to itself after MS milliseconds.
Anything else is 404.
"""

import argparse
import http.server
import os
import ssl
import sys
import threading
import time

OK_BODY = b"KAVEL test body\n"
LIFETIME = 120
CHUNK = b"\xff" * 65536
DRIP_LENGTH = 1000
LARGE_LENGTH = 100 * 1000 * 1000


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in two writes; with Nagle's algorithm the second would wait for
    # the client's delayed acknowledgement of the first.
    disable_nagle_algorithm = True
    drop_next = False  # per connection: the handler lives as long as its connection

    def setup(self):
        # The handshake runs in the connection's own thread, so a client that stalls or
        # rejects the certificate never blocks the others.
        self.request = self.server.tls.wrap_socket(self.request, server_side=True)
        super().setup()
        self.idle_since = time.monotonic()

    def do_GET(self):
        self.record()
        if self.drop_next:
            self.close_connection = True  # no answer: the connection just goes
            return
        if self.forgotten():
            time.sleep(LIFETIME)
            return
        self.route(self.path.split("?", 1)[0])
        self.idle_since = time.monotonic()

    def forgotten(self):
        silent_after = self.server.silent_after
        return silent_after is not None and time.monotonic() - self.idle_since >= silent_after

    def route(self, path):
        if path == "/ok":
            self.answer(200, OK_BODY)
        elif path == "/user-agent":
            self.answer(200, self.headers.get("User-Agent", "").encode())
        elif path == "/close-after":
            self.answer(200, OK_BODY)
            self.close_connection = True  # without a "Connection: close" header
        elif path == "/drop-next":
            self.answer(200, OK_BODY)
            self.drop_next = True
        elif path == "/redirect":
            self.move("/ok")
        elif path == "/loop":
            self.move("/loop")
        elif path.startswith("/slow-loop/"):
            millis, _ = self.split_number(path[len("/slow-loop/"):])
            time.sleep(millis / 1000)
            self.move(path)
        elif path == "/redirect-ftp":
            self.move("ftp://127.0.0.1:1/file")
        elif path == "/redirect-http":
            self.move("http://127.0.0.1:%d/ok" % self.server.server_address[1])
        elif path.startswith("/hang"):
            time.sleep(LIFETIME)
        elif path.startswith("/endless"):
            self.endless()
        elif path.startswith("/files/"):
            self.serve_file(path[len("/files/"):])
        elif path.startswith("/drip"):
            self.drip()
        elif path.startswith("/headers-only"):
            self.headers_only()
        elif path.startswith("/large"):
            self.large()
        elif path.startswith("/late/"):
            millis, rest = self.split_number(path[len("/late/"):])
            time.sleep(millis / 1000)
            self.route(rest)
        elif path.startswith("/flaky/"):
            first, rest = self.split_number(path[len("/flaky/"):])
            if self.server.next_flaky() <= first:
                self.drip()
            else:
                self.route(rest)
        elif path.startswith("/chunked/"):
            length, rest = self.split_number(path[len("/chunked/"):])
            self.chunked(length, self.split_number(rest[1:])[0])
        else:
            self.answer(404, b"not here\n")

    def record(self):
        if self.server.record_file:
            with self.server.record_lock, open(self.server.record_file, "a") as out:
                out.write(self.path + "\n")

    def serve_file(self, rest):
        folder = self.server.files_folder
        name = os.path.normpath(os.path.join(folder, rest)) if folder else ""
        if not folder or not name.startswith(os.path.normpath(folder) + os.sep) or not os.path.isfile(name):
            self.answer(404, b"not here\n")
            return
        with open(name, "rb") as f:
            self.answer(200, f.read(), "image/jpeg" if "jpg" in rest else "text/html")

    @staticmethod
    def split_number(text):
        """'250/files/x' -> (250, '/files/x')"""
        number, _, rest = text.partition("/")
        return int(number), "/" + rest

    def begin_body(self, length):
        self.send_response(200)
        self.send_header("Content-Type", "image/jpeg")
        self.send_header("Content-Length", str(length))
        self.end_headers()
        self.wfile.flush()

    def drip(self):
        self.close_connection = True
        self.begin_body(DRIP_LENGTH)
        try:
            for _ in range(DRIP_LENGTH):
                self.wfile.write(b"\xff")
                self.wfile.flush()
                time.sleep(1)
        except OSError:
            pass  # the client gave up, as it should

    def headers_only(self):
        self.close_connection = True
        self.begin_body(DRIP_LENGTH)
        time.sleep(LIFETIME)

    def large(self):
        self.close_connection = True
        self.begin_body(LARGE_LENGTH)
        try:
            for _ in range(LARGE_LENGTH // len(CHUNK)):
                self.wfile.write(CHUNK)
            self.wfile.write(CHUNK[: LARGE_LENGTH % len(CHUNK)])
        except OSError:
            pass  # the client hung up, as it should

    def chunked(self, length, size):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        out = bytearray()
        for start in range(0, length, size):
            piece = min(size, length - start)
            out += b"%x\r\n" % piece + b"\xff" * piece + b"\r\n"
        self.wfile.write(bytes(out) + b"0\r\n\r\n")

    def endless(self):
        self.close_connection = True  # a body without a length ends only with its connection
        self.send_response(200)
        self.send_header("Content-Type", "image/jpeg")
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            while True:
                self.wfile.write(CHUNK)
        except OSError:
            pass  # the client hung up, as it should

    def answer(self, status, body, kind="text/plain"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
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

    connections = 0
    flaky_requests = 0

    def next_flaky(self):
        """How many /flaky requests the server has read, this one included."""
        with self.record_lock:
            self.flaky_requests += 1
            return self.flaky_requests

    def get_request(self):
        accepted = super().get_request()
        self.connections += 1
        if self.record_file:
            count_file = self.record_file + ".connections"
            with open(count_file + ".new", "w") as out:
                out.write("%d\n" % self.connections)
            os.replace(count_file + ".new", count_file)
        return accepted

    def handle_error(self, request, client_address):
        pass  # refused handshakes are what several tests are about


def main():
    arguments = argparse.ArgumentParser(description="HTTPS test server on 127.0.0.1")
    arguments.add_argument("cert_file")
    arguments.add_argument("key_file")
    arguments.add_argument("record_file", nargs="?", default="")
    arguments.add_argument("files_folder", nargs="?", default="")
    arguments.add_argument("--silent-after", type=float, metavar="SECONDS")
    options = arguments.parse_args()
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(options.cert_file, options.key_file)
    server = Server(("127.0.0.1", 0), Handler)
    server.tls = tls
    server.record_file = options.record_file
    server.files_folder = options.files_folder
    server.silent_after = options.silent_after
    server.record_lock = threading.Lock()
    threading.Timer(LIFETIME, lambda: os._exit(0)).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
