#!/usr/bin/env python3
"""Loopback HTTPS servers for the client's server-verification tests.

Makes a throw-away trusted root, an untrusted one and one server certificate per case with the
openssl tool, serves each case on its own free port, runs the given command with the cases in its
environment, and then checks that no request reached a server the client has to refuse.

Usage: https_servers.py COMMAND [ARGS...]
The command receives:
  QUARROW_TLS_ROOT   the trusted root (DER); the test trusts it only while it runs
  QUARROW_TLS_CASES  name,port,accepted|refused entries separated by ";", each served for
                     the host name localhost
  QUARROW_TLS13_PORT the port of a server with the trusted certificate that speaks only TLS 1.3;
                     whether the client gets through depends on the platform's TLS, so its
                     requests are not counted here
Every server answers a POST with an update-check answer and a GET with PACKAGE. A POST to
/signed/http/... or /signed/https/... gets a release record signed with minisign and the test
key of tests/keys, naming the package by that scheme.
"""
import datetime
import hashlib
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading

PACKAGE = bytes(i % 256 for i in range(65536))
CHECK_ANSWER = (b'{"version_number":"9.0.0.1","version_explain":"note","update_type":"1",'
                b'"file_32":"https://localhost/files/setup.exe"}')
KEYS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "keys"))
SIGNED_ANSWERS = {}  # "/signed/<scheme>/": the signed answer, made once by main()
COMMAND_TIMEOUT = 480
OPENSSL_TIMEOUT = 60

SERVER_EXTENSIONS = ["basicConstraints = CA:FALSE",
                     "keyUsage = critical,digitalSignature,keyEncipherment"]
ROOT_EXTENSIONS = ["basicConstraints = critical,CA:TRUE",
                   "keyUsage = critical,keyCertSign,cRLSign",
                   "subjectKeyIdentifier = hash"]


def day(offset):
    moment = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(days=offset)
    return moment.strftime("%Y%m%d%H%M%SZ")


