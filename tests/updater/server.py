#!/usr/bin/env python3
"""HTTPS server for the Updater tests: serves a release directory under /updates/ with a
certificate from a CA made here by openssl, and answers chosen paths with faults.

  server.py --root DIR --state DIR [--untrusted] [--fault PATH=MODE ...] [--log FILE]

Prints "READY <port> <ca.pem>" once it listens on 127.0.0.1. Fault modes: 404, 500 (error
status), cut (announces the full length, sends half, closes), reset (sends half, then a TCP
reset), stall (sends half, then nothing), wrong (same length, other bytes), hang (accepts
the request and never answers), slow (answers normally after 3 s)."""
import argparse
import fcntl
import http.server
import os
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time
import urllib.parse

PREFIX = "/updates/"


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def still_valid(path):
    """True when the certificate exists and is good for another hour."""
    return os.path.exists(path) and subprocess.run(
        ["openssl", "x509", "-checkend", "3600", "-noout", "-in", path],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def make_ca(state, name):
    if still_valid(os.path.join(state, name + ".pem")):
        return
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", name + ".key", "-out", name + ".pem", "-days", "2",
            "-subj", "/CN=Ashen Vigil test " + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=state)


def make_server_cert(state, ca, name):
    cert = os.path.join(state, name + ".pem")
    if still_valid(cert) and os.path.getmtime(cert) >= os.path.getmtime(os.path.join(state, ca + ".pem")):
        return
    with open(os.path.join(state, name + ".ext"), "w") as ext:
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                  "basicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature\n"
                  "extendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=localhost", cwd=state)
    openssl("x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
            "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext",
            cwd=state)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if self.server.request_log:
            with open(self.server.request_log, "a") as log:
                log.write(path + "\n")
        if not path.startswith(PREFIX):
            return self.send_error(404)
        rel = path[len(PREFIX):]
        fault = self.server.faults.get(rel)
        if fault in ("404", "500"):
            return self.send_error(int(fault))
        if fault == "hang":
            time.sleep(3600)
            return
        if fault == "slow":
            time.sleep(3)
        full = os.path.realpath(os.path.join(self.server.root, rel))
        if not full.startswith(self.server.root + os.sep) or not os.path.isfile(full):
            return self.send_error(404)
        size = os.path.getsize(full)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        with open(full, "rb") as f:
            if fault in ("cut", "reset", "stall"):
                self.wfile.write(f.read(size // 2))
                self.wfile.flush()
                if fault == "stall":
                    time.sleep(3600)
                elif fault == "reset":
                    self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                               struct.pack("ii", 1, 0))
                    self.connection.close()
                self.close_connection = True
                return
            if fault == "wrong":
                data = bytearray(f.read())
                for i in range(len(data)):
                    data[i] ^= 0x5A
                self.wfile.write(bytes(data))
                return
            while True:
                piece = f.read(1 << 16)
                if not piece:
                    break
                self.wfile.write(piece)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes and cut connections are part of the tests


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--state", required=True)
    parser.add_argument("--untrusted", action="store_true",
                        help="present a certificate from a CA the client was not given")
    parser.add_argument("--fault", action="append", default=[])
    parser.add_argument("--log")
    args = parser.parse_args()

    os.makedirs(args.state, exist_ok=True)
    # Tests run side by side share the certificates: one makes them, the others wait.
    with open(os.path.join(args.state, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        make_ca(args.state, "ca")
        make_server_cert(args.state, "ca", "server")
        cert = "server"
        if args.untrusted:
            make_ca(args.state, "rogue-ca")
            make_server_cert(args.state, "rogue-ca", "rogue-server")
            cert = "rogue-server"

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(args.state, cert + ".pem"),
                            os.path.join(args.state, cert + ".key"))

    server = Server(("127.0.0.1", 0), Handler)
    server.root = os.path.realpath(args.root)
    server.faults = dict(f.split("=", 1) for f in args.fault)
    server.request_log = args.log
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("READY %d %s" % (server.server_address[1], os.path.join(args.state, "ca.pem")), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
