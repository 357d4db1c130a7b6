#!/usr/bin/env python3
"""The reference update endpoint (examples/update_server) on PHP's built-in server, on a free
loopback port, asked by the real client (quarrow-check) and checked by the release check. Every
release carries a record signed with minisign and a test key of tests/keys, as a publisher signs.

Usage: test_update_server.py rules
       test_update_server.py client PROGRAM [EMULATOR...]   (e.g. quarrow-check.exe env WINEPREFIX=.. wine)
"""
import datetime
import hashlib
import http.server
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER_DIR = os.path.normpath(os.path.join(HERE, '..', '..', 'examples', 'update_server'))
PHP = shutil.which('php')
CLIENT_VERSION = '2.0.51.2510'  # the client's own version
NO_UPDATE = b'{"version_number":"","version_explain":"","update_type":"","file_32":""}'
PACKAGE = bytes(range(256)) * 1024  # 256 KiB
MINISIGN = shutil.which('minisign')
KEYS = os.path.normpath(os.path.join(HERE, '..', 'keys'))
FIRST_KEY_ID = b'2850504649B98823'  # tests/keys/test-release-key-1, which the test build trusts


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


class Endpoint:
    """check_update.php under `php -S`, reading the manifest this object writes."""

    def __init__(self, folder):
        self.manifest_path = os.path.join(folder, 'releases.json')
        self.log_path = os.path.join(folder, 'php-server.log')
        self.process = None
        env = dict(os.environ, QUARROW_RELEASES=self.manifest_path)
        for _ in range(5):  # a port taken between the probe and the start: try another
            self.port = free_port()
            self.log = open(self.log_path, 'ab')
            self.process = subprocess.Popen(
                [PHP, '-S', '127.0.0.1:%d' % self.port, '-t', os.path.join(SERVER_DIR, 'public')],
                stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT, env=env)
            if self._wait_listening(10):
                self.base_url = 'http://127.0.0.1:%d/api/check_update.php?' % self.port
                return
            self.stop()
        raise RuntimeError('php -S did not start; its log:\n' + self.server_log())

    def _wait_listening(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.process.poll() is None:
            try:
                socket.create_connection(('127.0.0.1', self.port), timeout=1).close()
                return True
            except OSError:
                time.sleep(0.1)
        return False

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self.log.close()

    def server_log(self):
        with open(self.log_path, 'rb') as f:
            return f.read().decode('utf-8', 'replace')

    def write_manifest(self, manifest):
        with open(self.manifest_path, 'w', encoding='utf-8') as f:
            json.dump(manifest, f, ensure_ascii=False)

    def post(self, query):
        """Status and body of a check, sent as the client sends it: POST, empty body."""
        request = urllib.request.Request(self.base_url + query, data=b'', method='POST')
        try:
            with urllib.request.urlopen(request, timeout=20) as answer:
                return answer.status, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def client_queries(self):
        return re.findall(r'POST /api/check_update\.php\?(\S*)', self.server_log())


class PackageServer:
    """Static files from a folder, as any web server or CDN would serve the packages; /moved/NAME
    redirects to /NAME."""

    def __init__(self, folder):
        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def do_GET(self):
                if self.path.startswith('/moved/'):
                    self.send_response(302)
                    self.send_header('Location', self.path[len('/moved'):])
                    self.send_header('Content-Length', '0')
                    self.end_headers()
                    return
                super().do_GET()

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self.url = 'http://127.0.0.1:%d/' % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def expiry(days):
    when = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(days=days)
    return when.strftime('%Y-%m-%dT%H:%M:%SZ')


def record_of(r, channel='*', expires=None):
    return ('version=%s\nurl=%s\nsha256=%s\nsize=%d\ntype=%s\nchannel=%s\nexpires=%s\n'
            % (r['version'], r['url'], r['sha256'], r['size'], r['update_type'], channel, expires or expiry(30)))


def sign(record, key='test-release-key-1'):
    """The text of the minisign signature file over the record, made by the minisign tool."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'release.txt')
        with open(path, 'w', newline='') as f:
            f.write(record)
        subprocess.run([MINISIGN, '-S', '-s', os.path.join(KEYS, key + '.key'), '-m', path, '-t', 'test release'],
                       check=True, stdout=subprocess.DEVNULL, timeout=30)
        with open(path + '.minisig') as f:
            return f.read()


def release(signed=True, **members):
    """A manifest release; signed: with a record of its own members signed by the first test key."""
    base = {'version': '2.0.52.0', 'notes': 'Quarrow 2.0.52', 'update_type': 1,
            'url': 'http://127.0.0.1:1/QuarrowSetup.exe', 'sha256': hashlib.sha256(PACKAGE).hexdigest(),
            'size': len(PACKAGE)}
    base.update(members)
    if signed and 'record' not in members:
        base['record'] = record_of(base)
        base['signature'] = sign(base['record'])
    return base


def manifest(channels, default='6000', **top):
    return dict(top, default_channel=default, channels=channels)


class ClientTests(unittest.TestCase):
    """The real client against the endpoint; PROGRAM and EMULATOR come from the command line."""
    program = None
    emulator = []

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='update-server-')
        cls.endpoint = Endpoint(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.endpoint.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def check(self):
        """Runs the product's update check against the endpoint; its printed fields as bytes."""
        run = subprocess.run(self.emulator + [self.program, self.endpoint.base_url], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        fields = dict(line.split(b'=', 1) for line in run.stdout.splitlines() if b'=' in line)
        self.assertIn(b'status', fields, run.stdout + run.stderr)
        return fields

    def client_mid(self):
        queries = self.endpoint.client_queries()
        self.assertTrue(queries, 'the client sent no check')
        return re.search(r'(?:^|&)mid=(\d*)', queries[-1]).group(1)

    def test_answers(self):
        update = release(version='2.0.52.0', notes='Quarrow 2.0.52', update_type=1,
                         url='http://downloads.test/quarrow/QuarrowSetup-2.0.52.exe')
        silent = release(version='2.0.53', notes='silent', update_type=2, url='https://cdn.test/q/Setup.msi')
        none = {b'update_available': b'false', b'version_number': b''}
        cases = [
            ('old client: update', manifest({'6000': update}),
             {b'update_available': b'true', b'version_number': b'2.0.52.0', b'version_explain': b'Quarrow 2.0.52',
              b'update_type': b'1', b'file_32': b'http://downloads.test/quarrow/QuarrowSetup-2.0.52.exe',
              b'release': b'verified key=' + FIRST_KEY_ID, b'package_size': str(len(PACKAGE)).encode()}),
            ('unsigned release: refused, nothing to download',
             manifest({'6000': release(signed=False)}),
             {b'status': b'4101', b'update_available': b'false', b'release': b'unsigned', b'file_32': b''}),
            ('current client: none', manifest({'6000': release(version=CLIENT_VERSION)}), none),
            ('unknown channel falls back to the default', manifest({'7000': silent}, default='7000'),
             {b'update_available': b'true', b'version_number': b'2.0.53', b'update_type': b'2',
              b'file_32': b'https://cdn.test/q/Setup.msi'}),
            ('own channel before the default', manifest({'6000': update, '7000': silent}, default='7000'),
             {b'update_available': b'true', b'version_number': b'2.0.52.0'}),
            ('min_client above the client', manifest({'6000': release(min_client='2.0.51.2511')}), none),
            ('max_client below the client', manifest({'6000': release(max_client='2.0.51.2509')}), none),
            ('notes in the manifest charset, a byte 0x5C inside a character',
             manifest({'6000': release(notes='更新 乗')}, charset='GBK'),
             {b'update_available': b'true', b'version_explain': '更新 乗'.encode('gbk')}),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.endpoint.write_manifest(text)
                fields = self.check()
                sent = 'the check sent: %s' % self.endpoint.client_queries()[-1:]  # its cid names the channel
                self.assertEqual(fields[b'status'], expected.get(b'status', b'0'), sent)
                self.assertEqual({k: fields.get(k) for k in expected}, expected, sent)

    def run_client(self, *arguments):
        return subprocess.run(self.emulator + [self.program, *arguments], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)

    def client_path(self, path):
        """A host path as the client sees it: under Wine on the drive of the host's root."""
        return 'Z:' + path.replace('/', '\\') if self.emulator else path

    def test_hash_in_the_answer_verifies_the_download(self):
        """The endpoint's file_32_sha256 reaches the client, and the client keeps only a package
        with those bytes: the one the manifest describes, not another one served under its name."""
        self.endpoint.write_manifest(manifest({'6000': release()}))
        fields = self.check()
        digest = hashlib.sha256(PACKAGE).hexdigest()
        self.assertEqual((fields[b'status'], fields[b'update_available'], fields[b'file_32_sha256']),
                         (b'0', b'true', digest.encode()))
        folder = tempfile.mkdtemp(prefix='update-package-')
        packages = PackageServer(folder)
        try:
            cases = [('the described package', PACKAGE, 0, b'hash=matched signature=unsigned accepted'),
                     ('another package', PACKAGE[::-1], 1, b'hash=mismatched signature=unsigned refused')]
            for name, served, exit_code, verification in cases:
                for command in ('download', 'download-quiet'):
                    with self.subTest(name, command=command):
                        with open(os.path.join(folder, 'QuarrowSetup.exe'), 'wb') as f:
                            f.write(served)
                        target = os.path.join(folder, 'downloaded.exe')
                        run = self.run_client(command, packages.url + 'QuarrowSetup.exe', self.client_path(target),
                                              fields[b'file_32_sha256'].decode())
                        lines = dict(line.split(b'=', 1) for line in run.stdout.splitlines() if b'=' in line)
                        self.assertEqual((run.returncode, lines.get(b'result'), lines.get(b'verification')),
                                         (exit_code, b'0', verification), run.stdout + run.stderr)
                        self.assertEqual(os.path.exists(target), exit_code == 0)
                        if os.path.exists(target):
                            os.remove(target)
        finally:
            packages.stop()
            shutil.rmtree(folder, ignore_errors=True)

    def test_rollout_admits_this_machine_exactly_above_its_place(self):
        self.endpoint.write_manifest(manifest({'6000': release(rollout=100)}))
        self.check()
        mid = self.client_mid()
        bucket = int(subprocess.run(
            [PHP, '-r', 'require $argv[1]; echo qu_rollout_bucket($argv[2], "2.0.52.0");',
             os.path.join(SERVER_DIR, 'lib', 'rollout.php'), mid],
            stdout=subprocess.PIPE, check=True, timeout=30).stdout)
        for percent, available in ((bucket / 100, b'false'), ((bucket + 1) / 100, b'true')):
            self.endpoint.write_manifest(manifest({'6000': release(rollout=percent)}))
            for attempt in range(2):
                with self.subTest(mid=mid, percent=percent, attempt=attempt):
                    self.assertEqual(self.check()[b'update_available'], available)

    def test_unusable_manifest_is_no_update(self):
        with open(self.endpoint.manifest_path, 'w') as f:
            f.write('{"default_channel": "6000", "channels": {"6000": {"version": "2.0.52.0"}}}')
        status, body = self.endpoint.post('cid=6000&mid=1&ver=1.0')
        self.assertEqual((status, body), (500, NO_UPDATE))
        self.assertIn('url is missing', self.endpoint.server_log())
        fields = self.check()
        self.assertEqual((fields[b'status'], fields[b'update_available']), (b'4097', b'false'))

    def test_malformed_queries_get_no_update(self):
        self.endpoint.write_manifest(manifest({'6000': release()}))
        good = 'aut=%s&cid=6000&dispix=&iever=&mcn=0&mid=12345&osbit=&osver=&pmid=&ver=2.0.51.2510' % ('0' * 32)
        self.assertEqual(json.loads(self.endpoint.post(good)[1])['version_number'], '2.0.52.0')
        for query in ['', 'cid=6000&ver=2.0.51.2510', 'cid=6000&mid=12345', 'mid=12345&ver=2.0.51.2510',
                      good.replace('mid=12345', 'mid[]=12345'), good.replace('ver=2.0.51.2510', 'ver[a]=2'),
                      good.replace('mid=12345', 'mid=12345%00'), good.replace('cid=6000', 'cid=six'),
                      good.replace('ver=2.0.51.2510', 'ver=2.0.51.2510%20beta'), good + '&ver=<script>',
                      'x' * 6000, '%%%&&&===']:
            with self.subTest(query=query[:80]):
                self.assertEqual(self.endpoint.post(query), (200, NO_UPDATE))


class ReleaseCheckTests(unittest.TestCase):
    """release_check.php against packages on a static web server."""

    def test_packages_are_verified_and_the_table_printed(self):
        folder = tempfile.mkdtemp(prefix='release-check-')
        packages = PackageServer(folder)
        try:
            with open(os.path.join(folder, 'QuarrowSetup.exe'), 'wb') as f:
                f.write(PACKAGE)
            good = dict(url=packages.url + 'QuarrowSetup.exe', rollout=12.5)
            signed = release(**good)
            expired_record = record_of(signed, expires=expiry(-1))
            changed_record = signed['record'].replace('type=1', 'type=2')
            cases = [
                ('matching package', release(**good), 0, 'ready: every package matches its size and SHA-256, every record'),
                ('wrong hash', release(**good, sha256='ab' * 32), 1,
                 'has SHA-256 ' + hashlib.sha256(PACKAGE).hexdigest()),
                ('wrong size', release(**good, size=len(PACKAGE) + 1), 1,
                 'is %d bytes, the manifest says %d' % (len(PACKAGE), len(PACKAGE) + 1)),
                ('missing package', release(**dict(good, url=packages.url + 'Missing.exe')), 1, 'HTTP status 404'),
                ('redirected package', release(**dict(good, url=packages.url + 'moved/QuarrowSetup.exe')), 1,
                 'HTTP status 302'),
                ('unsigned release', release(signed=False, **good), 1, 'carries no signed record'),
                ('signed by a key not given', dict(signed, signature=sign(signed['record'], 'test-release-key-2')), 1,
                 'is by key 475CEE2C4687F0D1, which is not one of the keys given'),
                ('expired record', dict(signed, record=expired_record, signature=sign(expired_record)), 1,
                 'record expired at'),
                ('record changed after signing', dict(signed, record=changed_record, update_type=2), 1,
                 'does not verify'),
            ]
            for name, first, exit_code, message in cases:
                with self.subTest(name):
                    path = os.path.join(folder, 'releases.json')
                    with open(path, 'w') as f:
                        json.dump(manifest({'6000': first, '7001': release(
                            version='2.0.51.2600', url=good['url'], min_client='2.0.50')}), f)
                    run = subprocess.run([PHP, os.path.join(SERVER_DIR, 'release_check.php'), '--key',
                                          os.path.join(KEYS, 'test-release-key-1.pub'), path],
                                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
                    out = run.stdout.decode()
                    self.assertEqual(run.returncode, exit_code, out)
                    self.assertIn(message, out)
                    self.assertRegex(out, r'(?m)^6000 \(default\) +2\.0\.52\.0 +(1|2 silent) +12\.5 % +all ')
                    self.assertRegex(out, r'(?m)^7001 +2\.0\.51\.2600 +1 +100 % +2\.0\.50 - any +\d+ +2850504649B98823 ')
            with self.subTest('a record that says another release than the manifest'):
                with open(path, 'w') as f:
                    json.dump(manifest({'6000': dict(signed, version='2.0.52.1')}), f)
                run = subprocess.run([PHP, os.path.join(SERVER_DIR, 'release_check.php'), '--key',
                                      os.path.join(KEYS, 'test-release-key-1.pub'), path],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
                self.assertEqual(run.returncode, 1)
                self.assertIn('manifest: channel 6000: record says another version than the manifest', run.stdout.decode())
            with self.subTest('no key given'):
                run = subprocess.run([PHP, os.path.join(SERVER_DIR, 'release_check.php'), path],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
                self.assertEqual(run.returncode, 2)
            with self.subTest('manifest fault'):
                run = subprocess.run([PHP, os.path.join(SERVER_DIR, 'release_check.php'), '--allow-unsigned',
                                      os.path.join(folder, 'none.json')],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
                self.assertEqual((run.returncode, run.stdout.decode().split(':')[0]), (1, 'manifest'))
        finally:
            packages.stop()
            shutil.rmtree(folder, ignore_errors=True)


def main(argv):
    if not PHP:
        print('php is missing: scripts/setup.sh installs it (Debian package php-cli)')
        return 1
    if not MINISIGN:
        print('minisign is missing: scripts/setup.sh installs it (Debian package minisign)')
        return 1
    if argv[1:2] == ['rules']:
        return subprocess.run([PHP, os.path.join(HERE, 'test_rules.php')], timeout=300).returncode
    if argv[1:2] == ['client'] and len(argv) >= 3:
        ClientTests.program, ClientTests.emulator = argv[2], argv[3:]
        suite = unittest.TestSuite()
        for case in (ClientTests, ReleaseCheckTests):
            suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
        return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