def openssl(folder, *args):
    run = subprocess.run(["openssl", *args], cwd=folder, timeout=OPENSSL_TIMEOUT,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        raise RuntimeError("openssl %s: %s" % (args[0], run.stderr))


class Authority:
    """A root and the certificates it signs, kept by 'openssl ca' in its own folder."""

    def __init__(self, folder, name):
        self.folder = folder
        os.makedirs(os.path.join(folder, "issued"))
        open(os.path.join(folder, "index.txt"), "w").close()
        with open(os.path.join(folder, "serial"), "w") as f:
            f.write("1000\n")
        with open(os.path.join(folder, "ca.cnf"), "w") as f:
            f.write("[req]\ndistinguished_name = dn\n[dn]\n"
                    "[ca]\ndefault_ca = this_ca\n"
                    "[this_ca]\ndatabase = index.txt\nnew_certs_dir = issued\nserial = serial\n"
                    "default_md = sha256\npolicy = any_name\n"
                    "unique_subject = no\n"
                    "[any_name]\ncommonName = supplied\n")
        openssl(folder, "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", "root.key",
                "-out", "root.csr", "-subj", "/CN=" + name, "-config", "ca.cnf")
        self.sign("root.csr", "root.pem", ROOT_EXTENSIONS, day(-30), day(30), self_sign=True)
        openssl(folder, "x509", "-in", "root.pem", "-outform", "DER", "-out", "root.der")

    def sign(self, request, out, extensions, start, end, self_sign=False):
        extfile = out + ".ext"
        with open(os.path.join(self.folder, extfile), "w") as f:
            f.write("\n".join(extensions) + "\n")
        args = ["ca", "-batch", "-notext", "-config", "ca.cnf", "-keyfile", "root.key",
                "-in", request, "-out", out, "-startdate", start, "-enddate", end,
                "-extfile", extfile]
        args += ["-selfsign"] if self_sign else ["-cert", "root.pem"]
        openssl(self.folder, *args)
        return os.path.join(self.folder, out)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length") or 0))
        for prefix, answer in SIGNED_ANSWERS.items():
            if self.path.startswith(prefix):
                self.answer(answer)
                return
        self.answer(CHECK_ANSWER)

    def do_GET(self):
        self.answer(PACKAGE)

    def answer(self, body):
        self.server.count_request()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    """Serves on a free loopback port; each connection's handshake runs on its own thread, so a
    client that stalls holds up nobody."""
    daemon_threads = True

    def __init__(self, context):
        super().__init__(("127.0.0.1", 0), Handler)
        self.context = context
        self.requests = 0
        self.lock = threading.Lock()
        threading.Thread(target=self.serve_forever, daemon=True).start()

    @property
    def port(self):
        return self.server_address[1]

    def count_request(self):
        with self.lock:
            self.requests += 1

    def finish_request(self, request, client_address):
        request.settimeout(30)
        try:
            tls = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return  # the client refused the certificate
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            tls.close()

    def handle_error(self, request, client_address):
        pass


def unused_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def make_cases(folder):
    trusted = Authority(os.path.join(folder, "trusted"), "Quarrow Test Root")
    untrusted = Authority(os.path.join(folder, "untrusted"), "Quarrow Unknown Root")
    openssl(folder, "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key",
            "-out", "server.csr", "-subj", "/CN=localhost", "-config",
            os.path.join(trusted.folder, "ca.cnf"))
    csr = os.path.join(folder, "server.csr")
    for_localhost = SERVER_EXTENSIONS + ["extendedKeyUsage = serverAuth", "subjectAltName = DNS:localhost"]
    # Revocation is best effort: a distribution point nobody answers at does not refuse a server.
    crl_at = "crlDistributionPoints = URI:http://127.0.0.1:%d/root.crl"
    # name, authority, extensions, start, end, accepted
    table = [
        ("trusted", trusted, for_localhost, day(-1), day(30), True),
        ("revocation-server-unreachable", trusted, for_localhost + [crl_at % unused_port()],
         day(-1), day(30), True),
        ("untrusted-root", untrusted, for_localhost, day(-1), day(30), False),
        ("wrong-host", trusted, SERVER_EXTENSIONS + ["extendedKeyUsage = serverAuth",
                                                     "subjectAltName = DNS:update.invalid"],
         day(-1), day(30), False),
        ("expired", trusted, for_localhost, day(-30), day(-1), False),
        ("not-yet-valid", trusted, for_localhost, day(1), day(30), False),
        ("client-auth-only", trusted, SERVER_EXTENSIONS + ["extendedKeyUsage = clientAuth",
                                                           "subjectAltName = DNS:localhost"],
         day(-1), day(30), False),
    ]
    server_key = os.path.join(folder, "server.key")
    cases = [(name, authority.sign(csr, name + ".pem", extensions, start, end), server_key, accepted)
             for name, authority, extensions, start, end, accepted in table]

    # A server certificate that signs itself, trusted by nobody.
    self_signed = Authority(os.path.join(folder, "self"), "localhost")
    self_signed.sign("root.csr", "server.pem", for_localhost, day(-1), day(30), self_sign=True)
    cases.append(("self-signed", os.path.join(self_signed.folder, "server.pem"),
                  os.path.join(self_signed.folder, "root.key"), False))
    return trusted, cases


def sign_answers(folder):
    """A release of PACKAGE for each scheme, signed with the minisign tool and the test key."""
    for scheme in ("http", "https"):
        url = scheme + "://localhost/files/setup.exe"
        record = ("version=9.0.0.1\nurl=%s\nsha256=%s\nsize=%d\ntype=1\nchannel=*\nexpires=%s\n"
                  % (url, hashlib.sha256(PACKAGE).hexdigest(), len(PACKAGE),
                     (datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(days=30))
                     .strftime("%Y-%m-%dT%H:%M:%SZ")))
        path = os.path.join(folder, scheme + "-release.txt")
        with open(path, "w", newline="") as f:
            f.write(record)
        subprocess.run(["minisign", "-S", "-s", os.path.join(KEYS, "test-release-key-1.key"), "-m", path],
                       check=True, stdout=subprocess.DEVNULL, timeout=OPENSSL_TIMEOUT)
        with open(path + ".minisig") as f:
            signature = f.read()
        SIGNED_ANSWERS["/signed/%s/" % scheme] = json.dumps({
            "version_number": "9.0.0.1", "version_explain": "note", "update_type": "1", "file_32": url,
            "release_record": record, "release_signature": signature}).encode()


def main():
    command = sys.argv[1:]
    if not command:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="quarrow-tls-") as folder:
        sign_answers(folder)
        trusted, cases = make_cases(folder)
        servers = []
        for name, pem, key, accepted in cases:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(pem, key)
            servers.append((name, Server(context), accepted))

        tls13_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls13_context.load_cert_chain(cases[0][1], cases[0][2])
        tls13_context.minimum_version = ssl.TLSVersion.TLSv1_3
        tls13_only = Server(tls13_context)

        environment = dict(os.environ)
        environment["QUARROW_TLS13_PORT"] = str(tls13_only.port)
        environment["QUARROW_TLS_ROOT"] = os.path.join(trusted.folder, "root.der")
        environment["QUARROW_TLS_CASES"] = ";".join(
            "%s,%d,%s" % (name, server.port, "accepted" if accepted else "refused")
            for name, server, accepted in servers)
        try:
            result = subprocess.run(command, env=environment, timeout=COMMAND_TIMEOUT).returncode
        except subprocess.TimeoutExpired:
            print("https_servers: the test did not end within %d s" % COMMAND_TIMEOUT)
            result = 1

        tls13_only.shutdown()
        for name, server, accepted in servers:
            server.shutdown()
            if not accepted and server.requests:
                print("https_servers: %s received %d request(s) on a refused connection" % (name, server.requests))
                result = result or 1
            if accepted and not server.requests:
                print("https_servers: %s received no request" % name)
                result = result or 1
    sys.exit(result)


if __name__ == "__main__":
    main()
