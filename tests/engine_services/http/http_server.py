#!/usr/bin/env python3
"""The HTTP suite's server: canned replies on a loopback port, with CORS headers so that a page from another
origin may read them. Prints its address on the first line; stops when its standard input closes.

It keeps what it saw for the cases to ask through the client under test: /count is how many requests came
(itself aside), /seen?id=X how the request tagged X ended on this side ("sent", "cut" or "closed"), waiting
up to ten seconds for it to end.

Usage: http_server.py
"""
import http.server
import select
import socket
import sys
import threading
import time
import urllib.parse

CAP = 10000  # the cap the cases give their requests
SLOW_CHUNKS = 100  # a slow reply of ten caps, a tenth of a cap every 20 ms

stopping = threading.Event()
lock = threading.Condition()
count = 0
seen = {}  # request id -> how it ended here


def note(request_id, what):
    if request_id:
        with lock:
            seen[request_id] = what
            lock.notify_all()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # quiet: the runner reads the address line only
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def chunked(self, chunks, pause=0.0):
        """Sends the chunks with no announced length; False when the client went away first."""
        self.send_response(200)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        try:
            for chunk in chunks:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                self.wfile.flush()
                if pause:
                    time.sleep(pause)
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
            return False
        return True

    def client_gone(self):
        """Waits, reading nothing, until the client closes the connection or the server stops."""
        while not stopping.is_set():
            ready, _, _ = select.select([self.connection], [], [], 0.05)
            if ready:
                try:
                    if not self.connection.recv(1, socket.MSG_PEEK):
                        return True
                except (ConnectionResetError, OSError):
                    return True
        return False

    def do_GET(self):
        global count
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        request_id = query.get("id", [""])[0]
        path = url.path
        if path == "/count":
            with lock:
                n = count
            return self.reply(200, str(n).encode())
        if path == "/seen":
            with lock:
                lock.wait_for(lambda: request_id in seen, timeout=10)
                what = seen.get(request_id, "")
            return self.reply(200, what.encode())
        with lock:
            count += 1
        if path == "/ok":
            self.reply(200, b"hello")
        elif path == "/missing":
            self.reply(404, b"not here")
        elif path == "/missing-big":
            self.reply(404, b"n" * (CAP + 1))
        elif path == "/broken":
            self.reply(500, b"server fault")
        elif path == "/at-cap":
            self.reply(200, b"a" * CAP)
        elif path == "/over-cap":
            self.reply(200, b"b" * (CAP + 1))
        elif path == "/at-cap-chunked":
            self.chunked([b"d" * (CAP // 4)] * 4)
        elif path == "/over-cap-chunked":
            self.chunked([b"c" * CAP] * 5)
        elif path == "/over-cap-slow":
            note(request_id, "sent" if self.chunked([b"e" * (CAP // 10)] * SLOW_CHUNKS, 0.02) else "cut")
        elif path == "/hang":
            if self.client_gone():
                note(request_id, "closed")
            self.close_connection = True
        elif path == "/redirect":
            self.reply(302, headers=[("Location", "/ok")])
        elif path.startswith("/chain/"):
            # /chain/N answers after N redirects
            left = int(path.rsplit("/", 1)[1])
            self.reply(302, headers=[("Location", "/chain/%d" % (left - 1) if left > 1 else "/ok")])
        elif path == "/loop":
            self.reply(302, headers=[("Location", "/loop")])
        elif path == "/to-file":
            self.reply(302, headers=[("Location", "file:///etc/hostname")])
        elif path == "/short":
            # announces a thousand bytes, sends ten, hangs up
            self.send_response(200)
            self.send_header("Access-Control-Allow-Origin", "*")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
        elif path == "/drip":
            # twenty bytes, one every 100 ms: a reply that is under way all the time but slow in all
            self.send_response(200)
            self.send_header("Access-Control-Allow-Origin", "*")
            self.send_header("Content-Length", "20")
            self.end_headers()
            for _ in range(20):
                if stopping.is_set():
                    break
                self.wfile.write(b"z")
                self.wfile.flush()
                time.sleep(0.1)
        elif path == "/empty":
            self.close_connection = True  # hangs up without a word
        else:
            self.reply(404, b"no such case")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64  # twenty connections at once must not wait for a dropped one to be tried again

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):  # a client that left
            super().handle_error(request, client_address)


def main():
    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("http://127.0.0.1:%d" % server.server_address[1], flush=True)
    sys.stdin.read()  # until the runner closes it (or dies)
    stopping.set()
    server.shutdown()
    server.server_close()


if __name__ == "__main__":
    main()
