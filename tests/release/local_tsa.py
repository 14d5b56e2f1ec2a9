"""A throw-away RFC 3161 time-stamp authority on 127.0.0.1, for signing tests.

openssl makes its self-signed time-stamping certificate and answers each
request (`openssl ts -reply`); a thread serves them over HTTP as a public
authority would. Use as a context manager: `url` is where to send requests,
`cert` the certificate that verifies its time stamps. Given `granted`, it
grants that many queries and refuses every later one, as an authority that
fails between two requests would.
"""

import http.server
import subprocess
import tempfile
import threading
from pathlib import Path

CONFIG = """\
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = {serial}
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ordering = no
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


def self_signed_certificate(key, cert, subject, extended_usage):
    """A two-day self-signed certificate for one extended key usage."""
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', subject,
                    '-addext', 'keyUsage=critical,digitalSignature',
                    '-addext', f'extendedKeyUsage=critical,{extended_usage}',
                    '-keyout', str(key), '-out', str(cert)], check=True, capture_output=True, timeout=120)


class LocalTimeStampAuthority:

    def __init__(self, folder, granted=None):
        self.folder = Path(folder)
        self.granted = granted
        self.cert = self.folder / 'tsa.pem'
        self.key = self.folder / 'tsa.key'
        self.config = self.folder / 'tsa.cnf'
        self.requests = 0
        self._server = None

    def __enter__(self):
        self.folder.mkdir(parents=True, exist_ok=True)
        (self.folder / 'serial').write_text('01\n')
        self.config.write_text(CONFIG.format(serial=self.folder / 'serial'))
        self_signed_certificate(self.key, self.cert, '/CN=Tallisk Test Time Stamps', 'timeStamping')
        authority = self

        class Handler(http.server.BaseHTTPRequestHandler):
            # A client that stops sending gives up its request, not the test.
            timeout = 60

            def do_POST(self):
                query = self.rfile.read(int(self.headers['Content-Length']))
                reply = authority._reply(query)
                self.send_response(200 if reply else 500)
                self.send_header('Content-Type', 'application/timestamp-reply')
                self.send_header('Content-Length', str(len(reply)))
                self.end_headers()
                try:
                    self.wfile.write(reply)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the client gave up waiting, as a test may make it

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()

    @property
    def url(self):
        return f'http://127.0.0.1:{self._server.server_address[1]}/'

    def _reply(self, query):
        self.requests += 1
        if self.granted is not None and self.requests > self.granted:
            return b''
        with tempfile.TemporaryDirectory(dir=self.folder) as scratch:
            request, reply = Path(scratch) / 'request.tsq', Path(scratch) / 'reply.tsr'
            request.write_bytes(query)
            result = subprocess.run(['openssl', 'ts', '-reply', '-config', str(self.config),
                                     '-queryfile', str(request), '-signer', str(self.cert),
                                     '-inkey', str(self.key), '-out', str(reply)], capture_output=True, timeout=120)
            return reply.read_bytes() if result.returncode == 0 and reply.exists() else b''
